#include "CliContext.h"
#include "Commands.h"

#include "services/ClientVersion.h"

namespace morvane::cli {

void addVersionCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("version", "Print the client version");
    cmd->callback([&ctx] {
        if (ctx.json)
            ctx.printJson({{"appVersion", kAppVersion}, {"channel", kChannel}});
        else
            ctx.out(std::string("morvaneqr ") + kAppVersion + " (" + kChannel + ")");
    });
}

} // namespace morvane::cli
