/*
 * Runs the chosen exchanges one after another, each on a fresh Sync object, and grades every one
 * into a JSON line. runExchange wires the object's callBack and errBack to locals, invokes the
 * exchange through a member-function pointer and settles pending events before reading the
 * outcome. It then folds the reply's own "result" field into the grade. runSync builds the plan in
 * a fixed order, keeps going after a failure, and fails the command once at the end if any line is
 * not ok.
 */
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"
// sync [--history] [--favourites] [--card] [--messages]: the logged-in user's exchanges
// with the service, one line per exchange. Without a choice every exchange runs: history
// and favourites (upload, then pull), the card (upload, then pull) and the messages.

#include "account/Sync.h"
#include "account/Users.h"
#include "platform/Environment.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/HistoryDB.h"

namespace morvane::cli {

namespace {

struct SyncChoice {
    bool history = false, favourites = false, card = false, messages = false;
};

// run points to a Sync member function invoked on the per-exchange object. runExchange tests
// sentKey only for null, to decide whether the size of pullData is reported as "sent".
struct Exchange {
    const char* name;
    void (Sync::*run)();
    // Items sent, for the line ("" when the exchange sends no list).
    const char* sentKey;
};

// One exchange to its end. An upload with nothing to send is skipped, not failed.
nlohmann::json runExchange(const Exchange& e, CliContext& ctx) {
    // A new Sync for each exchange keeps pullData, received and lastError from leaking into the
    // next line. The callbacks capture locals by reference, so they must have fired before this
    // function returns.
    auto sync = std::make_shared<Sync>();
    std::optional<std::string> reply;
    bool failed = false;
    sync->callBack = [&reply](const std::string& r) { reply = r; };
    sync->errBack = [&failed] { failed = true; };
    (sync.get()->*e.run)();
    // Runs before reply and failed are read, because the callbacks that set them fire from pending
    // events.
    CliEvents::settle();
    // Only an error whose text is exactly "nothing to upload" counts as skipped; such a line still
    // reports ok, so it does not fail the sync.
    const bool skipped = failed && sync->lastError == "nothing to upload";
    nlohmann::json line = {{"exchange", e.name}, {"ok", !failed || skipped}, {"skipped", skipped}};
    if (e.sentKey && sync->pullData.is_array())
        line["sent"] = sync->pullData.size();
    if (sync->received) {
        line["received"] = *sync->received;
        line["malformed"] = sync->malformed;
    }
    if (reply) {
        auto parsed = nlohmann::json::parse(*reply, nullptr, false);
        // A reply that parses as an object whose "result" is neither true nor 1 marks the line
        // failed even though callBack fired. For example, {"result":0,"errorreason":"x"} gives ok
        // false with error "x". A reply that does not parse, or has no "result", leaves the grade
        // unchanged.
        if (parsed.is_object() && parsed.contains("result") && parsed["result"] != true && parsed["result"] != 1) {
            line["ok"] = false;
            line["error"] = parsed.value("errorreason", std::string("the service refused the exchange"));
        }
    }
    // When errBack fired, its lastError replaces any error taken from the reply.
    if (failed && !skipped)
        line["error"] = sync->lastError;
    if (!ctx.json) {
        std::string text = std::string(e.name) + ": ";
        if (skipped)
            text += "nothing to upload";
        else if (!line["ok"].get<bool>())
            text += "failed (" + line.value("error", std::string()) + ")";
        else {
            text += "done";
            if (line.contains("sent"))
                text += ", " + std::to_string(line["sent"].get<size_t>()) + " sent";
            if (line.contains("received"))
                text += ", " + std::to_string(line["received"].get<size_t>()) + " received";
            // The malformed count appears only when it is above zero.
            if (line.value("malformed", size_t(0)) > 0)
                text += ", " + std::to_string(line["malformed"].get<size_t>()) + " malformed skipped";
        }
        ctx.out(text);
    }
    return line;
}

void runSync(SyncChoice choice, CliContext& ctx) {
    if (!ctx.openStore())
        return;
    if (!Users::shared().isLogin()) {
        ctx.fail("not logged in: sync needs a logged-in account (morvaneqr account login NUMBER)");
        return;
    }
    // No flag given means every exchange runs.
    if (!choice.history && !choice.favourites && !choice.card && !choice.messages)
        choice = {true, true, true, true};
    // The plan follows the code's order, not the order of the flags: history, favourites, card,
    // then messages, with each upload before its pull.
    std::vector<Exchange> plan;
    if (choice.history) {
        plan.push_back({"history upload", &Sync::syncHistory, "historyBeans"});
        plan.push_back({"history pull", &Sync::pullHistory, "historyList"});
    }
    if (choice.favourites) {
        plan.push_back({"favourites upload", &Sync::syncFavour, "favourBeans"});
        plan.push_back({"favourites pull", &Sync::pullFavour, "favourList"});
    }
    if (choice.card) {
        plan.push_back({"card upload", &Sync::syncNameCard, nullptr});
        plan.push_back({"card pull", &Sync::pullNameCard, nullptr});
    }
    if (choice.messages)
        plan.push_back({"messages", &Sync::syncMessage, "messageList"});

    nlohmann::json lines = nlohmann::json::array();
    bool ok = true;
    // Every planned exchange runs even after one fails; ok becomes the AND of all the lines.
    for (const auto& e : plan) {
        lines.push_back(runExchange(e, ctx));
        ok = ok && lines.back()["ok"].get<bool>();
    }
    // The JSON report adds the local history and favourites totals as they stand after the
    // exchanges.
    if (ctx.json)
        ctx.printJson({{"ok", ok},
                       {"exchanges", lines},
                       {"history", HistoryDB::getCountWithType(std::nullopt, std::nullopt)},
                       {"favourites", CollectionDB::getCountWithType(std::nullopt, std::nullopt)}});
    if (!ok)
        ctx.fail("sync incomplete: the next run does the failed exchanges again");
}

} // namespace

void addSyncCommand(CLI::App& app, CliContext& ctx) {
    auto choice = std::make_shared<SyncChoice>();
    CLI::App* cmd = app.add_subcommand("sync", "Exchange history, favourites, card and messages with the account");
    cmd->add_flag("--history", choice->history, "History only (with the other choices given)");
    cmd->add_flag("--favourites", choice->favourites, "Favourites");
    cmd->add_flag("--card", choice->card, "The personal card");
    cmd->add_flag("--messages", choice->messages, "Messages");
    cmd->callback([&ctx, choice] { runSync(*choice, ctx); });
}

} // namespace morvane::cli
