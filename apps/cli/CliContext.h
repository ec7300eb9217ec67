#pragma once
#include "CliOutput.h"

#include <CLI/CLI.hpp>
#include <string>

namespace morvane::cli {

// One run of the client: how it reports (CliOutput) and the client it runs against — the
// global options, the environment of the chosen home and whether the client has entered.
struct CliContext : CliOutput {
    std::string home;
    bool verbose = false;

    // Installs the client environment for the chosen home (once).
    void openEnvironment();
    // The launch decision every command that reads rules, pages or messages needs:
    // opens the environment and brings the client to its entered state.
    void enterClient();
    // The first-run install with its progress bar ("已加载N%", on a terminal only);
    // false when it did not finish or failed (installError then says why).
    bool runInstall();
    std::string installError;
    bool entered = false;
};

} // namespace morvane::cli
