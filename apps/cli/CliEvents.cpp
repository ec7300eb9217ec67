/*
 * Records what a headless page session shows as events and answers its dialogs. install swaps the
 * environment's Ui, launcher, composer, pasteboard and web-view factory for recording versions
 * that call back into add(). It also registers two notification observers for the shop views. The
 * destructor removes those observers and puts the Linux defaults back. add prints each event as a
 * human line or keeps it for the JSON document. answerFor and answerDialog draw answers from the
 * --answer queue or a terminal prompt, and settle drives the loop until it is idle.
 */
#include "CliEvents.h"

#include "CliUi.h"

#include "bridge/CommonWebViewController.h"
#include "platform/Composer.h"
#include "platform/Environment.h"
#include "platform/Launcher.h"
#include "platform/Pasteboard.h"
#include "platform/WebView.h"
#include "platform/linux/HeadlessWebView.h"
#include "platform/linux/LinuxComposer.h"
#include "platform/linux/LinuxFacilities.h"
#include "platform/linux/LinuxLauncher.h"
#include "platform/linux/LinuxPasteboard.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <unistd.h>

namespace morvane::cli {

// Puts ", " only between items, so an empty list gives "" and a single item has no separator.
std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

namespace {

class RecordingLauncher : public Launcher {
public:
    explicit RecordingLauncher(CliEvents& events) : events_(events), real_("xdg-open", [](const std::string&) {}) {}
    bool openURL(const std::string& url) override {
        // The event is recorded before the real xdg-open launcher is asked, so it is kept even
        // when opening fails.
        events_.add({{"event", "open"}, {"url", url}});
        return real_.openURL(url);
    }
    // Asking whether a URL can be opened is not an event; it goes straight to the real launcher.
    bool canOpenURL(const std::string& url) override { return real_.canOpenURL(url); }

private:
    CliEvents& events_;
    LinuxLauncher real_;
};

class RecordingPasteboard : public LinuxPasteboard {
public:
    RecordingPasteboard(CliEvents& events, std::filesystem::path file)
        : LinuxPasteboard(file), events_(events), file_(std::move(file)) {}
    void setString(const std::string& text) override {
        // The base pasteboard writes the text first; the event then names the file it went to.
        LinuxPasteboard::setString(text);
        events_.add({{"event", "pasteboard"}, {"text", text}, {"path", file_.string()}});
    }

private:
    CliEvents& events_;
    std::filesystem::path file_;
};
} // namespace

// The answers are copied into a deque so answerFor can take them from the front in the order
// given.
CliEvents::CliEvents(CliContext& ctx, std::vector<std::string> answers)
    : ctx_(ctx), answers_(answers.begin(), answers.end()) {}

// The recording facilities point back at this object: they leave with it, so nothing that
// runs later (the environment's own teardown included) reaches a destroyed recorder.
CliEvents::~CliEvents() {
    // Nothing was replaced if install never ran, and without a current environment there is
    // nothing to restore.
    if (!installed_ || !Environment::hasCurrent())
        return;
    Environment& e = env();
    for (auto token : observers_)
        e.notifications().removeObserver(token);
    // A fresh set of Linux defaults is built, and only the five facilities that install replaced
    // are copied back.
    const Facilities defaults = linuxFacilities(e.paths(), e.loop());
    e.facilities().ui = defaults.ui;
    e.facilities().launcher = defaults.launcher;
    e.facilities().composer = defaults.composer;
    e.facilities().pasteboard = defaults.pasteboard;
    e.facilities().webView = defaults.webView;
}

void CliEvents::install() {
    // Set first, so the destructor restores the defaults once any replacement may have happened.
    installed_ = true;
    Environment& e = env();
    e.facilities().ui = CliUi::recording(*this);
    e.facilities().launcher = std::make_shared<RecordingLauncher>(*this);
    // Composed files go to documents/outbox, and each written file is reported as a "file" event
    // with its path.
    auto composer = std::make_shared<LinuxComposer>(e.paths().documents / "outbox", &e.loop());
    composer->written = [this](const std::filesystem::path& p) { add({{"event", "file"}, {"path", p.string()}}); };
    e.facilities().composer = composer;
    e.facilities().pasteboard = std::make_shared<RecordingPasteboard>(*this, e.paths().home / "pasteboard.txt");
    // The shop views load what the payment steps tell them: shown as "shop" events.
    observers_.push_back(e.notifications().addObserver("pAlipayStatus", [this](const nlohmann::json& info) {
        // value() turns missing keys into empty strings, so a notification without method or
        // shop_href still makes an event.
        add({{"event", "shop"}, {"method", info.value("method", "")}, {"url", info.value("shop_href", "")}});
    }));
    observers_.push_back(e.notifications().addObserver("pShopGoBack", [this](const nlohmann::json&) {
        add({{"event", "shop"}, {"method", "back"}, {"url", ""}});
    }));
    // A factory, not a view: each web view created from now on is a fresh headless one wired to
    // this recorder.
    env().facilities().webView = [this] {
        auto view = std::make_shared<HeadlessWebView>();
        // A script run before the view holds a page (the result page's own set-up) changes
        // nothing anyone sees: only scripts run in a page are told.
        std::weak_ptr<HeadlessWebView> weak = view;
        // The view is held weakly because it owns this callback; a strong capture would keep the
        // view alive through itself.
        view->scriptEvaluated = [this, weak](const std::string& script) {
            auto shown = weak.lock();
            if (shown && !shown->currentUrl().empty())
                add({{"event", "script"}, {"script", script}});
        };
        return view;
    };
}

void CliEvents::add(nlohmann::json event) {
    // Muted events are dropped entirely: neither printed nor added to the list.
    if (muted_)
        return;
    if (!ctx_.json) {
        // Every event must carry a string "event" key. Dialogs and menus also need title, message,
        // buttons and answer.
        const std::string kind = event["event"];
        std::string line = kind;
        // Dialogs and menus get a fixed layout, e.g. dialog "T" "M" [Cancel, OK] -> OK, with "(no
        // answer)" when closed.
        if (kind == "dialog" || kind == "menu") {
            line += " \"" + event["title"].get<std::string>() + "\"";
            if (!event["message"].get<std::string>().empty())
                line += " \"" + event["message"].get<std::string>() + "\"";
            line += " [" + joined(event["buttons"].get<std::vector<std::string>>()) + "] -> ";
            std::string answer = event["answer"];
            line += answer.empty() ? "(no answer)" : answer;
        } else {
            // Other kinds print their values in the object's key order, which is alphabetical for
            // nlohmann::json. For example, {"event":"push","screen":"S","url":"u"} prints "push S
            // u", and a non-string value is printed as JSON.
            for (auto it = event.begin(); it != event.end(); ++it)
                if (it.key() != "event")
                    line += " " + (it->is_string() ? it->get<std::string>() : it->dump());
        }
        ctx_.out(line);
    }
    // Kept in both output modes, so events() holds every unmuted event in order.
    events_.push_back(std::move(event));
}

std::optional<std::string> CliEvents::answerFor(const std::string& question, const std::vector<std::string>& buttons) {
    if (muted_)
        return std::nullopt; // the answers belong to the command's own dialogs
    // --answer values are used first, one per question, and are not checked against the buttons
    // here; answerDialog does that.
    if (!answers_.empty()) {
        std::string a = answers_.front();
        answers_.pop_front();
        return a;
    }
    // Only a person at a terminal is asked. JSON output or redirected input or output cancels
    // instead of blocking on the read.
    if (ctx_.json || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        return std::nullopt;
    std::cout << question << "\n  choose [" << joined(buttons) << "] (empty cancels): " << std::flush;
    std::string line;
    // End of input and an empty line both cancel.
    if (!std::getline(std::cin, line) || line.empty())
        return std::nullopt;
    return line;
}

std::optional<int> CliEvents::answerDialog(const std::string& title, const std::string& message,
                                           const std::vector<std::string>& buttons, std::string& chosen) {
    chosen.clear();
    // The prompt shows the title, followed by the message in quotes when there is one.
    const auto answer = answerFor(title + (message.empty() ? "" : " \"" + message + "\""), buttons);
    if (!answer)
        return std::nullopt;
    const auto it = std::find(buttons.begin(), buttons.end(), *answer);
    // A wrong answer fails the run with exit status 1 but still returns nothing, so the dialog
    // closes as cancelled.
    if (it == buttons.end()) {
        ctx_.fail("the answer \"" + *answer + "\" names no button of " + title + " [" + joined(buttons) + "]");
        return std::nullopt;
    }
    chosen = *it;
    // The index counts from the first button as given: buttons [Cancel, OK] and the answer OK give
    // 1, with chosen set to "OK".
    return int(it - buttons.begin());
}

void CliEvents::screen(const std::string& what, const std::shared_ptr<Screen>& screen) {
    // A null screen still gives an event, with an empty screen name.
    nlohmann::json event = {{"event", what}, {"screen", screen ? screen->screenName() : ""}};
    // Web pages add their URL and, when set, their title label; other screens only name
    // themselves.
    if (auto page = std::dynamic_pointer_cast<CommonWebViewController>(screen)) {
        std::string address = page->url;
        if (!page->titleLabel.empty())
            event["title"] = page->titleLabel;
        event["url"] = address;
    }
    add(std::move(event));
}

void CliEvents::settle() {
    Environment& e = env();
    using namespace std::chrono;
    // Idle: nothing queued on the loop and no page or report request still on the wire.
    // The bound is longer than a request's own timeout, so a slow or failing load always
    // reaches its page (title, "网络挂了") before the command reports.
    const auto deadline = steady_clock::now() + seconds(20);
    // Idle needs both an empty loop queue and no HTTP request in flight.
    auto idle = [&e] { return e.loop().pending() == 0 && e.http().inFlight() == 0; };
    while (steady_clock::now() < deadline) {
        // Each pass gives runUntil only the time left before the shared deadline, so the loop
        // waits never add up past it.
        e.loop().runUntil(idle, duration_cast<milliseconds>(deadline - steady_clock::now()).count());
        // After the pool drains, idle is checked again. If the jobs left work behind, the loop
        // runs another pass.
        e.pool().waitIdle();
        if (idle())
            break;
    }
}

} // namespace morvane::cli
