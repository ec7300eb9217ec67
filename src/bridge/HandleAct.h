#pragma once
#include "bridge/HostController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

// The callback record of a command URL: "functionname" and "parametersname".
using EventDic = std::map<std::string, std::string>;

// Base of every bridge action handler. One long-lived object per command key; each
// command overwrites actionUrl, content and eventdic (query only when the content has
// a "?"), and then performActionWithController is called.
class HandleAct {
public:
    HandleAct() = default;
    virtual ~HandleAct() = default;

    std::string actionUrl;
    std::string content;
    std::optional<std::string> query;
    std::optional<EventDic> eventdic;

    // Performs the command whose fields were just set. The base does nothing.
    virtual void performActionWithController(HostController* host, bool shouldConfirm);

    // Sets content and the callback record (for callers other than the dispatcher).
    void initWithHandle(const std::string& handleContent, std::optional<EventDic> jsCallback);

    using Factory = std::function<std::shared_ptr<HandleAct>()>;

    // Registry (process-wide per client environment): key -> the one handler object.
    // The first registration or snapshot creates it with the common handler set and the
    // start-up registration of every handler class.
    static void registerWebViewAction(std::shared_ptr<HandleAct> handler, const std::string& key);
    // A snapshot copy of the registry (the same handler objects).
    static std::map<std::string, std::shared_ptr<HandleAct>> webViewActions();
    // The handler under `key`, or null.
    static std::shared_ptr<HandleAct> handlerFor(const std::string& key);
    // Registers a fresh handler for each key of the common set, in its order.
    static void registerCommonAction();
    // Adds a handler class to those registered at start-up (for handler classes of
    // higher layers, such as the shop's; call it before the first page loads).
    static void registerHandlerClass(const std::string& key, Factory factory);

protected:
    // The host of the current command, if it still exists.
    HostController* host() const { return host_.get(); }
    void setHost(HostController* host);
    // The callback convention: calls "functionname"("parametersname") in the page when
    // the command carried a callback record and the host offers script evaluation.
    // `params` replaces the record's parameter text when given. True when called.
    bool callBack(const std::optional<std::string>& params = std::nullopt);
    // `text` as a single-quoted script string that gives the page exactly `text`: quotes,
    // backslashes, line breaks and "</" are escaped, so outside text (a scanned code, a
    // server's answer) can end neither the string nor the call.
    static std::string quotedForScript(const std::string& text);
    // An alert on the current Ui; `done` receives the index of the chosen button.
    static void showAlert(const std::string& title, const std::string& message,
                          const std::optional<std::string>& cancel, const std::vector<std::string>& others,
                          std::function<void(int)> done = nullptr);

private:
    HostController::Ref host_;
};

// The value of `key` in a query string such as "title=A&body=B": the key matches
// without regard to case, at the start or right after an "&"; "&amp;" inside a value
// survives the split and the entities &amp; &lt; &gt; &quot; are decoded.
std::optional<std::string> queryStringForKey(const std::string& query, const std::string& key);

} // namespace morvane
