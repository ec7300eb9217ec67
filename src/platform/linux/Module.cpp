#include "platform/Module.h"

#include "platform/Paths.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace morvane {

namespace {

struct Loaded {
    void* handle = nullptr;
    std::string error;
};

Loaded load(const std::string& module) {
    Loaded out;
    const auto dir = Paths::executableDir();
    for (const auto& candidate : {dir / module, dir.parent_path() / module}) {
        if ((out.handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)))
            return out;
        out.error = std::string("module not loaded: ") + dlerror();
    }
    return out;
}

} // namespace

void* moduleSymbol(const std::string& module, const char* symbol, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, Loaded> modules;
    std::lock_guard lock(mutex);
    auto it = modules.find(module);
    if (it == modules.end())
        it = modules.emplace(module, load(module)).first;
    if (!it->second.handle) {
        error = it->second.error;
        return nullptr;
    }
    void* found = dlsym(it->second.handle, symbol);
    if (!found)
        error = "module " + module + " lacks " + symbol;
    return found;
}

} // namespace morvane
