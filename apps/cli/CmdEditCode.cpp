#include "CliUi.h"
#include "Commands.h"
// edit-code UUID KIND [form options]: edits an editable code as its result page's edit
// command does. The code's content is fetched from the service, the kind list opens in
// editing mode with it, the form of KIND is filled (from the content when the kind stays
// the same, then from the options given) and "保存" posts the whole dictionary back; the
// content is then read back from the service.
#include "MakeForms.h"

#include "create/DoviView.h"
#include "create/HandleDovi.h"
#include "platform/Environment.h"
#include "platform/Http.h"
#include "platform/Settings.h"
#include "platform/Text.h"

namespace morvane::cli {

namespace {

constexpr const char* kContentPath = "/loganal/dovi/content.action?uuid=";

struct EditOptions {
    std::string uuid;
    MakeOptions form;
};

// The code's content as the service holds it; nothing when it cannot be had, with the
// reason in `why`.
std::optional<nlohmann::json> fetchContent(const std::string& uuid, std::string& why) {
    HttpRequest request;
    request.url = env().settings().serviceBase() + kContentPath + text::encodeURL(uuid);
    request.timeoutMs = DoviView::kTimeoutMs;
    const HttpResponse response = env().http().sendSync(request);
    if (response.status == 0) {
        why = "the service cannot be reached" + (response.error.empty() ? "" : ": " + response.error);
        return std::nullopt;
    }
    if (!response.ok()) {
        why = "the service answered " + std::to_string(response.status);
        return std::nullopt;
    }
    auto content = nlohmann::json::parse(response.body, nullptr, false);
    if (content.is_discarded() || !content.is_object()) {
        why = "the service's answer is not a JSON object";
        return std::nullopt;
    }
    return content;
}

void runEdit(const std::string& kind, const EditOptions& o, CliContext& ctx) {
    ctx.openEnvironment();
    auto ui = CliUi::answering("确定"); // the success alert's button that closes the editing screens
    env().facilities().ui = ui;

    // As on the result page: a content that cannot be fetched leaves the editor empty,
    // and the service decides whether the code exists when it is saved.
    std::string why;
    const auto before = fetchContent(o.uuid, why);
    if (!before && !ctx.json)
        ctx.out("content not fetched: " + why);
    auto list = HandleDovi::openEditor(before.value_or(nlohmann::json::object()), o.uuid, false);
    auto form = list->didSelectRow(makeKindRow(kind));
    if (!form || !fillForm(*form, kind, o.form, ctx, true))
        return;
    ui->messages.clear();
    form->generateQRAction();
    env().loop().runUntilIdle();
    const std::string message = ui->messages.empty() ? "" : ui->messages.back();
    std::optional<nlohmann::json> after;
    std::string afterWhy;
    if (list->success)
        after = fetchContent(o.uuid, afterWhy);

    if (ctx.json) {
        nlohmann::json out{{"uuid", o.uuid},
                           {"kind", kind},
                           {"before", before ? *before : nlohmann::json()},
                           {"sent", *list->dvobj},
                           {"saved", list->success},
                           {"message", message},
                           {"after", after ? *after : nlohmann::json()}};
        if (!before)
            out["fetchError"] = why;
        ctx.printJson(out);
    } else if (list->success) {
        ctx.out(message);
        ctx.out("sent: " + list->dvobj->dump());
        if (after)
            ctx.out("content now: " + after->dump());
    }
    if (!list->success)
        ctx.fail(message.empty() ? "the code was not saved" : message);
    else if (!after)
        ctx.fail("saved, but the content cannot be read back: " + afterWhy);
}

} // namespace

static void fillEditCodeCommand(CLI::App* cmd, CliContext& ctx) {
    auto o = std::make_shared<EditOptions>();
    cmd->add_option("uuid", o->uuid, "The editable code's identifier (its scanned text)")->required();
    cmd->require_subcommand(1);
    // Every kind is built: the word after the command is the code, not the kind.
    for (const MakeKind& kind : makeKinds()) {
        auto* sub = cmd->add_subcommand(kind.name, std::string("Edit the code as: ") + kind.description);
        addFormOptions(sub, kind, o->form);
        const std::string name = kind.name;
        sub->callback([&ctx, o, name] { runEdit(name, *o, ctx); });
    }
}

void addEditCodeCommand(CLI::App& app, CliContext& ctx) {
    fillEditCodeCommand(
        app.add_subcommand("edit-code", "Edit an editable code held by the service, as its result page does"), ctx);
}

} // namespace morvane::cli
