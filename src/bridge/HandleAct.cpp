#include "bridge/HandleAct.h"

#include "platform/Environment.h"

#include <mutex>

namespace morvane {

namespace {
struct Registry {
    std::recursive_mutex mutex;
    std::map<std::string, std::shared_ptr<HandleAct>> handlers;
};
Registry& registry() { return env().service<Registry>(); }
} // namespace

void HandleAct::performActionWithController(HostController*, bool) {}

void HandleAct::registerWebViewAction(std::shared_ptr<HandleAct> handler, const std::string& key) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.handlers[key] = std::move(handler);
}

std::map<std::string, std::shared_ptr<HandleAct>> HandleAct::webViewActions() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.handlers;
}

std::shared_ptr<HandleAct> HandleAct::handlerFor(const std::string& key) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.handlers.find(key);
    return it == r.handlers.end() ? nullptr : it->second;
}

} // namespace morvane
