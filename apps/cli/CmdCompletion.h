#pragma once
#include <CLI/CLI.hpp>

namespace morvane::cli {

// Descriptions of the command line written from its own command list, so that they cannot
// drift from it; main() adds them last, and neither is listed in the help.
// `completion`: the bash completion of every command and option.
void addCompletionCommand(CLI::App& app);
// `manpage`: the manual page of every command and option.
void addManPageCommand(CLI::App& app);

} // namespace morvane::cli
