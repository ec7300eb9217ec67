#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::hcode {

// A module matrix: one byte per module, 1 for a set module, row-major.
struct ModuleMatrix {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> modules;

    ModuleMatrix() = default;
    ModuleMatrix(int w, int h) : width(w), height(h), modules(static_cast<std::size_t>(w) * h, 0) {}
    uint8_t at(int row, int col) const { return modules[static_cast<std::size_t>(row) * width + col]; }
    void set(int row, int col, uint8_t v) { modules[static_cast<std::size_t>(row) * width + col] = v; }
};

// Quarter and half turns of a matrix.
ModuleMatrix turnedClockwise(const ModuleMatrix& m);
ModuleMatrix turnedAnticlockwise(const ModuleMatrix& m);
ModuleMatrix turnedHalf(const ModuleMatrix& m);

} // namespace morvane::hcode
