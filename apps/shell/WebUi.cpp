/*
 * Keeps the browser shell's open dialogs, progress, screen stack and tab as state, and sends
 * one-off messages such as toasts, focus requests and dialog openings and closings over the shell
 * channel. Each dialog call is stored under a fresh id with a callback that turns the browser's
 * raw JSON answer into the caller's typed result; answer finds it by id, runs it once and drops
 * it. Every change to the kept state ends in notify, which calls the changed hook.
 */
#include "shell/WebUi.h"

namespace morvane {

// Dialog ids and screen ids come from the same counter, so no two open dialogs or shown screens
// share a number.
int WebUi::open(nlohmann::json dialog, std::function<void(const nlohmann::json&)> answer) {
    const int id = nextId_++;
    dialog["id"] = id;
    open_[id] = {dialog, std::move(answer)};
    channel_.send({{"t", "dialog"}, {"dialog", dialog}});
    return id;
}

bool WebUi::answer(int id, const nlohmann::json& value) {
    auto it = open_.find(id);
    if (it == open_.end())
        return false;
    // The entry is erased before its callback runs, so a callback may open a new dialog, and a
    // second answer for the same id returns false.
    auto answered = std::move(it->second.answer);
    open_.erase(it);
    channel_.send({{"t", "closeDialog"}, {"id", id}});
    if (answered)
        answered(value);
    notify();
    return true;
}

nlohmann::json WebUi::dialogs() const {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& [id, o] : open_)
        out.push_back(o.dialog);
    return out;
}

void WebUi::alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
                  const std::vector<std::string>& others, std::function<void(int)> done) {
    std::vector<std::string> buttons;
    if (cancel)
        buttons.push_back(*cancel);
    buttons.insert(buttons.end(), others.begin(), others.end());
    // With buttons ["Cancel", "OK"] count is 2: an answer of 1 gives 1, while 5, -1 or a text
    // gives 0.
    const int count = int(buttons.size());
    open({{"kind", "alert"}, {"title", title}, {"message", message}, {"buttons", buttons}, {"cancel", bool(cancel)}},
         [done, count](const nlohmann::json& v) {
             // Closed without a choice: the cancel button (or the first).
             const int index = v.is_number_integer() ? v.get<int>() : 0;
             if (done)
                 done(index >= 0 && index < count ? index : 0);
         });
}

void WebUi::actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                        std::function<void(int)> done) {
    std::vector<std::string> buttons{cancel};
    buttons.insert(buttons.end(), others.begin(), others.end());
    const int count = int(buttons.size());
    open({{"kind", "sheet"}, {"title", title}, {"buttons", buttons}}, [done, count](const nlohmann::json& v) {
        const int index = v.is_number_integer() ? v.get<int>() : 0;
        if (done)
            done(index >= 0 && index < count ? index : 0);
    });
}

void WebUi::prompt(const std::string& title, const std::string& message, const std::string& initial,
                   std::function<void(std::optional<std::string>)> done) {
    open({{"kind", "prompt"}, {"title", title}, {"message", message}, {"initial", initial}},
         [done](const nlohmann::json& v) {
             if (done)
                 done(v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt);
         });
}

void WebUi::pick(const std::string& title, const std::vector<std::string>& options, int selected,
                 std::function<void(std::optional<int>)> done) {
    const int count = int(options.size());
    open({{"kind", "pick"}, {"title", title}, {"options", options}, {"selected", selected}},
         [done, count](const nlohmann::json& v) {
             std::optional<int> index;
             // Unlike alert and sheet, an out-of-range or non-integer answer gives no selection
             // instead of index 0.
             if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < count)
                 index = v.get<int>();
             if (done)
                 done(index);
         });
}

void WebUi::toast(const std::string& text) {
    channel_.send({{"t", "toast"}, {"text", text}});
}

void WebUi::showProgress(const std::string& text, double fraction) {
    // Progress is kept rather than only sent, so it is part of the state dialogs and progress
    // report; hiding sets it to null.
    progress_ = {{"text", text}, {"fraction", fraction}};
    notify();
}

void WebUi::hideProgress() {
    progress_ = nullptr;
    notify();
}

void WebUi::show(std::shared_ptr<Screen> screen, bool pushed) {
    if (!screen)
        return;
    stack_.push_back({nextId_++, screen, pushed});
    if (willShow)
        willShow(screen);
    notify();
}

void WebUi::present(std::shared_ptr<Screen> screen) {
    show(std::move(screen), false);
}

void WebUi::push(std::shared_ptr<Screen> screen) {
    show(std::move(screen), true);
}

void WebUi::dismiss() {
    // A presented screen leaves with everything pushed onto it.
    while (!stack_.empty()) {
        // For a stack [R, pushed A, presented M, pushed B], dismiss removes B, then M, and stops,
        // leaving [R, A].
        const bool pushed = stack_.back().pushed;
        stack_.pop_back();
        if (!pushed)
            break;
    }
    notify();
}

void WebUi::pop() {
    // A presented top screen is not popped, but listeners are still told.
    if (!stack_.empty() && stack_.back().pushed)
        stack_.pop_back();
    notify();
}

void WebUi::popToRoot() {
    // Stops at the nearest presented screen, which acts as the root of the screens pushed above
    // it.
    while (!stack_.empty() && stack_.back().pushed)
        stack_.pop_back();
    notify();
}

void WebUi::selectTab(int index) {
    tab_ = index;
    if (tabSelected)
        tabSelected(index);
    notify();
}

void WebUi::focus(const std::string& field) {
    channel_.send({{"t", "focus"}, {"field", field}});
}

void WebUi::notify() {
    if (changed)
        changed();
}

} // namespace morvane
