/*
 * Keeps the statistics file in the documents directory: it is copied in from the resource when
 * absent and can be removed by path.
 */
#include "services/BIPlistManager.h"

#include "platform/Environment.h"
#include "store/DB.h"

namespace fs = std::filesystem;

namespace morvane {

bool BIPlistManager::copyItemToDocument() {
    const Paths& paths = env().paths();
    std::error_code ec;
    // An error here is ignored; the result of the copy is what gets returned.
    fs::create_directories(paths.documents, ec);
    return copyTemplateIfMissing(paths.resource(kFileName), paths.documents / kFileName);
}

bool BIPlistManager::deletePListWithPath(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // Also true when the file never existed.
    return !fs::exists(path, ec);
}

} // namespace morvane
