/*
 * Sends a capture request over the shell channel, holds the completion until the browser answers,
 * and turns the posted bytes into an upright picture.
 */
#include "shell/WebPicturePicker.h"

namespace morvane {

void WebPicturePicker::pick(Source source, bool, std::function<void(std::optional<Image>)> done) {
    answer(std::nullopt); // a pick left open counts as cancelled
    done_ = std::move(done);
    channel_.send({{"t", "capturePhoto"}, {"camera", source == Source::Camera}});
}

bool WebPicturePicker::answer(const std::optional<std::string>& bytes) {
    if (!done_)
        return false;
    // The callback is taken out and cleared before it runs, so it may start a new pick without
    // that pick being lost.
    auto done = std::move(done_);
    done_ = nullptr;
    if (!bytes) {
        done(std::nullopt);
        return true;
    }
    ImageLoad load = imaging::decode(*bytes);
    done(load ? std::optional<Image>(imaging::upright(*load.image)) : std::nullopt);
    return static_cast<bool>(load);
}

} // namespace morvane
