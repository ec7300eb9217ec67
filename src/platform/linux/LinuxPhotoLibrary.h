#pragma once
#include "platform/PhotoLibrary.h"

#include <filesystem>

namespace morvane {

// A folder per album under the user's pictures folder: the setting "picturesDir"
// (MORVANEQR_PICTURES_DIR), else $XDG_PICTURES_DIR, else the desktop's pictures folder
// of user-dirs.dirs, else ~/Pictures. Each save writes a
// new numbered file, so saving the same picture twice keeps two pictures.
class LinuxPhotoLibrary : public PhotoLibrary {
public:
    void saveImage(const std::string& pngBytes, const std::string& album, std::function<void(int)> done) override;

    static std::filesystem::path picturesFolder();
    // XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs; empty when not set there.
    static std::filesystem::path userDirsPictures(const std::filesystem::path& home);
    // Writes the picture and returns 0, or an error code.
    static int savePicture(const std::string& pngBytes, const std::string& album);
};

} // namespace morvane
