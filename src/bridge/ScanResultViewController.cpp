/*
 * Shows the page for one scan result. The scanned text is interpreted into an HTML page and a
 * summary, and a fresh scan also inserts a history record. The page loads in a shop view for
 * shopping results and in an EMWebView for all others. The factory functions set the origin flags
 * that decide the history write, the date filled into "$time$" and how back leaves the screen. The
 * screen serves as HostController for the bridge handlers. Every summary change goes through
 * saveSummary into result_, scanData and the history database.
 */
#include "bridge/ScanResultViewController.h"

#include "bridge/HandleAct.h"
#include "bridge/Url.h"
#include "platform/Environment.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "services/Statistics.h"
#include "store/CacheExtension.h"
#include "store/HistoryDB.h"

#include <ctime>
#include <mutex>

namespace morvane {

// Forwards the scan report's position to its page while the page exists.
class ResultLocationSink : public StatisticsDelegate {
public:
    // The page's constructor creates this sink with the page itself and keeps it in locationSink_;
    // each report goes straight to the page's locationLongitude.
    explicit ResultLocationSink(ScanResultViewController* page) : page_(page) {}
    void locationLongitude(const std::string& longitude, const std::string& latitude) override {
        page_->locationLongitude(longitude, latitude);
    }

private:
    ScanResultViewController* page_;
};

namespace {
// Process-wide hooks set by other layers. The mutex guards only setting and copying them, and
// readers copy a function out before calling it.
struct Hooks {
    std::mutex mutex;
    std::function<std::unique_ptr<ResultShopView>(ScanResultViewController&)> shopView;
    std::function<void(ScanResultViewController&)> cardOpener;
};
Hooks& hooks() {
    // A function-local static, built on first use.
    static Hooks h;
    return h;
}

// Without the shop layer the shopping page runs in a plain embedded web view.
class PlainShopView : public ResultShopView {
public:
    // The host becomes the view's delegate, so the page's loads reach the screen's
    // webViewDidFinishLoad and its other events.
    explicit PlainShopView(HostController* host) { view_.setaDelegate(host); }
    void load(const std::string& url) override { view_.loadRequest(url, true); }
    std::string evaluate(const std::string& script) override { return view_.evaluate(script); }

private:
    EMWebView view_;
};

// The local date as "YYYY-MM-DD": 10 characters plus the terminator fit the 16-byte buffer.
std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}
} // namespace

ScanResultViewController::ScanResultViewController() : locationSink_(std::make_shared<ResultLocationSink>(this)) {
    auto& center = env().notifications();
    Ref self = ref();
    // The observers capture a Ref rather than this, so a notification that arrives after the page
    // is gone does nothing.
    leaveToken_ = center.addObserver("结果页面也退出", [self](const nlohmann::json&) {
        if (auto* page = self.get())
            page->backToo();
    });
    titleToken_ = center.addObserver("kUpdateHttpTitle", [self](const nlohmann::json& info) {
        // The Ref was taken from this page, so the cast back to ScanResultViewController holds.
        auto* page = static_cast<ScanResultViewController*>(self.get());
        if (page && info.contains("title") && info["title"].is_string())
            page->updateTitle(info["title"].get<std::string>());
    });
}

ScanResultViewController::~ScanResultViewController() {
    // When no environment is current, all cleanup is skipped and env() is never reached.
    if (!Environment::hasCurrent())
        return;
    env().notifications().removeObserver(leaveToken_);
    env().notifications().removeObserver(titleToken_);
    if (backTimer_)
        env().loop().cancel(backTimer_);
}

std::shared_ptr<ScanResultViewController> ScanResultViewController::fromCameraScan(const std::string& text,
                                                                                   const std::string& type) {
    auto page = std::make_shared<ScanResultViewController>();
    page->scanResult = text;
    page->codeType = type;
    return page;
}

// Typed digits are read as a one-dimensional code and flagged as not automatic for the scan
// report.
std::shared_ptr<ScanResultViewController> ScanResultViewController::fromManualEntry(const std::string& digits) {
    auto page = fromCameraScan(digits, "onedcode");
    page->isNoAuto = true;
    return page;
}

std::shared_ptr<ScanResultViewController> ScanResultViewController::fromStillImage(const std::string& text,
                                                                                   const std::string& type) {
    return fromCameraScan(text, type);
}

