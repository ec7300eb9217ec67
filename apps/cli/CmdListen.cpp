// listen: keeps the service's push stream open and stores each pushed text as a message.
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"

#include "platform/Environment.h"
#include "platform/Notifier.h"
#include "services/DeviceToken.h"
#include "services/PushStream.h"
#include "store/DB.h"

#include <atomic>
#include <iostream>

namespace morvane::cli {

void addListenCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "listen", "Stay connected to the service's push stream; print and store each pushed text (Ctrl-C ends)");
    auto count = std::make_shared<int>(0);
    cmd->add_option("--count", *count, "End after this many new messages (0: never)")->check(CLI::NonNegativeNumber);
    auto token = std::make_shared<std::string>();
    cmd->add_option("--token", *token, "Push token to listen with (default: this installation's own)");
    cmd->callback([&ctx, count, chosen = token] {
        // The client enters first, as every command that reads messages does, so the first
        // run's install does not replace the store the messages went into.
        if (!ctx.openStore())
            return;
        const std::string token = chosen->empty() ? DeviceToken::installationToken() : *chosen;
        std::optional<bool> registered;
        DeviceToken::shared().postToken(token, [&registered](bool ok) { registered = ok; });
        CliEvents::settle();
        if (!registered.value_or(false))
            return ctx.fail("the service did not register this installation's push token");
        int received = 0;
        std::atomic<bool> stop{false};
        PushStream::listen(
            token, stop,
            [&](const PushStream::Event& e, int64_t messageId) {
                if (ctx.json)
                    ctx.printJsonLine({{"event", e.id}, {"message", messageId}, {"text", e.data}});
                else
                    ctx.out("message " + std::to_string(messageId) + ": " + e.data);
                // Shown on the desktop too, where there is one.
                env().notifier().notify(DeviceToken::kNoticeTitle, e.data);
                return *count == 0 || ++received < *count;
            },
            [&ctx](const std::string& state) {
                if (ctx.verbose)
                    std::cerr << "listen: " << state << std::endl;
            });
    });
}

} // namespace morvane::cli
