#pragma once
// Running the browser shell, for the commands that start one (shell, open-url).
#include "CliContext.h"

#include <optional>
#include <string>

namespace morvane::cli {

struct ShellOptions {
    int port = 0;
    bool noBrowser = false;
    // An address another program handed over, taken once the shell has launched.
    std::optional<std::string> openUrl;
};

// Runs the shell on the chosen home until interrupted. When a shell of this user already
// runs for the home, that one is used instead: it takes `openUrl`, or its address is
// printed and opened; this process then ends at once.
void runShell(CliContext& ctx, const ShellOptions& o);

} // namespace morvane::cli
