#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A screen controller as the navigation model sees it. Controllers hold state and
// actions; the front end draws them.
class Screen {
public:
    virtual ~Screen() = default;
    virtual std::string screenName() const = 0;
};

// The interactive facilities a front end supplies: dialogs, pickers, progress and the
// navigation model. Answers always arrive through the callbacks (possibly later, on
// the run loop). Button indexes follow the phone convention: the cancel button, when
// there is one, is index 0, and the other buttons follow in order.
class Ui {
public:
    virtual ~Ui() = default;

    virtual void alert(const std::string& title, const std::string& message, const std::optional<std::string>& cancel,
                       const std::vector<std::string>& others, std::function<void(int index)> done) = 0;
    // An action sheet: index 0 is the cancel button, then the others in order.
    virtual void actionSheet(const std::string& title, const std::string& cancel,
                             const std::vector<std::string>& others, std::function<void(int index)> done) = 0;
    // A text prompt; nothing when cancelled.
    virtual void prompt(const std::string& title, const std::string& message, const std::string& initial,
                        std::function<void(std::optional<std::string>)> done) = 0;
    // A picker over options; nothing when cancelled.
    virtual void pick(const std::string& title, const std::vector<std::string>& options, int selected,
                      std::function<void(std::optional<int>)> done) = 0;
    // A short notice that goes away by itself.
    virtual void toast(const std::string& text) = 0;
    // Progress: fraction in 0..1, or a negative value for "busy".
    virtual void showProgress(const std::string& text, double fraction) = 0;
    virtual void hideProgress() = 0;

    // Navigation.
    virtual void present(std::shared_ptr<Screen> screen) = 0;
    virtual void dismiss() = 0;
    virtual void push(std::shared_ptr<Screen> screen) = 0;
    virtual void pop() = 0;
    // Pops every screen above the root of the current navigation stack.
    virtual void popToRoot() = 0;
    virtual void selectTab(int index) = 0;
    // Moves the keyboard focus to a named field of the top screen.
    virtual void focus(const std::string& field) = 0;

    // A convenience: an alert with the single button "确定".
    void notice(const std::string& title, const std::string& message) {
        alert(title, message, std::nullopt, {"确定"}, [](int) {});
    }
};

// The Ui of a client without a front end: every dialog is cancelled at once (index 0
// or nothing) and navigation is ignored.
class NullUi : public Ui {
public:
    void alert(const std::string&, const std::string&, const std::optional<std::string>&,
               const std::vector<std::string>&, std::function<void(int)> done) override {
        if (done)
            done(0);
    }
    void actionSheet(const std::string&, const std::string&, const std::vector<std::string>&,
                     std::function<void(int)> done) override {
        if (done)
            done(0);
    }
    void prompt(const std::string&, const std::string&, const std::string&,
                std::function<void(std::optional<std::string>)> done) override {
        if (done)
            done(std::nullopt);
    }
    void pick(const std::string&, const std::vector<std::string>&, int,
              std::function<void(std::optional<int>)> done) override {
        if (done)
            done(std::nullopt);
    }
    void toast(const std::string&) override {}
    void showProgress(const std::string&, double) override {}
    void hideProgress() override {}
    void present(std::shared_ptr<Screen>) override {}
    void dismiss() override {}
    void push(std::shared_ptr<Screen>) override {}
    void pop() override {}
    void popToRoot() override {}
    void selectTab(int) override {}
    void focus(const std::string&) override {}
};

} // namespace morvane