// A history entry writes no new record, fills "$time$" with its stored date and falls back to
// "qrcode" without a code type. Because it sits on a navigation stack, back pops it instead of
// dismissing it.
std::shared_ptr<ScanResultViewController> ScanResultViewController::fromHistory(const ScanData& entry) {
    auto page = fromCameraScan(entry.scanCode.value_or(""), entry.codeType.value_or("qrcode"));
    page->isFromScan = false;
    page->scanDate = entry.scanDate;
    page->onNavigationStack = true;
    return page;
}

// Opened from an address rather than a scan, so it writes no history record and starts no scan
// report.
std::shared_ptr<ScanResultViewController> ScanResultViewController::fromTavo(const std::string& url) {
    auto page = fromCameraScan(url, "qrcode");
    page->isFromScan = false;
    return page;
}

void ScanResultViewController::setShopViewFactory(
    std::function<std::unique_ptr<ResultShopView>(ScanResultViewController&)> factory) {
    std::lock_guard lock(hooks().mutex);
    hooks().shopView = std::move(factory);
}

void ScanResultViewController::setCardOpener(std::function<void(ScanResultViewController&)> opener) {
    std::lock_guard lock(hooks().mutex);
    hooks().cardOpener = std::move(opener);
}

// The file URL of the cached page resources that replace "$wap$" in the page.
std::string ScanResultViewController::resourceRoot() {
    // The folder is escaped so that a home whose path holds spaces or other non-URL
    // characters still gives a well-formed address.
    const auto folder = env().paths().documents / ("wap" + CacheExtension::main());
    return "file://" + url::escape(folder.string()) + "/wap_res";
}

// Order matters here: loadWebView reads the result_ and htmlPath that startHandleResult sets.
void ScanResultViewController::viewDidLoad() {
    startHandleResult();
    loadWebView();
}

void ScanResultViewController::startHandleResult() {
    // result_ is set only here. Every caller of saveSummary checks it first, because saveSummary
    // itself does not.
    result_ = ScanResult::interpret(scanResult, codeType);
    std::string page = text::replaceAll(result_->htmlContent.value_or(""), "$wap$", resourceRoot());

    // Reset first, so nothing from an earlier interpretation survives.
    scanData = ScanData{};
    scanData.scanType_ch = result_->type_ch;
    scanData.scanType = result_->type_en;
    scanData.summary = result_->summary;
    scanData.scanCode = scanResult;
    scanData.codeType = codeType;

    // Only fresh scans insert a record and start a scan report. A failed insert leaves m_id unset
    // and keeps the database's error in historyWriteError.
    if (isFromScan) {
        scanData.m_id = HistoryDB::insertWithHistoryData(scanData);
        historyWriteError = scanData.m_id ? "" : HistoryDB::lastWriteError();
        statistics_ = std::make_unique<Statistics>();
        statistics_->isNoAuto = isNoAuto;
        // Both go into the report's query, so they are encoded as query values: a scanned
        // "&" or "=" must not add or change report fields.
        statistics_->codeType = text::encodeURL(result_->type_ch.value_or(""));
        statistics_->content = text::encodeURL(scanResult);
        // The report lives in statistics_, and the location it finds comes back through
        // locationSink_ into result_.
        statistics_->type = Statistics::PerScan;
        statistics_->delegate = locationSink_;
        statistics_->setOpenLocation(true);
        // A fresh scan gets today's date and a history entry its stored date; any other page keeps
        // "$time$" as it is.
        page = text::replaceAll(page, "$time$", today());
    } else if (scanDate) {
        page = text::replaceAll(page, "$time$", *scanDate);
    }
    htmlPath = page;
}

