// The personal screens in the browser: the business card and its editor, the messages,
// and the feedback list and form, each opened from an entry of "My" or "More".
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
#include "shell/ShellScreens.h"
#include "shell/WebUi.h"

#include <iterator>
#include <map>

namespace morvane::shellscreens {

namespace {

using shellio::intOf;
using shellio::refused;

// The card's code as PNG, rendered once per content (every state sent would otherwise
// render it again).
std::string cardPng(const std::string& content) {
    // The cache is keyed by content and shared by all calls. An empty string is cached too, when
    // rendering fails or the file cannot be read, so that content is not rendered again.
    static std::map<std::string, std::string> rendered;
    // No content means no code: nothing is rendered and nothing is cached.
    if (content.empty())
        return "";
    auto it = rendered.find(content);
    if (it != rendered.end())
        return it->second;
    std::string png;
    // The picture is read back from sharePath only when renderShared returns a positive count.
    if (QRCodeCreat::renderShared(content) > 0)
        png = readFile(QRCodeCreat::sharePath()).value_or("");
    // Once the cache holds more than 8 entries, the next new content empties it before being
    // stored, so it never holds more than 9.
    if (rendered.size() > 8)
        rendered.clear();
    return rendered[content] = png;
}

// The editor's fields in the order of its Field enumeration, by the names the page uses.
struct CardField {
    const char* name;
    std::string MakeCardViewController::*value;
};
// Each entry's position is its Field value. describeEditor and typed cast the index to Field, so
// reordering these entries would pair names with the wrong limits.
constexpr CardField kCardFields[] = {
    {"name", &MakeCardViewController::nameField},       {"job", &MakeCardViewController::jobField},
    {"phone", &MakeCardViewController::phoneField},     {"company", &MakeCardViewController::companyField},
    {"address", &MakeCardViewController::addressField}, {"email", &MakeCardViewController::emailField},
    {"weibo", &MakeCardViewController::weiboField},     {"qq", &MakeCardViewController::qqField},
    {"url", &MakeCardViewController::urlField}};

nlohmann::json describeEditor(const MakeCardViewController& editor) {
    nlohmann::json fields = nlohmann::json::array();
    // Each field goes out with its current value and the limit of the Field at the same index.
    for (size_t i = 0; i < std::size(kCardFields); ++i)
        fields.push_back({{"id", kCardFields[i].name},
                          {"value", editor.*kCardFields[i].value},
                          {"limit", MakeCardViewController::limit(MakeCardViewController::Field(i))}});
    return {{"fields", fields},
            {"identityKind", editor.identityKind},
            {"noteKind", editor.noteKind},
            {"fromCard", editor._isFromCard},
            {"fromScan", editor._isFromScan}};
}

// A card field as typed from `current` to `wanted`, one character at a time, as the
// editor takes typing: a deletion always, an insertion only while the field is not
// above its limit (so at most one character past it).
std::string typed(int field, const std::string& current, const std::string& wanted) {
    // An index outside the editor's fields leaves the text as it was.
    if (field < 0 || field >= MakeCardViewController::FieldCount)
        return current;
    // A wanted text no longer than the current one is taken whole, with no limit check.
    if (wanted.size() <= current.size())
        return wanted; // a deletion (or a replacement no longer than the text)
    const auto f = MakeCardViewController::Field(field);
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // The text typed between what the two share at the start and at the end.
    size_t head = 0;
    // wanted is longer here, so wanted[head] stays in range while head is at most current's size.
    while (head < current.size() && current[head] == wanted[head])
        ++head;
    // If head lands inside a UTF-8 character, it is moved back to that character's lead byte, so a
    // shared first byte of a multibyte character is not split.
    while (head > 0 && continuation(wanted[head]))
        --head;
    size_t tail = 0;
    // tail is bounded by what head left of current, so head plus tail never exceeds current's size
    // and the two never overlap in either text.
    while (tail < current.size() - head && current[current.size() - 1 - tail] == wanted[wanted.size() - 1 - tail])
        ++tail;
    // The kept tail must start on a lead byte; a continuation byte there shrinks it until it does.
    while (tail > 0 && continuation(wanted[wanted.size() - tail]))
        --tail;
    const std::string before = wanted.substr(0, head), after = wanted.substr(wanted.size() - tail);
    // Example: current "abc", wanted "abXYc" gives head 2 and tail 1, so before "ab", after "c",
    // inserted "XY". This is never empty, because head plus tail is at most current's size.
    const std::string inserted = wanted.substr(head, wanted.size() - head - tail);
    // Typed one whole character at a time, each refused once the field is above its limit.
    std::string middle;
    for (size_t i = 0; i < inserted.size();) {
        size_t n = 1;
        // n spans a lead byte and its continuation bytes, so one whole character is added at a
        // time.
        while (i + n < inserted.size() && continuation(inserted[i + n]))
            ++n;
        // The check runs before each character is added, on the text as built so far. The
        // character that first takes the field past its limit is still accepted, and the next is
        // refused.
        if (!MakeCardViewController::shouldChange(f, before + middle + after, 0))
            break;
        middle += inserted.substr(i, n);
        i += n;
    }
    return before + middle + after;
}

// Input that is not an object changes nothing. Keys that are absent or not strings leave their
// field untouched, and every string goes through typed from the field's current value.
void applyEditorFields(MakeCardViewController& editor, const nlohmann::json& values) {
    if (!values.is_object())
        return;
    for (size_t i = 0; i < std::size(kCardFields); ++i) {
        auto it = values.find(kCardFields[i].name);
        if (it != values.end() && it->is_string())
            editor.*kCardFields[i].value = typed(int(i), editor.*kCardFields[i].value, it->get<std::string>());
    }
}

// Missing optional values become empty strings, and any nonzero read flag counts as read.
nlohmann::json message(const MessageData& m) {
    return {{"id", m._id},
            {"time", m._time.value_or("")},
            {"title", m._title.value_or("")},
            {"content", m._content.value_or("")},
            {"read", m._isreaded != 0}};
}

// The plain success answer shared by every screen here.
const nlohmann::json kOk = {{"ok", true}};

// Opened by {"type": "card", "action": "open"} (pushed onto "My": its back pops it); its
// inputs are {"type": "card", "action": "edit" | "delete" | "back"}.
class Card : public ShellScreenAdapter {
public:
    std::string kind() const override { return "card"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto card = as<MyCardViewController>(screen);
        // The content is taken once and used for both the text and the PNG. The PNG comes from
        // cardPng's cache, so describing the card again does not render it again.
        const std::string content = card->qrContent();
        return {{"hasCard", card->cardMessageRoot.has_value()},
                {"first", card->firstLabel()},
                {"second", card->secondLabel()},
                {"third", card->thirdLabel()},
                {"text", content},
                {"png", text::base64(cardPng(content))}};
    }

