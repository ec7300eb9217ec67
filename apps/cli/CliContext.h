#pragma once
#include "CliOutput.h"

#include "platform/Outcome.h"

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
    // What every command that reads rules, pages or messages needs: the client launched
    // (its registrations), installed when needed and its rule lists loaded.
    void enterClient();
    // The first-run install with its progress bar ("已加载N%", on a terminal only), or why
    // it did not finish.
    Outcome<void> runInstall();
    // enterClient(), then the shared database opened; false (reported) when it cannot be.
    bool openStore();
    bool entered = false;
};

} // namespace morvane::cli
