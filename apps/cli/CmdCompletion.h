#pragma once
#include <CLI/CLI.hpp>

namespace morvane::cli {

// `completion`: the bash completion written from every command added before it (not in
// the help). main() adds it last.
void addCompletionCommand(CLI::App& app);

} // namespace morvane::cli
