// morvaneqr shell [--port N] [--no-browser]: the client in a browser, served on 127.0.0.1
// until interrupted; one shell per user and home.
#include "CliContext.h"
#include "Commands.h"
#include "ShellRun.h"

#include "platform/Environment.h"
#include "platform/Notifier.h"
#include "platform/WebView.h"
#include "platform/linux/LinuxLauncher.h"
#include "services/DeviceToken.h"
#include "shell/ShellPush.h"
#include "shell/ShellRendezvous.h"
#include "shell/ShellServer.h"
#include "shell/ShellSession.h"

#include <chrono>
#include <csignal>
#include <future>
#include <iostream>
#include <pthread.h>
#include <thread>

namespace morvane::cli {

namespace {

// A notice on standard error that does not change the exit status.
void warn(const std::string& message) {
    std::cerr << "morvaneqr: " << escapedForTerminal(message) << "\n";
}

void openInBrowser(const std::string& address) {
    LinuxLauncher("xdg-open", [](const std::string&) {}).openURL(address);
}

// Hands the request to the shell already running for this home; false when none answers.
bool useRunningShell(CliContext& ctx, const ShellOptions& o) {
    const nlohmann::json request = o.openUrl ? nlohmann::json{{"open", *o.openUrl}} : nlohmann::json{{"show", true}};
    const auto reply = ShellRendezvous::ask(env().paths().home, request);
    if (!reply)
        return false;
    if (reply->contains("error")) {
        ctx.fail("the running shell did not answer: " + reply->value("error", ""));
        return true;
    }
    const std::string address = reply->value("address", "");
    const bool taken = reply->value("taken", false);
    if (ctx.json)
        ctx.printJsonLine(o.openUrl ? nlohmann::json{{"runningShell", true}, {"taken", taken}}
                                    : nlohmann::json{{"runningShell", true}, {"address", address}});
    else if (o.openUrl)
        ctx.out(taken ? "handed to the running shell" : "the running shell did not take the address");
    else
        ctx.out("shell: " + address + " (already running for this home)");
    if (o.openUrl && !taken)
        ctx.fail("the address was not taken: " + *o.openUrl);
    if (!o.openUrl && !o.noBrowser && !address.empty())
        openInBrowser(address);
    return true;
}

// The address the shell was started with, taken once the launch has reached the camera
// (the home state), so that the launch's own screens do not cover its result page; after
// 30 s it is taken wherever the launch stands.
void takeWhenHome(const std::shared_ptr<ShellSession>& session, const std::string& url, int tries) {
    const nlohmann::json state = session->state();
    const nlohmann::json& screens = state["screens"];
    const bool home = !state.value("loading", false) && !state.value("installing", false) && !screens.empty() &&
                      screens.back().value("kind", "") == "camera";
    if (!home && tries < 300) {
        std::weak_ptr<ShellSession> weak = session;
        env().loop().postDelayed(100, [weak, url, tries] {
            if (auto s = weak.lock())
                takeWhenHome(s, url, tries + 1);
        });
        return;
    }
    if (!session->app().handleOpenURL(url))
        warn("the address was not taken: " + url);
}

} // namespace

void runShell(CliContext& ctx, const ShellOptions& o) {
    // SIGINT and SIGTERM end the shell: they are taken by one thread that stops the loop,
    // and blocked everywhere else (the server's threads inherit the mask).
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ctx.openEnvironment();
    if (useRunningShell(ctx, o))
        return;
    ctx.entered = true;
    Environment& e = env();
    ShellChannel channel;
    ShellServer server(e.loop(), channel, e.paths().resources / "shell", e.paths().documents);
    auto session = ShellSession::create(channel, [&server](const std::string& url) { return server.frameUrl(url); });
    server.onInput = [session](const nlohmann::json& in) { return session->input(in); };
    server.onFrame = [session](const CameraFrame& frame) { return session->frame(frame); };
    server.onPicture = [session](const std::string& bytes, const std::string&) { return session->picture(bytes); };
    server.onSound = [session](const std::string& pcm) { return session->sound(pcm); };
    server.recording = [session] { return session->playing(); };
    server.onConnect = [session] { session->connected(); };
    server.pageCopy = [session](const std::string& url) { return session->pageCopy(url); };
    // The service's own pages show in the page frame; other sites open outside.
    server.setProxy(ShellPageProxy(ShellPageProxy::serviceOrigins(e.settings())));
    if (const std::string agent = WebView::applicationUserAgent(); !agent.empty())
        server.userAgent = agent;
    std::string error;
    if (!server.start(o.port, error)) {
        ctx.fail(error);
        return;
    }
    session->install();
    session->launch();
    // Pushes arrive while the shell runs: each is kept, alerted in the page and shown on
    // the desktop.
    ShellPush push([session](const std::string& text) {
        if (auto& root = session->app().rootViewController)
            root->newMessageAlert(text);
        env().notifier().notify(DeviceToken::kNoticeTitle, text);
    });
    push.start();

    const std::string address = server.address();
    // The user's other commands (open-url, another shell) reach this one through the
    // rendezvous: each request is answered on the run loop.
    std::weak_ptr<ShellSession> weakSession = session;
    ShellRendezvous rendezvous;
    const bool reachable = rendezvous.listen(
        e.paths().home,
        [&e, weakSession, address](const nlohmann::json& request) {
            auto reply = std::make_shared<std::promise<nlohmann::json>>();
            auto answer = reply->get_future();
            e.loop().post([weakSession, address, request, reply] {
                nlohmann::json out = {{"address", address}};
                auto s = weakSession.lock();
                if (s && request.contains("open") && request["open"].is_string())
                    out["taken"] = s->app().handleOpenURL(request["open"].get<std::string>());
                reply->set_value(out);
            });
            if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                return nlohmann::json{{"error", "the shell is busy"}};
            return answer.get();
        },
        error);
    if (!reachable)
        warn("addresses handed over will not reach this shell: " + error);
    if (o.openUrl)
        takeWhenHome(session, *o.openUrl, 0);
    if (ctx.json)
        ctx.printJsonLine({{"address", address}, {"port", server.port()}});
    else {
        ctx.out("shell: " + address);
        ctx.out("(the token in the address admits this browser; press Ctrl-C to stop)");
    }
    std::cout << std::flush;
    if (!o.noBrowser)
        openInBrowser(address);

    std::thread signals([&stopSignals, &e] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        e.loop().post([&e] { e.loop().stop(); });
    });
    e.loop().run();
    rendezvous.stop();
    push.stop();
    server.stop();
    // The signal thread waits for a signal the loop no longer needs: send it one.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
}

void addShellCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand(
        "shell",
        "Run the client in a web browser: a server on 127.0.0.1 whose printed address carries this run's token");
    auto o = std::make_shared<ShellOptions>();
    cmd->add_option("--port", o->port, "Port to listen on (default 0: any free port)")->check(CLI::Range(0, 65535));
    cmd->add_flag("--no-browser", o->noBrowser, "Print the address without opening a browser");
    cmd->callback([&ctx, o] { runShell(ctx, *o); });
}

} // namespace morvane::cli
