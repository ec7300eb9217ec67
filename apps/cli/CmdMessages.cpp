// messages [list|show ID|delete ID]: the service's messages in the store the account
// state chooses, grouped by date; a message shown is marked read.
#include "CliContext.h"
#include "Commands.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "store/DB.h"
#include "store/MessageDB.h"

namespace morvane::cli {

namespace {

// action defaults to "list", and an id of -1 means no number was given, which the callback rejects
// for show and delete.
struct MessagesOptions {
    std::string action = "list";
    int64_t id = -1;
};

// Optional text columns go through optionalText, the read flag becomes a bool from any non-zero
// _isreaded, and isdel is reported under "status".
nlohmann::json messageJson(const MessageData& m) {
    return {{"id", m._id},
            {"title", optionalText(m._title)},
            {"content", optionalText(m._content)},
            {"htmlurl", optionalText(m._htmlurl)},
            {"dateline", optionalText(m._dateline)},
            {"date", optionalText(m._date)},
            {"time", optionalText(m._time)},
            {"type", optionalText(m._type)},
            {"author", optionalText(m._author)},
            {"authorid", m._authorid},
            {"receiverid", m._receiverid},
            {"read", m._isreaded != 0},
            {"msgUUID", optionalText(m.msgUUID)},
            {"status", m.isdel}};
}

// Any store class other than PerUser is reported as "shared".
std::string storeName() {
    return MessageDB::messageClass() == DbManager::StoreClass::PerUser ? "per-user" : "shared";
}

// The first words of a message for its list line.
std::string headline(const MessageData& m) {
    // Uses the title when it is present and non-empty, otherwise the content, otherwise an empty
    // string; line breaks become spaces so that each message stays on one list line.
    std::string text = m._title && !m._title->empty() ? *m._title : m._content.value_or("");
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

void list(CliContext& ctx) {
    // Messages come grouped by date, and each group's date is read from its first message, so
    // every group must hold at least one message.
    const auto groups = MessageDB::getDataArrayWithTime();
    const int unread = MessageDB::NewMessageCount();
    if (ctx.json) {
        nlohmann::json out{{"store", storeName()}, {"unread", unread}, {"groups", nlohmann::json::array()}};
        for (const auto& group : groups) {
            nlohmann::json messages = nlohmann::json::array();
            for (const auto& m : group)
                messages.push_back(messageJson(m));
            out["groups"].push_back({{"date", optionalText(group.front()._date)}, {"messages", messages}});
        }
        ctx.printJson(out);
        return;
    }
    // Only the text output has an empty case; in JSON an empty store prints an empty "groups"
    // array.
    if (groups.empty()) {
        ctx.out("no messages (" + storeName() + " store)");
        return;
    }
    ctx.out(std::to_string(unread) + " unread (" + storeName() + " store)");
    for (const auto& group : groups) {
        ctx.out(group.front()._date.value_or(""));
        // Each line is the id, then four spaces if the message is read or "  * " if it is unread,
        // then its time and headline, e.g. "  #12  * 09:30  Welcome".
        for (const auto& m : group)
            ctx.out("  #" + std::to_string(m._id) + (m._isreaded ? "    " : "  * ") + m._time.value_or("") + "  " +
                    headline(m));
    }
}

void show(CliContext& ctx, int64_t id) {
    auto found = MessageDB::getMessageByID(id);
    if (found.empty()) {
        ctx.fail("no message #" + std::to_string(id));
        return;
    }
    // The stored record is copied, flagged read and written back; if the update fails, nothing is
    // shown.
    MessageData m = found.front();
    m._isreaded = 1;
    if (!MessageDB::updataWithMessage(m)) {
        ctx.fail("message #" + std::to_string(id) + " could not be marked read");
        return;
    }
    // Read back, so what is shown is what is stored.
    found = MessageDB::getMessageByID(id);
    // If the reread finds nothing, the local copy already flagged read is shown instead.
    if (!found.empty())
        m = found.front();
    if (ctx.json) {
        ctx.printJson(messageJson(m));
        return;
    }
    ctx.out("#" + std::to_string(m._id) + "  " + m._dateline.value_or(""));
    if (m._title && !m._title->empty())
        ctx.out("title: " + *m._title);
    if (m._htmlurl && !m._htmlurl->empty())
        ctx.out("page: " + *m._htmlurl);
    ctx.out(m._content.value_or(""));
}

void remove(CliContext& ctx, int64_t id) {
    auto found = MessageDB::getMessageByID(id);
    if (found.empty()) {
        ctx.fail("no message #" + std::to_string(id));
        return;
    }
    // The whole record found by id is passed to the delete, not just its number.
    if (!MessageDB::delWithMessage(found.front())) {
        ctx.fail("message #" + std::to_string(id) + " could not be deleted");
        return;
    }
    if (ctx.json)
        ctx.printJson({{"deleted", id}});
    else
        ctx.out("deleted #" + std::to_string(id));
}

} // namespace

static void fillMessagesCommand(CLI::App* cmd, CliContext& ctx) {
    auto o = std::make_shared<MessagesOptions>();
    cmd->add_option("action", o->action, "list (the default), show ID (marks it read) or delete ID")
        ->check(CLI::IsMember({"list", "show", "delete"}));
    cmd->add_option("id", o->id, "The message's number, as the list shows it");
    cmd->callback([&ctx, o] {
        // The number is checked before the store is opened, so a usage error never touches the
        // store.
        if (o->action != "list" && o->id < 0) {
            ctx.fail(o->action + " needs the message's number", kUsage);
            return;
        }
        if (!ctx.openStore())
            return;
        // This must run after openStore and before any MessageDB call below, because those calls
        // read from the store it selects.
        Users::shared(); // the account state chooses the store
        if (o->action == "list")
            list(ctx);
        else if (o->action == "show")
            show(ctx, o->id);
        else
            remove(ctx, o->id);
    });
}

void addMessagesCommand(CLI::App& app, CliContext& ctx) {
    fillMessagesCommand(app.add_subcommand("messages", "List, show (and mark read) and delete the service's messages"),
                        ctx);
}

} // namespace morvane::cli
