/*
 * Works through the evaluation queue one item at a time. next() takes the front item, loads its
 * HTML directly or fetches its address on the thread pool, and returns the text to the loop.
 * didFinishLoad injects libraries and a readiness script. poll() then checks the page flag every
 * second until ready() runs the script, stores the result and moves on. A generation counter
 * discards fetches that belong to an evaluation no longer current.
 */
#include "bridge/EMKJavascriptEvaluator.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"

#include <cctype>

namespace morvane {

// Detaches from the web view and cancels polling so no callback reaches a destroyed evaluator.
EMKJavascriptEvaluator::~EMKJavascriptEvaluator() {
    if (webview_)
        webview_->setDelegate(nullptr);
    if (pollTimer_)
        env().loop().cancel(pollTimer_);
}

EMKJavascriptEvaluator& EMKJavascriptEvaluator::sharedEvaluator() {
    return env().service<EMKJavascriptEvaluator>();
}

void EMKJavascriptEvaluator::enqueueEvaluation(std::shared_ptr<EMKJavascriptEvaluation> evaluation) {
    if (!evaluation)
        return;
    pendingEvaluations_.push_back(std::move(evaluation));
    // next() returns at once if an evaluation is already running, so queued items wait their turn.
    next();
}

void EMKJavascriptEvaluator::next() {
    if (currentEvaluation_)
        return;
    // With nothing left, the web view is released, so it exists only while work is pending.
    if (pendingEvaluations_.empty()) {
        if (webview_)
            webview_->setDelegate(nullptr);
        webview_.reset();
        return;
    }
    if (!webview_) {
        webview_ = env().makeWebView();
        webview_->setDelegate(this);
    }
    currentEvaluation_ = pendingEvaluations_.front();
    pendingEvaluations_.pop_front();
    didPlantReadyScript_ = false;
    // Each started evaluation gets a new number; the pool callback compares against it.
    unsigned gen = ++generation_;
    if (currentEvaluation_->html) {
        webview_->loadHTMLString(*currentEvaluation_->html, "");
        return;
    }
    // The document at the address is read on the pool and loaded back on the loop.
    const std::string address = currentEvaluation_->url.value_or("");
    env().pool().submit<std::optional<std::string>>(
        [address]() -> std::optional<std::string> {
            if (address.rfind("file://", 0) == 0)
                return readFile(text::percentDecode(address.substr(7)).value_or(address.substr(7)));
            if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) {
                HttpRequest request;
                request.url = address;
                auto response = env().http().sendSync(request);
                if (response.ok())
                    return response.body;
            }
            // Other schemes and failed HTTP responses yield nothing, which completes the
            // evaluation with no result.
            return std::nullopt;
        },
        [this, gen, address](std::optional<std::string> document) {
            // Drops a fetch result that arrives after its evaluation has been replaced.
            if (gen != generation_ || !currentEvaluation_)
                return;
            if (!document) {
                auto done = std::move(currentEvaluation_);
                currentEvaluation_.reset();
                done->setResult(std::nullopt);
                next();
                return;
            }
            // The fetched text is loaded with its own address as the base.
            webview_->loadHTMLString(*document, address);
        });
}

void EMKJavascriptEvaluator::didFinishLoad() {
    // Later finish events, such as from frames or reloads, are ignored once the ready script is
    // planted for this evaluation.
    if (!currentEvaluation_ || didPlantReadyScript_)
        return;
    for (const auto& path : currentEvaluation_->libraryPaths)
        if (auto library = readFile(path))
            webview_->evaluate(*library);
    didPlantReadyScript_ = true;
    // readyState 0 waits for DOMContentLoaded, 1 for the window load event; any other value runs
    // the script at once.
    switch (currentEvaluation_->readyState) {
    case 0:
        webview_->evaluate(kReadyScriptContent);
        poll();
        break;
    case 1:
        webview_->evaluate(kReadyScriptLoad);
        poll();
        break;
    default:
        ready();
        break;
    }
}

void EMKJavascriptEvaluator::poll() {
    pollTimer_ = 0;
    if (!currentEvaluation_ || !webview_)
        return;
    std::string answer = webview_->evaluate("document.UIWebViewDocumentIsReady;");
    // Lowercased so "TRUE" or "True" also count as ready.
    for (auto& c : answer)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (answer == "true") {
        ready();
        return;
    }
    // Not ready yet: checks again after 1000 ms, storing the id so the destructor can cancel it.
    pollTimer_ = env().loop().postDelayed(1000, [this] { poll(); });
}

void EMKJavascriptEvaluator::ready() {
    // current is cleared before setResult, so a completion that enqueues more work starts it at
    // once; the next() call below then returns early.
    auto done = std::move(currentEvaluation_);
    currentEvaluation_.reset();
    done->setResult(webview_->evaluate(done->script));
    next();
}

} // namespace morvane
