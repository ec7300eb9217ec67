#pragma once
#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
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
    // false when it did not finish or failed (installError then says why).
    bool runInstall();
    std::string installError;
    bool entered = false;

    // What the command line names, read before the commands are built so that only the
    // named command (and, below it, the named subcommand) is built: a short command does
    // not pay for building every other command's options. Help builds everything.
    void readCommandLine(int argc, char** argv);
    // The registered command the command line names; empty when it names none.
    std::string command;
    // Whether the command `name` is to be built: the command line names it, or names no
    // known command, or asks for help.
    bool buildsCommand(const std::string& name) const { return helpAsked_ || command.empty() || command == name; }
    // Whether the subcommand `name` of the chosen command is to be built: the command
    // line names it, or names none, or asks for help.
    bool buildsSubcommand(const std::string& name) const {
        return helpAsked_ || subcommand_.empty() || subcommand_ == name;
    }

    // Prints a JSON value (one document) to standard output.
    void printJson(const nlohmann::json& value) const;
    // Prints a line to standard output.
    void out(const std::string& line) const;
    // Prints "morvaneqr: <message>" to standard error and sets the exit status.
    void fail(const std::string& message, int code = kFailed);

private:
    std::string subcommand_; // the word after the command, if any
    bool helpAsked_ = false;
};

// A text that may be missing, as JSON: the string, or null.
nlohmann::json optionalText(const std::optional<std::string>& v);

// A command fills in its own subcommand (options, callback); the callback runs when the
// command is chosen. Several files may contribute to one command (e.g. "make").
using CommandSetup = std::function<void(CLI::App* cmd, CliContext& ctx)>;

// Each command file registers itself with a static Registrar: the command's place in the
// help listing, its name and description, and its setup.
struct Registrar {
    Registrar(int order, std::string name, std::string description, CommandSetup setup);
};
struct Command {
    int order;
    std::string name;
    std::string description;
    CommandSetup setup;
};
// The registered commands, in their order.
std::vector<Command>& commands();

} // namespace morvane::cli
