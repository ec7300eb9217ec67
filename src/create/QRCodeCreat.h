#pragma once
#include <filesystem>
#include <qrencode.h>
#include <string>

namespace morvane {

// The QR renderer: libqrencode (automatic version, level L, 8-bit, case-sensitive) and a
// 1-bit grey PNG with 6x6-pixel modules and a one-module white quiet zone. Everything
// that shows, saves or shares a generated code reads the one shared output file.
class QRCodeCreat {
public:
    static constexpr int kModuleSize = 6;
    static constexpr int kMargin = 1;

    // Encodes `content` (UTF-8 bytes) and writes the picture to `realpath` ("-" is
    // standard output). Returns the number of modules per side, or 0 when the content
    // cannot be encoded or the file cannot be written (the reason goes to standard error).
    static int qrcodecreat(const std::string& content, const std::string& realpath);
    // Writes the symbol as PNG. A file is written beside its target and renamed over it,
    // so a reader never sees half a picture and a failure leaves no new file.
    static bool writePNG(const QRcode* qrcode, const std::string& outfile);

    // "share_imagepath.png" in the documents directory.
    static std::filesystem::path sharePath();
    // Renders into sharePath(); the module count, or 0 on failure.
    static int renderShared(const std::string& content);
};

} // namespace morvane
