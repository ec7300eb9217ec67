/*
 * Implements the scripted Ui. Each dialog method takes the next queued answer, works out which
 * button or option it names, records an Event and calls `done` before returning. Non-dialog calls
 * only append an Event, so `events` lists everything the code asked of the Ui, in order.
 */
#include "support/FakeUi.h"

#include <algorithm>

namespace morvane::test {

std::vector<FakeUi::Event> FakeUi::of(const std::string& kind) const {
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

std::optional<FakeUi::Event> FakeUi::lastAlert() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == "alert")
            return *it;
    return std::nullopt;
}

std::optional<std::string> FakeUi::next() {
    if (answers.empty())
        return std::nullopt;
    std::string a = answers.front();
    answers.pop_front();
    return a;
}

void FakeUi::alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
                   const std::vector<std::string>& others, std::function<void(int)> done) {
    Event e{"alert", title, message, {}, nullptr, ""};
    if (cancel)
        e.buttons.push_back(*cancel);
    e.buttons.insert(e.buttons.end(), others.begin(), others.end());
    // Answers are matched by title. With cancel "Cancel" and others {"OK", "More"}, the buttons
    // are [Cancel, OK, More], and the answer "More" gives index 2. An answer that names no button
    // is still used up and leaves index 0 with an empty recorded answer.
    int index = 0; // cancelled: the cancel button, or the first button when there is none
    if (auto a = next()) {
        auto it = std::find(e.buttons.begin(), e.buttons.end(), *a);
        if (it != e.buttons.end()) {
            index = int(it - e.buttons.begin());
            e.answer = *a;
        }
    }
    events.push_back(e);
    if (done)
        done(index);
}

void FakeUi::actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                         std::function<void(int)> done) {
    // The cancel title is always the first button, so index 0 means cancelled here.
    Event e{"sheet", title, "", {cancel}, nullptr, ""};
    e.buttons.insert(e.buttons.end(), others.begin(), others.end());
    int index = 0;
    if (auto a = next()) {
        auto it = std::find(e.buttons.begin(), e.buttons.end(), *a);
        if (it != e.buttons.end()) {
            index = int(it - e.buttons.begin());
            e.answer = *a;
        }
    }
    events.push_back(e);
    if (done)
        done(index);
}

void FakeUi::prompt(const std::string& title, const std::string& message, const std::string& initial,
                    std::function<void(std::optional<std::string>)> done) {
    // The queued text is passed back as typed, with no matching; an empty queue gives nullopt,
    // that is, a cancelled prompt.
    auto a = next();
    events.push_back({"prompt", title, message, {initial}, nullptr, a.value_or("")});
    if (done)
        done(a);
}

void FakeUi::pick(const std::string& title, const std::vector<std::string>& options, int,
                  std::function<void(std::optional<int>)> done) {
    // Unlike alert, an answer that matches no option is still recorded as the answer text while
    // `done` gets nullopt; the preselected index is not used.
    auto a = next();
    std::optional<int> index;
    if (a) {
        auto it = std::find(options.begin(), options.end(), *a);
        if (it != options.end())
            index = int(it - options.begin());
    }
    events.push_back({"pick", title, "", options, nullptr, a.value_or("")});
    if (done)
        done(index);
}

void FakeUi::toast(const std::string& text) {
    events.push_back({"toast", text, "", {}, nullptr, ""});
}
void FakeUi::showProgress(const std::string& text, double fraction) {
    // The fraction is kept as text in `message`; for example, 0.5 becomes "0.500000".
    events.push_back({"progress", text, std::to_string(fraction), {}, nullptr, ""});
}
void FakeUi::hideProgress() {
    events.push_back({"hideProgress", "", "", {}, nullptr, ""});
}
void FakeUi::present(std::shared_ptr<Screen> screen) {
    // A null screen is recorded with an empty title.
    events.push_back({"present", screen ? screen->screenName() : "", "", {}, screen, ""});
}
void FakeUi::dismiss() {
    events.push_back({"dismiss", "", "", {}, nullptr, ""});
}
void FakeUi::push(std::shared_ptr<Screen> screen) {
    events.push_back({"push", screen ? screen->screenName() : "", "", {}, screen, ""});
}
void FakeUi::pop() {
    events.push_back({"pop", "", "", {}, nullptr, ""});
}
void FakeUi::popToRoot() {
    events.push_back({"popToRoot", "", "", {}, nullptr, ""});
}
void FakeUi::selectTab(int index) {
    events.push_back({"tab", std::to_string(index), "", {}, nullptr, ""});
}
void FakeUi::focus(const std::string& field) {
    events.push_back({"focus", field, "", {}, nullptr, ""});
}

} // namespace morvane::test
