#include "CliContext.h"

#include "services/ClientVersion.h"

namespace morvane::cli {

static Registrar version(0, [](CLI::App& app, CliContext& ctx) {
    auto* cmd = app.add_subcommand("version", "Print the client version");
    cmd->callback([&ctx] {
        if (ctx.json)
            ctx.printJson({{"appVersion", kAppVersion}, {"channel", kChannel}});
        else
            ctx.out(std::string("morvaneqr ") + kAppVersion + " (" + kChannel + ")");
    });
});

} // namespace morvane::cli
