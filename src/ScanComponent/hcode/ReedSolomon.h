#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace morvane::hcode {

// A Reed-Solomon code over GF(2^symbolBits) in the usual software-decoder form: field
// generator polynomial, first consecutive root, primitive element, number of roots (the
// parity symbols) and number of shortened (padding) symbols. A codeword is the data
// symbols followed by the parity symbols, the first symbol being the highest power.
class ReedSolomon {
public:
    // valid() is false when the parameters do not describe a usable code.
    ReedSolomon(int symbolBits, int fieldPoly, int firstRoot, int primitive, int roots, int padding);
    bool valid() const { return valid_; }
    int roots() const { return roots_; }
    // Symbols in a (shortened) codeword.
    int length() const { return nn_ - pad_; }

    // Parity for data of length() - roots() symbols.
    std::vector<uint8_t> encode(std::span<const uint8_t> data) const;
    // Corrects a codeword of length() symbols in place. Returns the number of corrected
    // symbols, or -1 when the errors are beyond the code (the codeword is then unchanged).
    int decode(std::span<uint8_t> codeword) const;

private:
    int modnn(int x) const {
        while (x >= nn_) {
            x -= nn_;
            x = (x >> mm_) + (x & nn_);
        }
        return x;
    }
    bool syndromes(std::span<const uint8_t> codeword, std::vector<int>& s) const;

    int mm_ = 0, nn_ = 0, fcr_ = 0, prim_ = 0, iprim_ = 0, roots_ = 0, pad_ = 0;
    bool valid_ = false;
    std::vector<int> alphaTo_, indexOf_, genpoly_;
};

} // namespace morvane::hcode
