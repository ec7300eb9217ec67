#pragma once
#include "platform/Imaging.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace morvane {

// The picture picker: a picture taken with the camera or chosen from the photo library,
// as the user edited it.
class PicturePicker {
public:
    enum class Source { Camera, PhotoLibrary };

    virtual ~PicturePicker() = default;
    // Shows the picker. `done` runs once, on the run loop, with the picture, or with
    // nothing when the user cancelled or the source is not available.
    virtual void pick(Source source, bool allowsEditing, std::function<void(std::optional<Image>)> done) = 0;
};

// A picker without a person: it gives the picture in one file for either source (the
// command line's --photo). Without a file, or with one that is no picture, it reports
// that no picture can be had, as a cancelled picker does.
class FilePicturePicker : public PicturePicker {
public:
    explicit FilePicturePicker(std::filesystem::path file = {}) : file_(std::move(file)) {}
    void pick(Source source, bool allowsEditing, std::function<void(std::optional<Image>)> done) override;

private:
    std::filesystem::path file_;
};

} // namespace morvane
