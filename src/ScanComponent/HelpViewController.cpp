#include "ScanComponent/HelpViewController.h"

#include "platform/Environment.h"
#include "platform/Preferences.h"
#include "update/ResourceCache.h"

namespace morvane {

std::optional<std::string> HelpViewController::pageFor(int mode) {
    const char* page = mode == 1 ? "H_01_help.html" : mode == 2 ? "02_help.html" : nullptr;
    if (!page)
        return std::nullopt;
    const std::string ext = env().preferences().getString(ResourceCache::kMainExt);
    return "file://" + (ResourceCache::resourceRoot(ext) / page).string();
}

} // namespace morvane
