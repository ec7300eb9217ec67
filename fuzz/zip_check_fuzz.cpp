// libFuzzer target for the resource archive check: any archive is unpacked below its
// folder or refused, and nothing is ever written outside that folder.
#include "update/ZipArchive.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path& root() {
    static const fs::path r = [] {
        fs::path p = fs::temp_directory_path() / ("morvane-zip-fuzz-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p / "box" / "out");
        return p;
    }();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path archive = root() / "in.zip", folder = root() / "box" / "out";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const bool ok = morvane::ZipArchive::extractAll(archive, folder, &error);
    if (!ok && error.empty())
        std::abort(); // a refusal says why
    // Nothing beside the unpack folder: the box holds only "out".
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root() / "box", ec))
        if (entry.path().filename() != "out")
            std::abort();
    for (const auto& entry : fs::directory_iterator(root(), ec))
        if (entry.path().filename() != "box" && entry.path().filename() != "in.zip")
            std::abort();
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return 0;
}
