#include "shell/ShellPersonalScreens.h"

#include "account/Users.h"
#include "create/MakeCardViewController.h"
#include "create/MyCardViewController.h"
#include "create/QRCodeCreat.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/JsonText.h"
#include "platform/Text.h"
#include "services/FeedbackEditViewController.h"
#include "services/FeedbackViewController.h"
#include "services/MyMessageViewController.h"
#include "services/ToAppstore.h"
#include "shell/ShellIo.h"
#include "shell/WebUi.h"
#include "store/MessageDB.h"

#include <iterator>
#include <map>

namespace morvane {

namespace {

using shellio::intOf;
using shellio::refused;

// The card's code as PNG, rendered once per content (every state sent would otherwise
// render it again).
std::string cardPng(const std::string& content) {
    static std::map<std::string, std::string> rendered;
    if (content.empty())
        return "";
    auto it = rendered.find(content);
    if (it != rendered.end())
        return it->second;
    std::string png;
    if (QRCodeCreat::renderShared(content) > 0)
        png = readFile(QRCodeCreat::sharePath()).value_or("");
    if (rendered.size() > 8)
        rendered.clear();
    return rendered[content] = png;
}

// The editor's fields in the order of its Field enumeration, by the names the page uses.
struct CardField {
    const char* name;
    std::string MakeCardViewController::*value;
};
constexpr CardField kCardFields[] = {
    {"name", &MakeCardViewController::nameField},       {"job", &MakeCardViewController::jobField},
    {"phone", &MakeCardViewController::phoneField},     {"company", &MakeCardViewController::companyField},
    {"address", &MakeCardViewController::addressField}, {"email", &MakeCardViewController::emailField},
    {"weibo", &MakeCardViewController::weiboField},     {"qq", &MakeCardViewController::qqField},
    {"url", &MakeCardViewController::urlField}};

nlohmann::json describeEditor(const MakeCardViewController& editor) {
    nlohmann::json fields = nlohmann::json::array();
    for (size_t i = 0; i < std::size(kCardFields); ++i)
        fields.push_back({{"id", kCardFields[i].name},
                          {"value", editor.*kCardFields[i].value},
                          {"limit", MakeCardViewController::limit(MakeCardViewController::Field(i))}});
    return {{"kind", "cardEditor"},
            {"fields", fields},
            {"identityKind", editor.identityKind},
            {"noteKind", editor.noteKind},
            {"fromCard", editor._isFromCard},
            {"fromScan", editor._isFromScan}};
}

void applyEditorFields(MakeCardViewController& editor, const nlohmann::json& values) {
    if (!values.is_object())
        return;
    for (size_t i = 0; i < std::size(kCardFields); ++i) {
        auto it = values.find(kCardFields[i].name);
        if (it != values.end() && it->is_string())
            editor.*kCardFields[i].value =
                ShellPersonalScreens::typed(int(i), editor.*kCardFields[i].value, it->get<std::string>());
    }
}

nlohmann::json message(const MessageData& m) {
    return {{"id", m._id},
            {"time", m._time.value_or("")},
            {"title", m._title.value_or("")},
            {"content", m._content.value_or("")},
            {"read", m._isreaded != 0}};
}

template <class T> std::shared_ptr<T> topAs(WebUi& ui) {
    return std::dynamic_pointer_cast<T>(ui.top());
}

nlohmann::json cardInput(const std::string& action, const nlohmann::json& in, WebUi& ui) {
    if (action == "open") {
        auto screen = std::make_shared<MyCardViewController>();
        ui.push(screen); // onto "My": its back pops it
        screen->viewDidLoad();
        return {{"ok", true}};
    }
    if (auto card = topAs<MyCardViewController>(ui)) {
        if (action == "edit")
            card->editClick();
        else if (action == "delete")
            card->delCell();
        else if (action == "back")
            card->clickBack();
        else
            return refused("unknown card action");
        return {{"ok", true}};
    }
    auto editor = topAs<MakeCardViewController>(ui);
    if (!editor)
        return refused("no card is open");
    applyEditorFields(*editor, in.value("fields", nlohmann::json::object()));
    if (action == "save") {
        return {{"ok", editor->makeUpCard()}};
    } else if (action == "identity" || action == "note") {
        const bool identity = action == "identity";
        std::weak_ptr<MakeCardViewController> weak = editor;
        const std::vector<std::string> kinds =
            identity ? std::vector<std::string>{"公司", "学校"} : std::vector<std::string>{"QQ", "MSN", "微信"};
        ui.actionSheet("", "取消", kinds, [weak, identity](int index) {
            if (auto self = weak.lock())
                identity ? self->identityKindChosen(index) : self->noteKindChosen(index);
        });
    } else if (action == "back") {
        editor->clickBack();
    } else if (action != "fields") {
        return refused("unknown card action");
    }
    return {{"ok", true}};
}

nlohmann::json messagesInput(const std::string& action, const nlohmann::json& in, WebUi& ui) {
    if (action == "open") {
        auto screen = std::make_shared<MyMessageViewController>();
        screen->loadData();
        ui.push(screen);
        return {{"ok", true}};
    }
    auto screen = topAs<MyMessageViewController>(ui);
    if (!screen)
        return refused("the messages are not open");
    const int section = intOf(in, "section"), row = intOf(in, "row");
    if (action == "read" && section >= 0 && row >= 0)
        return {{"ok", screen->openMessage(size_t(section), size_t(row))}};
    if (action == "delete" && section >= 0 && row >= 0)
        return {{"ok", screen->deleteMessage(size_t(section), size_t(row))}};
    if (action == "edit")
        screen->toggleEditing();
    else if (action == "back")
        ui.pop();
    else
        return refused("unknown messages action");
    return {{"ok", true}};
}

std::shared_ptr<FeedbackEditViewController>
feedbackEditor(WebUi& ui, std::shared_ptr<FeedbackEditViewController> editor, const std::function<void()>& changed) {
    WebUi* shown = &ui;
    std::weak_ptr<FeedbackEditViewController> weak = editor;
    editor->finished = [shown, weak, changed](bool sent) {
        auto self = weak.lock();
        if (!sent || !self || shown->top() != self)
            return changed();
        // Sent: the form closes and the list below reloads from its start.
        shown->pop();
        if (auto list = std::dynamic_pointer_cast<FeedbackViewController>(shown->top())) {
            list->start = 0;
            list->load();
        }
        changed();
    };
    ui.push(editor);
    return editor;
}

nlohmann::json feedbackInput(const std::string& action, const nlohmann::json& in, WebUi& ui,
                             const std::function<void()>& changed) {
    if (action == "rate")
        return {{"ok", ToAppstore::open()}};
    if (action == "open") {
        auto list = std::make_shared<FeedbackViewController>();
        list->accountNumber = Users::shared().userAccount();
        WebUi* shown = &ui;
        list->openEditor = [shown, changed](std::shared_ptr<FeedbackEditViewController> editor) {
            feedbackEditor(*shown, std::move(editor), changed);
        };
        list->loaded = [changed](bool) { changed(); };
        ui.push(list);
        list->open();
        return {{"ok", true}};
    }
    if (auto list = topAs<FeedbackViewController>(ui)) {
        if (action == "more")
            return {{"ok", list->loadMore()}};
        if (action == "write")
            feedbackEditor(ui, std::make_shared<FeedbackEditViewController>(list->accountNumber), changed);
        else if (action == "back")
            ui.pop();
        else
            return refused("unknown feedback action");
        return {{"ok", true}};
    }
    auto editor = topAs<FeedbackEditViewController>(ui);
    if (!editor)
        return refused("no feedback is open");
    if (action == "send") {
        const int category = intOf(in, "category", 0);
        if (category >= 1 && category <= int(FeedbackEditViewController::categories().size()))
            editor->category = category;
        else
            editor->category.reset();
        editor->textField = jsonTextOf(in, "text");
        editor->contactField = jsonTextOf(in, "contact");
        editor->submit();
    } else if (action == "back") {
        // Left unsent in first-use mode: back to the menu.
        const bool firstUse = editor->firstUse;
        ui.pop();
        if (firstUse && topAs<FeedbackViewController>(ui))
            ui.pop();
    } else {
        return refused("unknown feedback action");
    }
    return {{"ok", true}};
}

} // namespace

std::string ShellPersonalScreens::typed(int field, const std::string& current, const std::string& wanted) {
    if (field < 0 || field >= MakeCardViewController::FieldCount)
        return current;
    if (wanted.size() <= current.size())
        return wanted; // a deletion (or a replacement no longer than the text)
    const auto f = MakeCardViewController::Field(field);
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // The text typed between what the two share at the start and at the end.
    size_t head = 0;
    while (head < current.size() && current[head] == wanted[head])
        ++head;
    while (head > 0 && continuation(wanted[head]))
        --head;
    size_t tail = 0;
    while (tail < current.size() - head && current[current.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
        ++tail;
    while (tail > 0 && continuation(wanted[wanted.size() - tail]))
        --tail;
    const std::string before = wanted.substr(0, head), after = wanted.substr(wanted.size() - tail);
    const std::string inserted = wanted.substr(head, wanted.size() - head - tail);
    // Typed one whole character at a time, each refused once the field is above its limit.
    std::string middle;
    for (size_t i = 0; i < inserted.size();) {
        size_t n = 1;
        while (i + n < inserted.size() && continuation(inserted[i + n]))
            ++n;
        if (!MakeCardViewController::shouldChange(f, before + middle + after, 0))
            break;
        middle += inserted.substr(i, n);
        i += n;
    }
    return before + middle + after;
}

std::optional<nlohmann::json> ShellPersonalScreens::describe(const std::shared_ptr<Screen>& screen) {
    if (auto card = std::dynamic_pointer_cast<MyCardViewController>(screen)) {
        const std::string content = card->qrContent();
        return nlohmann::json{{"kind", "card"},
                              {"hasCard", card->cardMessageRoot.has_value()},
                              {"first", card->firstLabel()},
                              {"second", card->secondLabel()},
                              {"third", card->thirdLabel()},
                              {"text", content},
                              {"png", text::base64(cardPng(content))}};
    }
    if (auto editor = std::dynamic_pointer_cast<MakeCardViewController>(screen))
        return describeEditor(*editor);
    if (auto messages = std::dynamic_pointer_cast<MyMessageViewController>(screen)) {
        nlohmann::json sections = nlohmann::json::array();
        for (const auto& group : messages->sections()) {
            nlohmann::json rows = nlohmann::json::array();
            for (const auto& m : group)
                rows.push_back(message(m));
            sections.push_back({{"date", group.front()._date.value_or("")}, {"messages", rows}});
        }
        return nlohmann::json{
            {"kind", "messages"},
            {"title", MyMessageViewController::kTitle},
            {"sections", sections},
            {"editing", messages->isEditing()},
            {"edit", {{"hidden", messages->editButtonHidden()}, {"title", messages->editButtonTitle()}}}};
    }
    if (auto list = std::dynamic_pointer_cast<FeedbackViewController>(screen)) {
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& e : list->entries)
            entries.push_back({{"category", FeedbackEditViewController::categoryText(e.bid)},
                               {"content", e.content},
                               {"time", e.time},
                               {"answer", e.retext},
                               {"text", FeedbackViewController::entryText(e)}});
        return nlohmann::json{{"kind", "feedback"},
                              {"entries", entries},
                              {"total", list->total},
                              {"loading", list->loading},
                              {"hasMore", int64_t(list->entries.size()) >= FeedbackViewController::kPageSize &&
                                              list->start + FeedbackViewController::kPageSize < list->total}};
    }
    if (auto editor = std::dynamic_pointer_cast<FeedbackEditViewController>(screen))
        return nlohmann::json{{"kind", "feedbackEdit"},
                              {"categories", FeedbackEditViewController::categories()},
                              {"category", editor->category ? nlohmann::json(*editor->category) : nlohmann::json()},
                              {"text", editor->textField},
                              {"contact", editor->contactField},
                              {"firstUse", editor->firstUse}};
    return std::nullopt;
}

bool ShellPersonalScreens::handles(const std::string& type) {
    return type == "card" || type == "messages" || type == "feedback";
}

nlohmann::json ShellPersonalScreens::input(const nlohmann::json& in, WebUi& ui, const std::function<void()>& changed) {
    const std::string type = jsonTextOf(in, "type"), action = jsonTextOf(in, "action");
    if (type == "card")
        return cardInput(action, in, ui);
    if (type == "messages")
        return messagesInput(action, in, ui);
    if (type == "feedback")
        return feedbackInput(action, in, ui, changed);
    return refused("unknown input");
}

bool ShellPersonalScreens::close(const std::shared_ptr<Screen>& top) {
    if (auto card = std::dynamic_pointer_cast<MyCardViewController>(top))
        card->clickBack();
    else if (auto editor = std::dynamic_pointer_cast<MakeCardViewController>(top))
        editor->clickBack();
    else if (std::dynamic_pointer_cast<MyMessageViewController>(top) ||
             std::dynamic_pointer_cast<FeedbackViewController>(top) ||
             std::dynamic_pointer_cast<FeedbackEditViewController>(top))
        env().ui().pop();
    else
        return false;
    return true;
}

nlohmann::json ShellPersonalScreens::myTab() {
    return {{"unread", MessageDB::NewMessageCount()}, {"image", MyMessageViewController::newMessageImage()}};
}

} // namespace morvane
