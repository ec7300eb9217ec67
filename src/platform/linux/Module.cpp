/*
 * Loads shared objects with dlopen and looks up symbols in them. One result per name is cached
 * under a mutex, so each object is opened at most once per process, and a failed open is
 * remembered too. moduleSymbol searches the executable's folder and then its parent; librarySymbol
 * tries each given name and caches under the first.
 */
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

Loaded open(const std::vector<std::string>& candidates) {
    Loaded out;
    for (const auto& candidate : candidates) {
        // RTLD_NOW resolves every symbol at load, so a broken object fails here rather than at a
        // later call. RTLD_LOCAL keeps its symbols from resolving objects loaded later.
        if ((out.handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)))
            return out;
        out.error = std::string("not loaded: ") + dlerror();
    }
    return out;
}

// The symbol in the object known as `name`, opened from the first of `candidates` that
// loads (once; a failure is remembered too).
void* symbolIn(const std::string& name, const std::vector<std::string>& candidates, const char* symbol,
               std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, Loaded> opened;
    std::lock_guard lock(mutex);
    auto it = opened.find(name);
    if (it == opened.end())
        it = opened.emplace(name, open(candidates)).first;
    if (!it->second.handle) {
        error = name + " " + it->second.error;
        return nullptr;
    }
    void* found = dlsym(it->second.handle, symbol);
    if (!found)
        error = name + " lacks " + symbol;
    return found;
}

} // namespace

void* moduleSymbol(const std::string& module, const char* symbol, std::string& error) {
    const auto dir = Paths::executableDir();
    return symbolIn(module, {(dir / module).string(), (dir.parent_path() / module).string()}, symbol, error);
}

void* librarySymbol(const std::vector<std::string>& names, const char* symbol, std::string& error) {
    return names.empty() ? nullptr : symbolIn(names.front(), names, symbol, error);
}

} // namespace morvane
