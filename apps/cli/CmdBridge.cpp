#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"

#include "bridge/HostController.h"
#include "bridge/ScanResultViewController.h"
#include "bridge/WebViewAction.h"
#include "platform/Environment.h"
#include "shell/MorvaneQRAppDelegate.h"

#include <algorithm>
#include <cctype>

namespace morvane::cli {

namespace {
struct BridgeOptions {
    std::string url;
    std::string on;
    std::string codeType = "qrcode";
    std::vector<std::string> answers;
};

// A general web page without a window: it runs the scripts handlers call back with.
class CliWebPage : public HostController {
public:
    explicit CliWebPage(CliEvents& events) : events_(events) {}
    std::string screenName() const override { return "CommonWebViewController"; }
    bool offers(Operation op) const override { return op == Operation::ExecJS; }
    void webViewToExecJS(const std::string& fn, const std::optional<std::string>& params) override {
        events_.add({{"event", "script"}, {"script", callScript(fn, params)}});
    }

private:
    CliEvents& events_;
};
} // namespace

void addBridgeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("bridge", "Run a page command URL and print everything it does");
    auto opts = std::make_shared<BridgeOptions>();
    cmd->add_option("url", opts->url, "The command URL, e.g. 'http://client[tel:10086]jscallback[done]'")->required();
    cmd->add_option("--on", opts->on, "Run it on the result page of this scanned text (default: a general web page)");
    cmd->add_option("--code-type", opts->codeType, "Code type of --on: qrcode or onedcode")
        ->check(CLI::IsMember({"qrcode", "onedcode"}));
    cmd->add_option("--answer", opts->answers, "Button chosen at the next dialog or menu (repeatable)");
    cmd->callback([&ctx, opts] {
        // A command URL that would not run is refused before anything happens: the page
        // would drop an undecodable one, and open a broken one outside as an address.
        const auto decoded = WebViewAction::decode(opts->url);
        if (!decoded) {
            ctx.fail("the URL cannot be decoded: its percent escapes are neither UTF-8 nor GB18030", kUsage);
            return;
        }
        std::string head = decoded->substr(0, 13);
        std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
        if (head == "http://client" && !WebViewAction::hasCommands(*decoded)) {
            ctx.fail("malformed command URL: no [key:content] command in \"" + opts->url + "\"", kUsage);
            return;
        }
        ctx.enterClient();
        MorvaneQRAppDelegate::registerHandlerClasses();
        CliEvents events(ctx, opts->answers);
        events.install();
        std::shared_ptr<HostController> host;
        if (!opts->on.empty()) {
            // The result page of the text, as reopened (no history row of its own); what
            // it does while loading is not part of the command's events.
            auto page = ScanResultViewController::fromCameraScan(opts->on, opts->codeType);
            page->isFromScan = false;
            events.setMuted(true);
            page->viewDidLoad();
            CliEvents::settle();
            events.setMuted(false);
            page->summaryChanged = [&events](const std::string& summary) {
                events.add({{"event", "summary"}, {"summary", summary}});
            };
            host = page;
        } else {
            host = std::make_shared<CliWebPage>(events);
        }
        WebViewAction(host.get()).doAction(opts->url);
        CliEvents::settle();
        if (ctx.json)
            ctx.printJson(events.events());
    });
}

} // namespace morvane::cli
