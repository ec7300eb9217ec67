#pragma once
#include "bridge/EMWebView.h"
#include "bridge/HostController.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "scanresult/ScanResult.h"
#include "store/ScanData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

class Statistics;
class ScanResultViewController;

// The screen that dismisses a result page (the root controller).
class ResultPageDelegate {
public:
    virtual ~ResultPageDelegate() = default;
    virtual void dismissMe(ScanResultViewController& page, bool animated) = 0;
};

// The page the shopping kind is shown in. The shop layer supplies it; without one the
// page runs in a plain embedded web view.
class ResultShopView {
public:
    virtual ~ResultShopView() = default;
    virtual void load(const std::string& url) = 0;
    virtual std::string evaluate(const std::string& script) = 0;
};

// The result page every decoded text reaches: interprets it, completes the page
// address, records history and the scan report, shows the page and keeps the history
// summary current while the page lives, and answers the bridge handlers as their host.
class ScanResultViewController : public HostController {
public:
    ScanResultViewController();
    ~ScanResultViewController() override;

    std::string screenName() const override { return "ScanResultViewController"; }

    // Inputs, set by the opener before the view loads.
    std::string scanResult;
    std::string codeType = "qrcode";
    bool isFromScan = true;
    bool isNoAuto = false;
    std::optional<std::string> scanDate;
    std::weak_ptr<ResultPageDelegate> delegate;
    bool onNavigationStack = false;

    // The five openers.
    static std::shared_ptr<ScanResultViewController> fromCameraScan(const std::string& text, const std::string& type);
    static std::shared_ptr<ScanResultViewController> fromManualEntry(const std::string& digits);
    static std::shared_ptr<ScanResultViewController> fromStillImage(const std::string& text, const std::string& type);
    static std::shared_ptr<ScanResultViewController> fromHistory(const ScanData& entry);
    static std::shared_ptr<ScanResultViewController> fromTavo(const std::string& url);

    // Preparation and loading, in this order.
    void viewDidLoad();
    void startHandleResult();
    void loadWebView();

    // Own state, as the front end draws it.
    const std::optional<ScanResult>& result() const { return result_; }
    std::string htmlPath;
    ScanData scanData;
    // Why the history record of a scanned text could not be written ("" when it was, or
    // when the page was not opened from a scan).
    std::string historyWriteError;
    std::string js_back_functionname;
    std::string js_back_parametersname;
    struct Button {
        std::string title;
        bool hidden = false;
    } rightButton;
    std::string navTitleLabel;
    std::string pageBackground; // "" (clear) or "white"
    double beginY = 0;
    // The address actually loaded ("" when it did not parse).
    std::string loadedUrl;
    EMWebView* webView() { return webView_.get(); }
    ResultShopView* shopView() { return shopView_.get(); }
    Statistics* statistics() { return statistics_.get(); }
    // Hears every summary change written to history.
    std::function<void(const std::string& summary)> summaryChanged;

    // User actions.
    void rightButtonClick();
    void back_Button();
    void scrollViewWillBeginDragging(double offsetY) { beginY = offsetY; }
    void scrollViewDidEndDragging(double offsetY);

    // From the scan report: the position it used.
    void locationLongitude(const std::string& longitude, const std::string& latitude);
    // "kUpdateHttpTitle".
    void updateTitle(const std::string& title);
    // Summary finalisation when the page is left.
    void updateHistorySummary();

    // Host operations.
    bool offers(Operation op) const override;
    void webViewToExecJS(const std::string& functionName, const std::optional<std::string>& params) override;
    void webViewToBack(const std::string& functionName, const std::optional<std::string>& params) override;
    void backToo() override;
    void webViewToUpdate(const std::string& content) override;
    void webViewToMy() override;
    bool webViewShouldStartLoad(const std::string& url, NavigationType type, bool isFileURL) override;
    void webViewDidFinishLoad() override;
    void webViewDidFailLoad(int code, const std::string& description) override;

    // Extension points for the layers above: the shop view and the card screen.
    static void setShopViewFactory(std::function<std::unique_ptr<ResultShopView>(ScanResultViewController&)> factory);
    static void setCardOpener(std::function<void(ScanResultViewController&)> opener);

    // The resource root of the cache in use: file://DOCS/wap<mainext>/wap_res.
    static std::string resourceRoot();

private:
    void saveSummary(const std::string& summary);
    void dismiss(bool animated);
    std::optional<ScanResult> result_;
    std::unique_ptr<EMWebView> webView_;
    std::unique_ptr<ResultShopView> shopView_;
    std::unique_ptr<Statistics> statistics_;
    std::shared_ptr<class ResultLocationSink> locationSink_;
    NotificationCenter::Token leaveToken_ = 0, titleToken_ = 0;
    RunLoop::TimerId backTimer_ = 0;
};

} // namespace morvane
