/*
 * Answers every pick with the picture in one fixed file, turned upright, or with nothing and a
 * logged reason, whatever the requested source and editing flag.
 */
#include "platform/PicturePicker.h"

#include "platform/Environment.h"
#include "platform/Logger.h"

namespace morvane {

void FilePicturePicker::pick(Source, bool, std::function<void(std::optional<Image>)> done) {
    std::optional<Image> picture;
    if (file_.empty()) {
        Logger::log("picture picker: no camera and no photo library here");
    } else if (ImageLoad load = imaging::readFile(file_)) {
        picture = imaging::upright(*load.image);
    } else {
        Logger::log("picture picker: " + file_.string() + ": " + load.error);
    }
    // Delivery is posted to the run loop even though the result is ready, so done never runs
    // inside pick itself; a null done is skipped.
    env().loop().post([done = std::move(done), picture = std::move(picture)]() mutable {
        if (done)
            done(std::move(picture));
    });
}

} // namespace morvane
