#pragma once
#include "bridge/HostController.h"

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
    virtual ~HandleAct() = default;

    std::string actionUrl;
    std::string content;
    std::optional<std::string> query;
    std::optional<EventDic> eventdic;

    // Performs the command whose fields were just set. The base does nothing.
    virtual void performActionWithController(HostController* host, bool shouldConfirm);

    // Registry (process-wide per client environment): key -> the one handler object.
    static void registerWebViewAction(std::shared_ptr<HandleAct> handler, const std::string& key);
    // A snapshot copy of the registry (the same handler objects).
    static std::map<std::string, std::shared_ptr<HandleAct>> webViewActions();
    // The handler under `key`, or null.
    static std::shared_ptr<HandleAct> handlerFor(const std::string& key);
};

} // namespace morvane
