#include "bridge/CommonWebViewController.h"

#include "bridge/Url.h"
#include "platform/Environment.h"

namespace morvane {

CommonWebViewController::CommonWebViewController(std::string address) : url(std::move(address)) {}

// The pending prompt timer is cancelled only while an environment is current.
CommonWebViewController::~CommonWebViewController() {
    if (promptTimer_ && Environment::hasCurrent())
        env().loop().cancel(promptTimer_);
}

void CommonWebViewController::viewDidLoad() {
    comWebView_ = std::make_unique<EMWebView>();
    comWebView_->setaDelegate(this);
    comWebView_->removeSlideImageView();
    requested_ = url;
    if (!url::isFileURL(url) && url::scheme(url).empty())
        requested_ = "http://" + url;
    comWebView_->loadRequest(requested_, true);
}

void CommonWebViewController::closeClick() {
    // Stops a load in progress before leaving the screen.
    if (comWebView_ && comWebView_->view().isLoading())
        comWebView_->view().stopLoading();
    if (onNavigationStack)
        env().ui().pop();
    else
        env().ui().dismiss();
}

void CommonWebViewController::scrollViewDidEndDragging(double offsetY) {
    // Hides the toolbar when the drag ended lower than it began (scrolling down) and shows it
    // otherwise.
    if (comWebView_)
        comWebView_->setToolbarHidden(offsetY > beginY, true);
}

void CommonWebViewController::webViewToExecJS(const std::string& functionName,
                                              const std::optional<std::string>& params) {
    if (comWebView_)
        comWebView_->evaluate(callScript(functionName, params));
}

void CommonWebViewController::webViewDidStartLoad() {
    prompt.hidden = true;
}

void CommonWebViewController::webViewDidFinishLoad() {
    const std::string title = comWebView_ ? comWebView_->evaluate("document.title") : "";
    // isFirstLoad turns true after the first finished load, so only the first page's title is
    // posted.
    if (isFirstLoad)
        return;
    isFirstLoad = true;
    env().notifications().post("kUpdateHttpTitle", {{"title", title}});
}

void CommonWebViewController::webViewDidFailLoad(int code, const std::string& description) {
    prompt.hidden = false;
    // Any code other than 204 shows its description and starts no timer.
    if (code != 204) {
        prompt.text = description;
        return;
    }
    prompt.text = "请稍等，载入中...";
    // A newer 204 replaces any pending clear, so only one timer is ever outstanding.
    if (promptTimer_)
        env().loop().cancel(promptTimer_);
    HostController::Ref weak = ref();
    // The weak host reference makes the callback do nothing if the screen is gone after 5000 ms;
    // the text is cleared but the prompt is left visible.
    promptTimer_ = env().loop().postDelayed(5000, [weak] {
        if (auto* self = static_cast<CommonWebViewController*>(weak.get())) {
            self->promptTimer_ = 0;
            self->prompt.text.clear();
        }
    });
}

} // namespace morvane
