#pragma once
#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane::cli {

// Exit statuses: 0 done, 1 nothing found or input refused, 2 usage.
enum Exit { kOk = 0, kFailed = 1, kUsage = 2 };

// What every command shares: the global options and the way it prints.
struct CliContext {
    std::string home;
    bool json = false;
    bool verbose = false;
    int exitCode = kOk;

    // Installs the client environment for the chosen home (once).
    void openEnvironment();
    // The launch decision every command that reads rules, pages or messages needs:
    // opens the environment and brings the client to its entered state.
    void enterClient();
    // The first-run install with its progress bar ("已加载N%", on a terminal only);
    // false when it did not finish.
    bool runInstall();
    bool entered = false;

    // Prints a JSON value (one document) to standard output.
    void printJson(const nlohmann::json& value) const;
    // Prints a line to standard output.
    void out(const std::string& line) const;
    // Prints "morvaneqr: <message>" to standard error and sets the exit status.
    void fail(const std::string& message, int code = kFailed);
};

// A command adds its subcommand to the app; its callback runs when chosen.
using CommandSetup = std::function<void(CLI::App& app, CliContext& ctx)>;

// Each command file registers itself with a static Registrar.
struct Registrar {
    Registrar(int order, CommandSetup setup);
};
std::vector<std::pair<int, CommandSetup>>& commands();

// The subcommand `name` of `parent`, created when no command file made it yet (so that
// several files can add children to one command, e.g. "make").
CLI::App* subcommand(CLI::App& parent, const std::string& name, const std::string& description);

} // namespace morvane::cli
