// morvaneqr: the command-line client.
#include "CliContext.h"

#include "platform/Environment.h"
#include "platform/Logger.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

using namespace morvane;
using namespace morvane::cli;

namespace {
// The command's name: the first word that is neither an option nor the data folder
// given to --home. Empty when there is none.
std::string chosenCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--home")
            ++i;
        else if (!word.starts_with('-'))
            return std::string(word);
    }
    return {};
}
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"MorvaneQR: scan, recognise and make QR codes and barcodes"};
    app.name("morvaneqr");
    app.require_subcommand(1);
    app.fallthrough();

    CliContext ctx;
    app.add_option("--home", ctx.home, "Data folder (default $MORVANEQR_HOME or ~/.local/share/morvaneqr)");
    app.add_flag("--json", ctx.json, "Print JSON for scripts");
    app.add_flag("--verbose", ctx.verbose, "Print the diagnostic log to standard error");

    // Only the command named on the command line is built, so that a short command does
    // not pay for building every other command's options. The others are listed by name
    // and description, which is all that help and a wrong name need.
    const std::string chosen = chosenCommand(argc, argv);
    const bool known = std::any_of(commands().begin(), commands().end(),
                                   [&](const Command& c) { return c.name == chosen; });
    const bool listAll = !known || std::any_of(argv + 1, argv + argc, [](const char* a) {
        return std::string_view(a) == "-h" || std::string_view(a) == "--help";
    });
    for (auto& command : commands()) {
        if (!listAll && command.name != chosen)
            continue;
        const auto made = app.get_subcommands([&](CLI::App* a) { return a->get_name() == command.name; });
        CLI::App* cmd = made.empty() ? app.add_subcommand(command.name, command.description) : made.front();
        if (command.name == chosen)
            command.setup(cmd, ctx);
    }
    app.parse_complete_callback([&] { Logger::setEnabled(ctx.verbose); });

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "morvaneqr: " << e.what() << "\n";
        std::cerr << "Run with --help for more information.\n";
        return kUsage;
    }
    Environment::uninstall();
    return ctx.exitCode;
}
