// morvaneqr: the command-line client.
#include "CliContext.h"

#include "platform/Environment.h"
#include "platform/Logger.h"

#include <iostream>

using namespace morvane;
using namespace morvane::cli;

int main(int argc, char** argv) {
    CLI::App app{"MorvaneQR: scan, recognise and make QR codes and barcodes"};
    app.name("morvaneqr");
    app.require_subcommand(1);
    app.fallthrough();

    CliContext ctx;
    app.add_option("--home", ctx.home, "Data folder (default $MORVANEQR_HOME or ~/.local/share/morvaneqr)");
    app.add_flag("--json", ctx.json, "Print JSON for scripts");
    app.add_flag("--verbose", ctx.verbose, "Print the diagnostic log to standard error");

    ctx.readCommandLine(argc, argv);
    for (auto& command : commands()) {
        if (!ctx.buildsCommand(command.name))
            continue;
        const auto made = app.get_subcommands([&](CLI::App* a) { return a->get_name() == command.name; });
        CLI::App* cmd = made.empty() ? app.add_subcommand(command.name, command.description) : made.front();
        if (command.name == ctx.command)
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
