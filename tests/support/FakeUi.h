#pragma once
#include "platform/Ui.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::test {

// A scripted Ui: records every dialog and navigation step, and answers dialogs from a
// queue of button titles (or prompt texts); with an empty queue a dialog is cancelled.
class FakeUi : public Ui {
public:
    struct Event {
        std::string kind; // "alert", "sheet", "prompt", "pick", "toast", "progress", "hideProgress",
                          // "present", "dismiss", "push", "pop", "tab", "focus"
        std::string title;
        std::string message;
        std::vector<std::string> buttons; // cancel first (when there is one), then the others
        std::shared_ptr<Screen> screen;
        std::string answer; // the button chosen / text entered, "" when cancelled
    };

    std::vector<Event> events;
    std::deque<std::string> answers;

    void answer(const std::string& a) { answers.push_back(a); }
    // Events of one kind, in order.
    std::vector<Event> of(const std::string& kind) const;
    std::optional<Event> lastAlert() const;

    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int)> done) override;
    void actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                     std::function<void(int)> done) override;
    void prompt(const std::string& title, const std::string& message, const std::string& initial,
                std::function<void(std::optional<std::string>)> done) override;
    void pick(const std::string& title, const std::vector<std::string>& options, int selected,
              std::function<void(std::optional<int>)> done) override;
    void toast(const std::string& text) override;
    void showProgress(const std::string& text, double fraction) override;
    void hideProgress() override;
    void present(std::shared_ptr<Screen> screen) override;
    void dismiss() override;
    void push(std::shared_ptr<Screen> screen) override;
    void pop() override;
    void popToRoot() override;
    void selectTab(int index) override;
    void focus(const std::string& field) override;

private:
    std::optional<std::string> next();
};

} // namespace morvane::test