void ScanResultViewController::loadWebView() {
    loadedUrl = htmlPath;
    if (!url::isWellFormed(loadedUrl)) {
        loadedUrl = text::replaceAll(loadedUrl, " ", "");
        if (!url::isWellFormed(loadedUrl))
            loadedUrl.clear(); // nothing loads; the screen stays with an empty page
    }
    const std::string kind = result_ ? result_->type_en.value_or("") : "";
    // Shopping results use the shop view, so webView_ stays empty and the toolbar and button
    // settings below are skipped.
    if (kind == "shopping") {
        std::function<std::unique_ptr<ResultShopView>(ScanResultViewController&)> factory;
        {
            std::lock_guard lock(hooks().mutex);
            factory = hooks().shopView;
        }
        // A factory that is unset or returns nothing falls back to the plain web view.
        shopView_ = factory ? factory(*this) : nullptr;
        if (!shopView_)
            shopView_ = std::make_unique<PlainShopView>(this);
        if (!loadedUrl.empty())
            shopView_->load(loadedUrl);
        return;
    }
    webView_ = std::make_unique<EMWebView>();
    webView_->setaDelegate(this);
    webView_->evaluate("document.documentElement.style.webkitUserSelect='none';");
    webView_->removeSlideImageView();
    // File pages hide the toolbar, and webViewShouldStartLoad updates this on each navigation.
    webView_->setToolbarHidden(url::isFileURL(loadedUrl));
    rightButton.title = kind == "namecard" ? "生成" : "收藏";
    if (kind == "dovi")
        navTitleLabel = "Dovi详情";
    if (!loadedUrl.empty())
        webView_->loadRequest(loadedUrl, true);
}

// All six operations are offered, so handlers never skip a call on this screen.
bool ScanResultViewController::offers(Operation op) const {
    return op == Operation::ExecJS || op == Operation::Back || op == Operation::BackToo || op == Operation::Update ||
           op == Operation::My || op == Operation::ShouldStartLoad;
}

void ScanResultViewController::webViewToExecJS(const std::string& functionName,
                                               const std::optional<std::string>& params) {
    const std::string script = callScript(functionName, params);
    // The shop view is used when both views exist; with neither view, the call is dropped.
    if (shopView_)
        shopView_->evaluate(script);
    else if (webView_)
        webView_->evaluate(script);
}

void ScanResultViewController::webViewToBack(const std::string& functionName,
                                             const std::optional<std::string>& params) {
    // Only stored here: the next back_Button evaluates the function name once instead of leaving.
    js_back_functionname = functionName;
    js_back_parametersname = params.value_or("");
}

// Calls within 200 ms of each other restart the timer, so only one back_Button runs.
void ScanResultViewController::backToo() {
    if (backTimer_)
        env().loop().cancel(backTimer_);
    Ref self = ref();
    backTimer_ = env().loop().postDelayed(200, [self] {
        if (auto* page = static_cast<ScanResultViewController*>(self.get())) {
            // The timer is cleared before back_Button, so the destructor does not cancel a timer
            // that has already fired.
            page->backTimer_ = 0;
            page->back_Button();
        }
    });
}

