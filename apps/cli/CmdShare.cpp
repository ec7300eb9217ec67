/*
 * Registers "share", which drives the "share" handler as a web page would, with no window. The
 * callback loads an optional picture, enters the client, scripts the dialog answers starting with
 * the chosen target's menu button, and makes web views AuthorisationPrompt objects. It then
 * performs "act=recv" with the data and "act=send", which opens the menu. If a send screen
 * results, its first button is clicked. Failure is reported through the exit code when the share
 * does not complete.
 */
#include "CliContext.h"
#include "CliEvents.h"
#include "Commands.h"

#include "bridge/HostController.h"
#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/Text.h"
#include "platform/WeChat.h"
#include "share/HandleShare.h"

namespace morvane::cli {

namespace {
// answers holds the extra --answer values, which are asked after the target's menu button.
struct ShareOptions {
    std::string to;
    std::string body, title, url, image, redirect;
    std::vector<std::string> answers;
};

// The menu button of each target.
const std::map<std::string, std::string> kTargets = {
    {"sms", "短信分享"},
    {"mail", "邮件分享"},
    {"sina", "分享到新浪微博"},
    {"tencent", "分享到腾讯微博"},
    {"wechat-moments", "分享到微信朋友圈"},
    {"wechat-friend", "分享给微信好友"},
};

// The Tencent Weibo authorisation page without a window: its address is printed, and
// the address the browser was sent back to is read from --redirect or the terminal.
class AuthorisationPrompt : public WebView {
public:
    AuthorisationPrompt(CliEvents& events, std::string redirect) : events_(events), redirect_(std::move(redirect)) {}
    void setDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }
    // The delegate may veto the request, which then does nothing. Otherwise the address is logged
    // as an "authorise" event and the return address is taken from --redirect or asked for. With
    // no answer the flow stops. The return address is posted to the loop, so the delegate sees it
    // after loadRequest has returned rather than inside it; the task captures this, so the prompt
    // must still exist when the task runs.
    void loadRequest(const std::string& url, bool) override {
        if (delegate_ && !delegate_->shouldStartLoad(url, NavigationType::Other))
            return;
        url_ = url;
        events_.add({{"event", "authorise"}, {"url", url}});
        std::optional<std::string> back;
        if (!redirect_.empty())
            back = redirect_;
        else
            back =
                events_.answerFor("Open the address above, approve, and paste the address the browser was sent to", {});
        if (!back)
            return;
        env().loop().post([this, address = *back] {
            if (delegate_)
                delegate_->shouldStartLoad(address, NavigationType::LinkClicked);
        });
    }
    // The remaining WebView members do nothing, and currentUrl reports the last requested address.
    void loadHTMLString(const std::string&, const std::string&) override {}
    std::string evaluate(const std::string&) override { return ""; }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}
    void reload() override {}
    void stopLoading() override {}
    bool isLoading() const override { return false; }
    std::string currentUrl() const override { return url_; }
    std::string platformUserAgent() const override { return ""; }

private:
    CliEvents& events_;
    std::string redirect_;
    std::string url_;
    WebViewDelegate* delegate_ = nullptr;
};

// The handler sees only this screen name from its host.
class ShareHost : public HostController {
public:
    std::string screenName() const override { return "CommonWebViewController"; }
};

// A value of the share query: an "&" inside it is written "&amp;".
std::string value(const std::string& v) {
    // The query fields are joined with "&", so an "&" inside a value is escaped: "a&b" becomes
    // "a&amp;b".
    return text::replaceAll(v, "&", "&amp;");
}
} // namespace

void addShareCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("share", "Share a text and a picture by message, mail, microblog or WeChat");
    auto opts = std::make_shared<ShareOptions>();
    std::vector<std::string> targets;
    // The accepted --to keys come from kTargets in the map's sorted key order.
    for (const auto& [key, button] : kTargets)
        targets.push_back(key);
    cmd->add_option("--to", opts->to, "Where to share: sms, mail, sina, tencent, wechat-moments, wechat-friend")
        ->required()
        ->check(CLI::IsMember(targets));
    cmd->add_option("--body", opts->body, "The text (default: the client's invitation text)");
    cmd->add_option("--title", opts->title, "Title of a mail or a WeChat page");
    cmd->add_option("--url", opts->url, "Address of the page a WeChat message opens");
    cmd->add_option("--image", opts->image, "Picture to send (PNG or JPEG)")->check(CLI::ExistingFile);
    cmd->add_option("--redirect", opts->redirect,
                    "Tencent Weibo: the address the authorisation page sent the browser to (else asked)");
    cmd->add_option("--answer", opts->answers, "Button chosen at the next dialog (repeatable)");
    cmd->callback([&ctx, opts] {
        std::optional<std::string> picture;
        if (!opts->image.empty()) {
            // The picture is read and re-encoded as PNG before the client is entered, so a JPEG is
            // sent as PNG; an unreadable file is a usage error.
            ImageLoad loaded = imaging::readFile(opts->image);
            if (!loaded) {
                ctx.fail(opts->image + " is no picture: " + loaded.error, kUsage);
                return;
            }
            picture = imaging::encodePng(*loaded.image);
        }
        ctx.enterClient();
        // The first scripted answer is the menu button of the --to target, so the menu dialog
        // chooses it; the --answer values follow in order.
        std::vector<std::string> answers{kTargets.at(opts->to)};
        answers.insert(answers.end(), opts->answers.begin(), opts->answers.end());
        CliEvents events(ctx, answers);
        events.install();
        // The factory holds events by reference, and events lives until the callback returns.
        env().facilities().webView = [&events, opts] {
            return std::make_shared<AuthorisationPrompt>(events, opts->redirect);
        };

        auto share = std::dynamic_pointer_cast<HandleShare>(HandleAct::handlerFor("share"));
        auto host = std::make_shared<ShareHost>();
        // The data first, as a page hands it over, then the menu.
        std::string query = "act=recv";
        if (!opts->body.empty())
            query += "&body=" + value(opts->body);
        if (!opts->title.empty())
            query += "&title=" + value(opts->title);
        if (!opts->url.empty())
            query += "&url=" + value(opts->url);
        // query takes the bare string and content takes it with a leading "?"; the send step below
        // sets both the same way.
        share->query = query;
        share->content = "?" + query;
        share->performActionWithController(host.get(), true);
        // The picture is set after the recv step and before send.
        if (picture)
            share->image = picture;
        // Cleared so that any screen found below was opened by this send step.
        share->sendScreen = nullptr;
        share->query = "act=send";
        share->content = "?act=send";
        share->performActionWithController(host.get(), true);
        CliEvents::settle();

        bool done = true;
        // A send screen is done only once clicking its button 1 has closed it. Without a screen, a
        // WeChat target is done only when WeChat is installed and supports its API, and any other
        // target counts as done.
        if (auto screen = share->sendScreen) {
            screen->buttonClick(1);
            CliEvents::settle();
            done = screen->closed;
        } else if (opts->to.rfind("wechat", 0) == 0) {
            done = env().weChat().isWXAppInstalled() && env().weChat().isWXAppSupportApi();
        }
        if (ctx.json)
            ctx.printJson(events.events());
        // Only kOk is replaced, so a failure code set earlier is kept.
        if (!done && ctx.exitCode == kOk)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
