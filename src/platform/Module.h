#pragma once
#include <string>

namespace morvane {

// The client's own shared modules (built beside the executable) carry the heavy libraries
// that only some commands need, so a short command does not pay for loading them.
// A module is looked for next to the executable and one folder up (the tests and
// benchmarks run from folders below the build folder), loaded on first use and kept.
// Returns the symbol, or null with `error` telling why (module missing, symbol missing).
void* moduleSymbol(const std::string& module, const char* symbol, std::string& error);

} // namespace morvane
