#include "update/ZipArchive.h"

#include "platform/DiskFault.h"
#include "platform/FileUtil.h"

#include <algorithm>
#include <cstdio>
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
    int64_t packed = 0;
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

// The most an entry may unpack to.
int64_t entryLimit(const Entry& e, const ArchiveLimits& limits) {
    const int64_t byRatio = std::max(limits.ratio * e.packed, ArchiveLimits::kRatioFloorBytes);
    return std::min(limits.entryBytes, byRatio);
}

std::string mib(int64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// Streams the open entry into `target` through a temporary file; false with `why` set
// when it cannot be written, is damaged, or goes beyond `limit` or the archive's `room`.
bool unpackEntry(void* zip, const Entry& e, const fs::path& target, int64_t limit, int64_t& room, std::string& why) {
    if (DiskFault::full()) {
        why = "cannot write " + target.string();
        return false;
    }
    const fs::path tmp = temporarySibling(target);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
        why = "cannot write " + target.string();
        return false;
    }
    char buffer[65536];
    int64_t written = 0;
    int n;
    bool ok = true;
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        written += n;
        if (written > limit || written > room) {
            why = "entry " + e.name + " unpacks to more than " +
                  (written > room ? mib(room) + " left for the archive" : mib(limit) + " allowed for it");
            ok = false;
            break;
        }
        out.write(buffer, n);
    }
    const bool crcOk = unzCloseCurrentFile(zip) == UNZ_OK;
    if (ok && (n < 0 || !crcOk)) {
        why = "damaged entry " + e.name;
        ok = false;
    }
    out.close();
    if (ok && !out) {
        why = "cannot write " + target.string();
        ok = false;
    }
    std::error_code ec;
    // A link already at the target is replaced, never written through.
    if (ok && fs::is_symlink(target, ec))
        fs::remove(target, ec);
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        why = "cannot write " + target.string();
        ok = false;
    }
    if (!ok)
        fs::remove(tmp, ec);
    else
        room -= written;
    return ok;
}
} // namespace

bool ZipArchive::extractAll(const fs::path& archive, const fs::path& folder, std::string* error,
                            const ArchiveLimits& limits) {
    Zip zip(unzOpen64(archive.c_str()));
    if (!zip)
        return fail(error, "not a zip archive");

    // First pass: every name must stay inside the folder before anything is written.
    std::vector<Entry> entries;
    int64_t declared = 0;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        unz_file_info64 info;
        char name[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, "unreadable entry");
        Entry e{name, false, int64_t(info.compressed_size)};
        if (isLink(info))
            return fail(error, "link entry " + e.name);
        if (!e.name.empty() && (e.name.back() == '/' || e.name.back() == '\\')) {
            e.folder = true;
            e.name.pop_back();
        }
        if (e.name.find('\\') != std::string::npos || !confinedPath(folder, e.name))
            return fail(error, "entry outside its folder: " + e.name);
        // What the archive says of its sizes is checked before anything is written; what
        // it really holds is counted as it is unpacked.
        declared += int64_t(info.uncompressed_size);
        if (int64_t(info.uncompressed_size) > entryLimit(e, limits) || declared > limits.totalBytes)
            return fail(error, "entry " + e.name + " declares more than the archive may unpack to");
        entries.push_back(std::move(e));
    }

    std::error_code ec;
    int64_t room = limits.totalBytes;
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
        std::string why;
        if (!unpackEntry(zip.get(), e, *target, entryLimit(e, limits), room, why))
            return fail(error, why);
    }
    return true;
}

} // namespace morvane
