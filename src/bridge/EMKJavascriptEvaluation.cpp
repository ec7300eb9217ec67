/*
 * Builds evaluation requests and hands them to the shared evaluator. The evaluator later calls
 * setResult, which records the outcome, posts a notification and runs the completion callback.
 */
#include "bridge/EMKJavascriptEvaluation.h"

#include "bridge/EMKJavascriptEvaluator.h"
#include "platform/Environment.h"

namespace morvane {

std::shared_ptr<EMKJavascriptEvaluation> EMKJavascriptEvaluation::evaluateScriptWithHtml(const std::string& script,
                                                                                         const std::string& html) {
    // Both factories return a shared_ptr; evaluate() relies on that through shared_from_this.
    auto e = std::make_shared<EMKJavascriptEvaluation>();
    e->script = script;
    e->html = html;
    return e;
}

std::shared_ptr<EMKJavascriptEvaluation> EMKJavascriptEvaluation::evaluateScriptWithHtmlAtURL(const std::string& script,
                                                                                              const std::string& url) {
    auto e = std::make_shared<EMKJavascriptEvaluation>();
    e->script = script;
    e->url = url;
    return e;
}

void EMKJavascriptEvaluation::injectLibraryAtPath(const std::string& path) {
    if (!path.empty())
        libraryPaths.push_back(path);
}

void EMKJavascriptEvaluation::evaluate() {
    EMKJavascriptEvaluator::sharedEvaluator().enqueueEvaluation(shared_from_this());
}

// finished_ is set before the notification and the completion run, so both see the final state. A
// missing result is sent as JSON null under "result".
void EMKJavascriptEvaluation::setResult(std::optional<std::string> value) {
    result_ = std::move(value);
    finished_ = true;
    nlohmann::json info = {{"script", script}, {"result", result_ ? nlohmann::json(*result_) : nlohmann::json()}};
    env().notifications().post("EMKJavascriptEvaluationComplete", info);
    if (completion)
        completion(*this);
}

} // namespace morvane
