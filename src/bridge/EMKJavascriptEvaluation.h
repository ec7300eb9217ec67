#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One script to run against a document given as text or by address, once the document
// is ready (readyState 0: content parsed, 1: page with all resources, 2: at once).
class EMKJavascriptEvaluation : public std::enable_shared_from_this<EMKJavascriptEvaluation> {
public:
    static std::shared_ptr<EMKJavascriptEvaluation> evaluateScriptWithHtml(const std::string& script,
                                                                           const std::string& html);
    static std::shared_ptr<EMKJavascriptEvaluation> evaluateScriptWithHtmlAtURL(const std::string& script,
                                                                                const std::string& url);

    std::optional<std::string> url;
    std::optional<std::string> html;
    std::string script;
    std::vector<std::string> libraryPaths;
    int readyState = 0;

    // Adds a script file to run before `script`; an empty path is ignored.
    void injectLibraryAtPath(const std::string& path);
    // Queues it on the shared evaluator.
    void evaluate();

    const std::optional<std::string>& result() const { return result_; }
    bool finished() const { return finished_; }
    // Stores the result (nothing when the document could not be read) and posts
    // "EMKJavascriptEvaluationComplete" with the script and the result.
    void setResult(std::optional<std::string> value);
    // Also told when the result is set.
    std::function<void(const EMKJavascriptEvaluation&)> completion;

private:
    std::optional<std::string> result_;
    bool finished_ = false;
};

} // namespace morvane
