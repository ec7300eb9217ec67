#pragma once
#include "CliContext.h"

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {
class Screen;
}

namespace morvane::cli {

// Buttons or options as the terminal shows them: "a, b, c".
std::string joined(const std::vector<std::string>& list);

// What a page session shows, in order: dialogs and menus (answered from --answer, a
// terminal prompt, or cancelled), scripts run in the page, URLs opened outside, screens
// presented, files written, summary changes and what the shop views are told to show. Installing it puts a recording
// Ui, launcher, composer, pasteboard and headless web views into the client environment. Human output prints each event
// as it happens; JSON output collects them for the end.
class CliEvents {
public:
    CliEvents(CliContext& ctx, std::vector<std::string> answers);
    ~CliEvents();
    CliEvents(const CliEvents&) = delete;
    CliEvents& operator=(const CliEvents&) = delete;
    // Replaces the client's facilities by recording ones (the environment must be open).
    void install();

    void add(nlohmann::json event);
    // While muted, events are neither printed nor kept (a page loading before a command).
    void setMuted(bool muted) { muted_ = muted; }
    const nlohmann::json& events() const { return events_; }
    // Runs the client's loop until nothing is left to do: no queued work, no background job,
    // no request on the wire (bounded by twenty seconds).
    static void settle();

    // The answer to a dialog with these buttons: the next --answer, else a prompt at a
    // terminal, else cancelled (nothing).
    std::optional<std::string> answerFor(const std::string& question, const std::vector<std::string>& buttons);
    // A dialog's answer as the position of its button. Nothing when it is cancelled or no
    // answer is given; an answer that names no button is an error (the run fails with a
    // message naming the buttons) and counts as cancelled. `chosen` gets the button's text.
    std::optional<int> answerDialog(const std::string& title, const std::string& message,
                                    const std::vector<std::string>& buttons, std::string& chosen);
    void screen(const std::string& what, const std::shared_ptr<Screen>& screen);

private:
    CliContext& ctx_;
    std::deque<std::string> answers_;
    std::vector<uint64_t> observers_; // the shop views' notifications, shown as events
    bool muted_ = false;
    bool installed_ = false;
    nlohmann::json events_ = nlohmann::json::array();
};

} // namespace morvane::cli
