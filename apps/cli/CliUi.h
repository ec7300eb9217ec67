#pragma once
// The command line's one Ui.
#include "platform/Ui.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane::cli {

class CliEvents;

// What the client's screens show, without a window: every dialog, menu and pick is
// answered by the command's rule, and what was shown is kept — each alert (title and
// message), the last dialog with its answer, the tab selected — and, for a page session,
// told to its events as it happens (dialogs, menus, prompts, picks, notices, screens).
class CliUi : public Ui {
public:
    // The button chosen for a dialog ("dialog", "menu" or "pick") with these buttons, the
    // cancel button first when there is one: its index, and its text in `chosen`; nothing
    // when the dialog is closed without a choice.
    using Answerer =
        std::function<std::optional<int>(const std::string& kind, const std::string& title, const std::string& message,
                                         const std::vector<std::string>& buttons, std::string& chosen)>;

    // Dialogs answered with the button `button` where they have one, else closed.
    static std::shared_ptr<CliUi> answering(const std::string& button = {});
    // A page session's Ui: dialogs answered and everything shown told through `events`.
    static std::shared_ptr<CliUi> recording(CliEvents& events);

    explicit CliUi(Answerer answerer) : answerer_(std::move(answerer)) {}

    struct Alert {
        std::string title, message;
    };
    std::vector<Alert> alerts;
    // The alerts' messages, in order.
    std::vector<std::string> messages;
    // The last alert: title, message, buttons and the answer ("" when closed).
    nlohmann::json dialog;
    std::optional<int> tab;
    // The button an alert or menu closed without a choice counts as (the cancel button).
    int closedIndex = 0;
    // Told each thing shown, as an event ({"event": kind, ...}).
    std::function<void(nlohmann::json)> onEvent;
    // Answers text prompts; without it every prompt is cancelled.
    std::function<std::optional<std::string>(const std::string& title, const std::string& message)> promptAnswer;
    // Told each screen presented or pushed.
    std::function<void(const std::string& what, const std::shared_ptr<Screen>&)> onScreen;

    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int)> done) override;
    void actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                     std::function<void(int)> done) override;
    void prompt(const std::string& title, const std::string& message, const std::string& initial,
                std::function<void(std::optional<std::string>)> done) override;
    void pick(const std::string& title, const std::vector<std::string>& options, int selected,
              std::function<void(std::optional<int>)> done) override;
    void toast(const std::string& text) override { tell({{"event", "toast"}, {"text", text}}); }
    void showProgress(const std::string&, double) override {}
    void hideProgress() override {}
    void present(std::shared_ptr<Screen> screen) override { shown("present", screen); }
    void dismiss() override { tell({{"event", "dismiss"}}); }
    void push(std::shared_ptr<Screen> screen) override { shown("push", screen); }
    void pop() override { tell({{"event", "pop"}}); }
    void popToRoot() override { tell({{"event", "popToRoot"}}); }
    void selectTab(int index) override;
    void focus(const std::string&) override {}

private:
    int choose(const std::string& kind, const std::string& title, const std::string& message,
               const std::vector<std::string>& buttons);
    void tell(nlohmann::json event);
    void shown(const std::string& what, const std::shared_ptr<Screen>& screen);
    Answerer answerer_;
};

} // namespace morvane::cli
