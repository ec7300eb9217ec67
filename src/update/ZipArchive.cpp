#include "update/ZipArchive.h"

#include "platform/FileUtil.h"
#include "update/ResourceCache.h"

#include <fstream>
#include <memory>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace morvane {

namespace {
struct Closer {
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, Closer>;

struct Entry {
    std::string name;
    bool folder = false;
};

bool fail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// Entries made by a Unix zip keep the file mode in the high half of the external attributes.
bool isLink(const unz_file_info64& info) {
    const unsigned madeBy = unsigned(info.version >> 8);
    return madeBy == 3 && S_ISLNK(mode_t(info.external_fa >> 16));
}
} // namespace

bool ZipArchive::extractAll(const fs::path& archive, const fs::path& folder, std::string* error) {
    Zip zip(unzOpen64(archive.c_str()));
    if (!zip)
        return fail(error, "not a zip archive");

    // First pass: every name must stay inside the folder before anything is written.
    std::vector<Entry> entries;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        char name[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, "unreadable entry");
        Entry e{name, false};
        if (isLink(info))
            return fail(error, "link entry " + e.name);
        if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) {
            e.folder = true;
            e.name.pop_back();
        }
        if (e.name.find('\\') != std::string::npos || !confinedPath(folder, e.name))
            return fail(error, "entry outside its folder: " + e.name);
        entries.push_back(std::move(e));
    }

    std::error_code ec;
    size_t i = 0;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get()), ++i) {
        const Entry& e = entries.at(i);
        // Checked again now that earlier entries exist on disk.
        auto target = confinedPath(folder, e.name);
        if (!target)
            return fail(error, "entry outside its folder: " + e.name);
        if (e.folder) {
            fs::create_directories(*target, ec);
            if (!fs::is_directory(*target, ec))
                return fail(error, "cannot create " + target->string());
            continue;
        }
        fs::create_directories(target->parent_path(), ec);
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK)
            return fail(error, "cannot open entry " + e.name);
        std::string bytes;
        char buffer[65536];
        int n;
        while ((n = unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0)
            bytes.append(buffer, size_t(n));
        const bool crcOk = unzCloseCurrentFile(zip.get()) == UNZ_OK;
        if (n < 0 || !crcOk)
            return fail(error, "damaged entry " + e.name);
        // A link already at the target is replaced, never written through.
        if (fs::is_symlink(*target, ec))
            fs::remove(*target, ec);
        if (!ResourceCache::writeFile(*target, bytes))
            return fail(error, "cannot write " + target->string());
    }
    return true;
}

} // namespace morvane