    // Only the card "open" action opens. The screen is pushed first and loaded afterwards.
    std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "card" || jsonTextOf(in, "action") != "open")
            return std::nullopt;
        auto screen = std::make_shared<MyCardViewController>();
        context.ui().push(screen);
        screen->viewDidLoad();
        return kOk;
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        // Other input types get no answer here, so other screens can handle them.
        if (jsonTextOf(in, "type") != "card")
            return std::nullopt;
        const auto card = as<MyCardViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        if (action == "edit")
            card->editClick();
        else if (action == "delete")
            card->delCell();
        else if (action == "back")
            card->clickBack();
        else
            return refused("unknown card action");
        return kOk;
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        // Closing runs the controller's own back handler rather than popping the stack here.
        as<MyCardViewController>(screen)->clickBack();
    }
};

// {"type": "card", "action": "fields" | "save" | "identity" | "note" | "back", "fields": {...}}:
// the fields as typed come with every action.
class CardEditor : public ShellScreenAdapter {
public:
    std::string kind() const override { return "cardEditor"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        return describeEditor(*as<MakeCardViewController>(screen));
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "card")
            return std::nullopt;
        const auto editor = as<MakeCardViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        // The typed fields are applied before every action, including back and refused actions. A
        // missing "fields" key gives an empty object, which changes nothing.
        applyEditorFields(*editor, in.value("fields", nlohmann::json::object()));
        if (action == "save") {
            // The answer's ok carries makeUpCard's result rather than always true.
            return nlohmann::json{{"ok", editor->makeUpCard()}};
        } else if (action == "identity" || action == "note") {
            const bool identity = action == "identity";
            // The sheet's choice arrives later. Through a weak pointer, a choice made after the
            // editor has gone is dropped. Identity offers two kinds and note three; the chosen
            // index goes to the matching handler.
            std::weak_ptr<MakeCardViewController> weak = editor;
            const std::vector<std::string> kinds =
                identity ? std::vector<std::string>{"公司", "学校"} : std::vector<std::string>{"QQ", "MSN", "微信"};
            context.ui().actionSheet("", "取消", kinds, [weak, identity](int index) {
                if (auto self = weak.lock())
                    identity ? self->identityKindChosen(index) : self->noteKindChosen(index);
            });
        } else if (action == "back") {
            editor->clickBack();
        } else if (action != "fields") {
            return refused("unknown card action");
        }
        return kOk;
    }

    void close(const std::shared_ptr<Screen>& screen, ShellScreenContext&) const override {
        as<MakeCardViewController>(screen)->clickBack();
    }
};

