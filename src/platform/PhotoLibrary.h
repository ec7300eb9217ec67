#pragma once
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// The photo library: pictures saved into named albums.
class PhotoLibrary {
public:
    // The error code of a library the user has not allowed the client to write to.
    static constexpr int kAccessDenied = -3311;

    virtual ~PhotoLibrary() = default;
    // Saves a PNG picture as a new picture of the album `album`, creating the album when
    // it does not exist. `done` runs on the run loop with 0 on success or an error code.
    virtual void saveImage(const std::string& pngBytes, const std::string& album, std::function<void(int)> done) = 0;
};

// The platform's photo library.
std::shared_ptr<PhotoLibrary> makePhotoLibrary();

} // namespace morvane
