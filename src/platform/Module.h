#pragma once
#include <string>
#include <vector>

namespace morvane {

// Shared objects opened at run time, so a short command does not pay for loading the
// heavy libraries that only some commands need. Each is opened on first use and kept.

// The client's own modules (built beside the executable): a module is looked for next to
// the executable and one folder up (the tests and benchmarks run from folders below the
// build folder). Returns the symbol, or null with `error` telling why (module missing,
// symbol missing).
void* moduleSymbol(const std::string& module, const char* symbol, std::string& error);

// A system library by its file names, tried in order where the loader looks for
// libraries. Same result as moduleSymbol.
void* librarySymbol(const std::vector<std::string>& names, const char* symbol, std::string& error);

} // namespace morvane
