#pragma once
#include "platform/Ui.h"
#include "shell/ShellChannel.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The Ui of the browser shell. Dialogs, sheets, prompts and pickers stay open (and are
// part of the state a browser that connects is sent) until the browser answers them;
// toasts and progress are events; navigation is kept as the stack of shown screens,
// each with a number the browser keys its view by. Runs on the run loop only.
class WebUi : public Ui {
public:
    explicit WebUi(ShellChannel& channel) : channel_(channel) {}

    struct Shown {
        int id = 0;
        std::shared_ptr<Screen> screen;
        bool pushed = false; // pushed onto the screen below (else presented)
    };

    void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
               const std::vector<std::string>& others, std::function<void(int index)> done) override;
    void actionSheet(const std::string& title, const std::string& cancel, const std::vector<std::string>& others,
                     std::function<void(int index)> done) override;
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

    // The browser's answer to dialog `id`: a button index, a text, or nothing (cancelled).
    // False when no such dialog is open.
    bool answer(int id, const nlohmann::json& value);

    const std::vector<Shown>& stack() const { return stack_; }
    std::shared_ptr<Screen> top() const { return stack_.empty() ? nullptr : stack_.back().screen; }
    int tab() const { return tab_; }
    // The open dialogs and the progress, as the state sent to the browser holds them.
    nlohmann::json dialogs() const;
    nlohmann::json progress() const { return progress_; }

    // Told of every screen shown (before it is drawn) and of every change.
    std::function<void(const std::shared_ptr<Screen>&)> willShow;
    std::function<void(int index)> tabSelected;
    std::function<void()> changed;

private:
    int open(nlohmann::json dialog, std::function<void(const nlohmann::json&)> answer);
    void show(std::shared_ptr<Screen> screen, bool pushed);
    void notify();

    ShellChannel& channel_;
    std::vector<Shown> stack_;
    struct Open {
        nlohmann::json dialog;
        std::function<void(const nlohmann::json&)> answer;
    };
    std::map<int, Open> open_;
    nlohmann::json progress_;
    int nextId_ = 1;
    int tab_ = -1;
};

} // namespace morvane
