/*
 * Declares the evaluator that runs script evaluations in one off-screen web view. Two readiness
 * scripts set document.UIWebViewDocumentIsReady, either immediately when readyState already
 * matches loaded or complete, or later from an event listener. The evaluator reads that flag while
 * polling. Its navigation delegate accepts every load and ignores start and failure.
 */
#pragma once
#include "bridge/EMKJavascriptEvaluation.h"
#include "platform/RunLoop.h"
#include "platform/WebView.h"

#include <deque>
#include <memory>

namespace morvane {

// Runs queued script evaluations one after another in an off-screen web view that
// exists only while evaluations are pending. Readiness is polled once a second on the
// run loop.
class EMKJavascriptEvaluator : public WebViewDelegate {
public:
    ~EMKJavascriptEvaluator() override;
    static EMKJavascriptEvaluator& sharedEvaluator();

    void enqueueEvaluation(std::shared_ptr<EMKJavascriptEvaluation> evaluation);

    bool hasWebView() const { return webview_ != nullptr; }
    size_t pendingCount() const { return pendingEvaluations_.size(); }

    // WebViewDelegate.
    bool shouldStartLoad(const std::string&, NavigationType) override { return true; }
    void didStartLoad() override {}
    void didFinishLoad() override;
    void didFailLoad(int, const std::string&) override {}

    // Used for readyState 0: waits for DOMContentLoaded when the document is not yet loaded.
    static constexpr const char* kReadyScriptContent =
        "if (/loaded|complete/.test(document.readyState)){document.UIWebViewDocumentIsReady = true;} else "
        "{document.addEventListener('DOMContentLoaded', function(){document.UIWebViewDocumentIsReady = true;}, "
        "false);}";
    // Used for readyState 1: waits for the window load event, which comes after images and other
    // resources.
    static constexpr const char* kReadyScriptLoad =
        "if (/loaded|complete/.test(document.readyState)){document.UIWebViewDocumentIsReady = true;} else "
        "{window.addEventListener('load',               function(){document.UIWebViewDocumentIsReady = true;}, "
        "false);}";

private:
    void next();
    void poll();
    void ready();
    // Created on demand by next() and reset when the queue empties.
    std::shared_ptr<WebView> webview_;
    std::deque<std::shared_ptr<EMKJavascriptEvaluation>> pendingEvaluations_;
    std::shared_ptr<EMKJavascriptEvaluation> currentEvaluation_;
    // Reset by next() for each evaluation so libraries and the ready script are planted only once
    // per evaluation.
    bool didPlantReadyScript_ = false;
    RunLoop::TimerId pollTimer_ = 0;
    // Incremented in next(); a pool callback whose captured value differs belongs to an earlier
    // evaluation.
    unsigned generation_ = 0;
};

} // namespace morvane