// Each comma-separated "name=value" replaces every occurrence of name in the summary. For example,
// "$a$=1,$b$=2=x" turns "$a$ $b$" into "1 2". Pieces without "=" are skipped.
void ScanResultViewController::webViewToUpdate(const std::string& content) {
    if (!result_)
        return;
    std::string summary = result_->summary;
    size_t start = 0;
    // Using <= lets a trailing comma yield one empty last piece, which is then skipped.
    while (start <= content.size()) {
        size_t comma = content.find(',', start);
        std::string piece = content.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // "name=value": the value is the text between the first and the second "=".
        if (auto eq = piece.find('='); eq != std::string::npos) {
            std::string name = piece.substr(0, eq);
            std::string value = piece.substr(eq + 1);
            value = value.substr(0, value.find('='));
            summary = text::replaceAll(summary, name, value);
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    saveSummary(summary);
}

void ScanResultViewController::webViewToMy() {
    // A fresh scan was presented, so it is dismissed and the first tab is shown; other pages pop
    // off the stack.
    if (isFromScan) {
        dismiss(true);
        env().ui().selectTab(0);
    } else {
        env().ui().pop();
    }
}

// Lets every navigation through and only sets the screen's look: file pages hide the right button
// and the toolbar and get no background.
bool ScanResultViewController::webViewShouldStartLoad(const std::string&, NavigationType, bool isFileURL) {
    rightButton.hidden = isFileURL;
    if (webView_)
        webView_->setToolbarHidden(isFileURL);
    pageBackground = isFileURL ? "" : "white";
    return true;
}

void ScanResultViewController::webViewDidFinishLoad() {
    // The shop view reports its loads here too: its page's title names the entry.
    if (!result_ || (!webView_ && !shopView_))
        return;
    // The title fills "$title$" only once: after saving, the summary holds no placeholder, and
    // later loads stop at the check below.
    const std::string title = webView_ ? webView_->evaluate("document.title") : shopView_->evaluate("document.title");
    if (title.empty() || result_->summary.find("$title$") == std::string::npos)
        return;
    saveSummary(text::replaceAll(result_->summary, "$title$", title));
}

void ScanResultViewController::webViewDidFailLoad(int code, const std::string&) {
    // Failures with these codes are ignored. Any other code shows the alert and strips the
    // placeholders from the summary.
    if (code == 102 || code == 204 || code == -999)
        return;
    env().ui().alert("提示", "网络挂了", std::nullopt, {"确定"}, [](int) {});
    updateHistorySummary();
}

void ScanResultViewController::updateTitle(const std::string& title) {
    if (!result_)
        return;
    saveSummary(text::replaceAll(result_->summary, "$title$", title));
}

// Removes every "$...$" placeholder, except that "$title$" becomes type_ch followed by ":". For
// example, "$title$$name$,$tel$" with type "X" gives "X:,". A summary without placeholders is left
// untouched. If only "," remains, the scanned text is used.
void ScanResultViewController::updateHistorySummary() {
    if (!result_)
        return;
    std::string summary = result_->summary;
    const auto placeholders = Regex::allMatches("(\\$[^\\$]+\\$)", summary);
    if (placeholders.empty())
        return;
    summary = text::replaceAll(summary, "$title$", result_->type_ch.value_or("") + ":");
    for (const auto& m : placeholders)
        summary = text::replaceAll(summary, m.groups[1], "");
    if (summary == ",")
        summary = scanResult;
    saveSummary(summary);
}

// summaryChanged, when set, hears every summary that is saved.
void ScanResultViewController::saveSummary(const std::string& summary) {
    result_->summary = summary;
    scanData.summary = summary;
    // A page that inserted no record addresses id 0, which changes no stored entry.
    HistoryDB::updateWithHistoryData(scanData);
    if (summaryChanged)
        summaryChanged(summary);
}

// The coordinates are only stored on the result; nothing on the screen changes.
void ScanResultViewController::locationLongitude(const std::string& longitude, const std::string& latitude) {
    if (!result_)
        return;
    result_->longitude = longitude;
    result_->latitude = latitude;
}

// A drag that ends past beginY hides the toolbar and one that ends before it shows the toolbar;
// file pages, whose right button is hidden, are left alone.
void ScanResultViewController::scrollViewDidEndDragging(double offsetY) {
    if (webView_ && !rightButton.hidden)
        webView_->setToolbarHidden(offsetY > beginY, true);
}

// A name card goes to the card opener hook and does nothing without one. Every other result is
// favorited through the "favorite" handler, which is asked to confirm.
void ScanResultViewController::rightButtonClick() {
    const std::string kind = result_ ? result_->type_en.value_or("") : "";
    if (kind == "namecard") {
        std::function<void(ScanResultViewController&)> opener;
        {
            std::lock_guard lock(hooks().mutex);
            opener = hooks().cardOpener;
        }
        if (opener)
            opener(*this);
        return;
    }
    if (auto favorite = HandleAct::handlerFor("favorite")) {
        favorite->content = scanResult;
        favorite->performActionWithController(this, true);
    }
}

// A living delegate dismisses the page; otherwise the UI's own dismiss is used.
void ScanResultViewController::dismiss(bool animated) {
    if (auto d = delegate.lock())
        d->dismissMe(*this, animated);
    else
        env().ui().dismiss();
}

void ScanResultViewController::back_Button() {
    // A stored page function runs once instead of leaving. It runs only in the EMWebView, and it
    // is cleared even when that view is absent.
    if (!js_back_functionname.empty()) {
        if (webView_)
            webView_->evaluate(js_back_functionname);
        js_back_functionname.clear();
        return;
    }
    // A fresh scan strips its placeholders before leaving, so its history record keeps a readable
    // summary.
    if (isFromScan) {
        updateHistorySummary();
        dismiss(false);
    } else if (onNavigationStack) {
        env().ui().pop();
    } else {
        dismiss(false);
    }
}

} // namespace morvane