// Opened by {"type": "messages", "action": "open"}; its inputs are
// {"type": "messages", "action": "read" | "delete" (section, row) | "edit" | "back"}.
class Messages : public ShellScreenAdapter {
public:
    std::string kind() const override { return "messages"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto messages = as<MyMessageViewController>(screen);
        nlohmann::json sections = nlohmann::json::array();
        for (const auto& group : messages->sections()) {
            nlohmann::json rows = nlohmann::json::array();
            for (const auto& m : group)
                rows.push_back(message(m));
            // Each section is labelled with the date of its first message.
            sections.push_back({{"date", group.front()._date.value_or("")}, {"messages", rows}});
        }
        return {{"title", MyMessageViewController::kTitle},
                {"sections", sections},
                {"editing", messages->isEditing()},
                {"edit", {{"hidden", messages->editButtonHidden()}, {"title", messages->editButtonTitle()}}}};
    }

    std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "messages" || jsonTextOf(in, "action") != "open")
            return std::nullopt;
        auto screen = std::make_shared<MyMessageViewController>();
        // Messages are loaded before the screen is pushed, the reverse of the card screen's order.
        screen->loadData();
        context.ui().push(screen);
        return kOk;
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "messages")
            return std::nullopt;
        const auto messages = as<MyMessageViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        const int section = intOf(in, "section"), row = intOf(in, "row");
        // "read" and "delete" need both indices non-negative. With a negative index they fall
        // through to the checks below and end up refused as an unknown action.
        if (action == "read" && section >= 0 && row >= 0)
            return nlohmann::json{{"ok", messages->openMessage(size_t(section), size_t(row))}};
        if (action == "delete" && section >= 0 && row >= 0)
            return nlohmann::json{{"ok", messages->deleteMessage(size_t(section), size_t(row))}};
        if (action == "edit")
            messages->toggleEditing();
        else if (action == "back")
            context.ui().pop();
        else
            return refused("unknown messages action");
        return kOk;
    }

    // Closing pops the top screen of the stack.
    void close(const std::shared_ptr<Screen>&, ShellScreenContext& context) const override { context.ui().pop(); }
};

// Pushes the feedback form; once sent, it closes and the list below reloads from its start.
void pushFeedbackEditor(WebUi& ui, std::shared_ptr<FeedbackEditViewController> editor,
                        const std::function<void()>& changed) {
    // The callback keeps the WebUi by address, so the WebUi must outlive the editor's finished
    // callback.
    WebUi* shown = &ui;
    std::weak_ptr<FeedbackEditViewController> weak = editor;
    editor->finished = [shown, weak, changed](bool sent) {
        auto self = weak.lock();
        // If nothing was sent, the form has gone, or something else is on top, the stack is left
        // alone and only the change is announced.
        if (!sent || !self || shown->top() != self)
            return changed();
        shown->pop();
        // A feedback list under the closed form restarts from its first entry and reloads.
        if (auto list = std::dynamic_pointer_cast<FeedbackViewController>(shown->top())) {
            list->start = 0;
            list->load();
        }
        changed();
    };
    ui.push(editor);
}

// Opened by {"type": "feedback", "action": "open"} ("rate" opens the store's rating
// instead); its inputs are {"type": "feedback", "action": "more" | "write" | "back"}.
class Feedback : public ShellScreenAdapter {
public:
    std::string kind() const override { return "feedback"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto list = as<FeedbackViewController>(screen);
        nlohmann::json entries = nlohmann::json::array();
        for (const auto& e : list->entries)
            entries.push_back({{"category", FeedbackEditViewController::categoryText(e.bid)},
                               {"content", e.content},
                               {"time", e.time},
                               {"answer", e.retext},
                               {"text", FeedbackViewController::entryText(e)}});
        return {{"entries", entries},
                {"total", list->total},
                {"loading", list->loading},
                {"hasMore", int64_t(list->entries.size()) >= FeedbackViewController::kPageSize &&
                                list->start + FeedbackViewController::kPageSize < list->total}};
    }

