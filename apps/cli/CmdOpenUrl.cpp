#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"

#include "bridge/Url.h"
#include "shop/QrPayOrder.h"

namespace morvane::cli {

void addOpenUrlCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "open-url", "Take an address that returns to the client (the payment's \"morvaneshop://safepay/...\" return)");
    auto address = std::make_shared<std::string>();
    cmd->add_option("url", *address, "The address, e.g. 'morvaneshop://safepay/?resultStatus=9000&...'")->required();
    cmd->callback([&ctx, address] {
        if (url::scheme(*address) != QrPayOrder::kScheme) {
            ctx.fail("only \"morvaneshop\" addresses return to the client: " + *address, kUsage);
            return;
        }
        ctx.enterClient();
        CliEvents events(ctx, {});
        events.install();
        const bool handled = QrPayOrder::shared().handleOpenURL(*address);
        CliEvents::settle();
        if (ctx.json)
            ctx.printJson(events.events());
        if (!handled)
            ctx.fail("the address carries no payment result (its host must be \"safepay\" with a resultStatus)");
    });
}

} // namespace morvane::cli
