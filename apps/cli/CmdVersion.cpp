#include "CliContext.h"

#include "services/ClientVersion.h"

namespace morvane::cli {

static Registrar version(0, "version", "Print the client version", [](CLI::App* cmd, CliContext& ctx) {
    cmd->callback([&ctx] {
        if (ctx.json)
            ctx.printJson({{"appVersion", kAppVersion}, {"channel", kChannel}});
        else
            ctx.out(std::string("morvaneqr ") + kAppVersion + " (" + kChannel + ")");
    });
});

} // namespace morvane::cli