    std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "feedback")
            return std::nullopt;
        const std::string action = jsonTextOf(in, "action");
        // Rating opens no screen; it answers with whether the store could be opened.
        if (action == "rate")
            return nlohmann::json{{"ok", ToAppstore::open()}};
        // Other feedback actions are inputs of an open screen, not openers.
        if (action != "open")
            return std::nullopt;
        auto list = std::make_shared<FeedbackViewController>();
        // The list takes the account of the user signed in at the time it is opened.
        list->accountNumber = Users::shared().userAccount();
        WebUi* shown = &context.ui();
        auto changed = context.changeNotice();
        // An editor the list asks to open goes through pushFeedbackEditor, so it gets the same
        // close-and-reload behaviour as "write".
        list->openEditor = [shown, changed](std::shared_ptr<FeedbackEditViewController> editor) {
            pushFeedbackEditor(*shown, std::move(editor), changed);
        };
        // The load's success flag is ignored; each load only tells the frame to redraw.
        list->loaded = [changed](bool) { changed(); };
        // The list is on the stack before its first load starts.
        context.ui().push(list);
        list->open();
        return kOk;
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "feedback")
            return std::nullopt;
        const auto list = as<FeedbackViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        if (action == "more")
            return nlohmann::json{{"ok", list->loadMore()}};
        if (action == "write")
            pushFeedbackEditor(context.ui(), std::make_shared<FeedbackEditViewController>(list->accountNumber),
                               context.changeNotice());
        else if (action == "back")
            context.ui().pop();
        else
            return refused("unknown feedback action");
        return kOk;
    }

    void close(const std::shared_ptr<Screen>&, ShellScreenContext& context) const override { context.ui().pop(); }
};

// {"type": "feedback", "action": "send" (category, text, contact) | "back"}.
class FeedbackEdit : public ShellScreenAdapter {
public:
    std::string kind() const override { return "feedbackEdit"; }

    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto editor = as<FeedbackEditViewController>(screen);
        return {{"categories", FeedbackEditViewController::categories()},
                {"category", editor->category ? nlohmann::json(*editor->category) : nlohmann::json()},
                {"text", editor->textField},
                {"contact", editor->contactField},
                {"firstUse", editor->firstUse}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "feedback")
            return std::nullopt;
        const auto editor = as<FeedbackEditViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        if (action == "send") {
            // Categories count from 1. With three categories, 1 to 3 are kept, while 0 (also the
            // value when the key is missing) or 4 clear the choice.
            const int category = intOf(in, "category", 0);
            if (category >= 1 && category <= int(FeedbackEditViewController::categories().size()))
                editor->category = category;
            else
                editor->category.reset();
            editor->textField = jsonTextOf(in, "text");
            editor->contactField = jsonTextOf(in, "contact");
            // The input answers ok at once, whatever submit does.
            editor->submit();
        } else if (action == "back") {
            // Left unsent in first-use mode: back to the menu.
            const bool firstUse = editor->firstUse;
            WebUi& ui = context.ui();
            ui.pop();
            // In first-use mode, a feedback list just below the form is popped as well.
            if (firstUse && std::dynamic_pointer_cast<FeedbackViewController>(ui.top()))
                ui.pop();
        } else {
            return refused("unknown feedback action");
        }
        return kOk;
    }

    // Closing pops only the form, without the first-use handling that back has.
    void close(const std::shared_ptr<Screen>&, ShellScreenContext& context) const override { context.ui().pop(); }
};

} // namespace

// Each factory returns a new adapter with no members. A screen's state lives in the controller
// passed to each call.
std::unique_ptr<ShellScreenAdapter> card() {
    return std::make_unique<Card>();
}

std::unique_ptr<ShellScreenAdapter> cardEditor() {
    return std::make_unique<CardEditor>();
}

std::unique_ptr<ShellScreenAdapter> messages() {
    return std::make_unique<Messages>();
}

std::unique_ptr<ShellScreenAdapter> feedback() {
    return std::make_unique<Feedback>();
}

std::unique_ptr<ShellScreenAdapter> feedbackEdit() {
    return std::make_unique<FeedbackEdit>();
}

} // namespace morvane::shellscreens
