// morvaneqr: the command-line client.
#include "CmdCompletion.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "platform/Logger.h"

#include <iostream>

using namespace morvane;
using namespace morvane::cli;

namespace {

// The first word of the command line that names no command, if the parse failed on one.
std::optional<std::string> unknownCommand(const CLI::App& app, int argc, char** argv) {
    if (!app.get_subcommands().empty())
        return std::nullopt; // a command was chosen: the mistake lies in its own words
    // Scans the words after the program name for the first one that is neither an option nor the
    // value of --home; with `morvaneqr --home /tmp frob`, /tmp is skipped and frob is reported
    // unless a command has that name.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // --home is the only global option taking a separate value, so its value is stepped over
        // rather than mistaken for a command word.
        if (word == "--home") {
            ++i;
            continue;
        }
        if (word.starts_with('-'))
            continue;
        const auto named = app.get_subcommands([&](const CLI::App* c) { return c->get_name() == word; });
        // Only the first non-option word is judged: if it names a command, the failure lies
        // elsewhere and the parser's own message is kept.
        return named.empty() ? std::optional<std::string>(word) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"MorvaneQR: scan, recognise and make QR codes and barcodes"};
    app.name("morvaneqr");
    // Exactly one command must be given, and fallthrough lets global options such as --json also
    // appear after the command's name.
    app.require_subcommand(1);
    app.fallthrough();
    app.set_help_all_flag("--help-all", "Print the help of every command and its options");

    CliContext ctx;
    app.add_option("--home", ctx.home, "Data folder (default $MORVANEQR_HOME or ~/.local/share/morvaneqr)");
    app.add_flag("--json", ctx.json, "Print JSON for scripts");
    app.add_flag("--verbose", ctx.verbose, "Print the diagnostic log to standard error");

    addVersionCommand(app, ctx);
    addSettingsCommand(app, ctx);
    addRulesCommand(app, ctx);
    addDecodeCommand(app, ctx);
    addInterpretCommand(app, ctx);
    addOpenCommand(app, ctx);
    addOpenUrlCommand(app, ctx);
    addScanCommand(app, ctx);
    addInputCommand(app, ctx);
    addCameraCommand(app, ctx);
    addBridgeCommand(app, ctx);
    addShareCommand(app, ctx);
    addHistoryCommand(app, ctx);
    addFavouritesCommand(app, ctx);
    addMakeCommand(app, ctx);
    addEditCodeCommand(app, ctx);
    addCardCommand(app, ctx);
    addMessagesCommand(app, ctx);
    addFeedbackCommand(app, ctx);
    addListenCommand(app, ctx);
    addRegionsCommand(app, ctx);
    addStartCommand(app, ctx);
    addShellCommand(app, ctx);
    addInstallCommand(app, ctx);
    addUpdateCommand(app, ctx);
    addStatusCommand(app, ctx);
    addAccountCommand(app, ctx);
    addSyncCommand(app, ctx);
    addCompletionCommand(app);
    addManPageCommand(app);

    // Logging is switched on only once the whole line has been parsed, so --verbose counts
    // wherever it is placed.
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
        if (auto word = unknownCommand(app, argc, argv))
            std::cerr << "morvaneqr: unknown command " << *word << "\n";
        else
            std::cerr << "morvaneqr: " << e.what() << "\n";
        std::cerr << "Run with --help for more information.\n";
        return kUsage;
    }
    Environment::uninstall();
    // The chosen command reports its outcome by storing it in ctx.exitCode, since command
    // callbacks return nothing.
    return ctx.exitCode;
}
