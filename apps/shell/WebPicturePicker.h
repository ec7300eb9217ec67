#pragma once
#include "platform/PicturePicker.h"
#include "shell/ShellChannel.h"

#include <functional>
#include <optional>

namespace morvane {

// The picture picker in the browser: a file input, with the device camera as its capture
// source where one was asked for. The browser posts the chosen file's bytes, or that the
// user cancelled. Runs on the run loop.
class WebPicturePicker : public PicturePicker {
public:
    explicit WebPicturePicker(ShellChannel& channel) : channel_(channel) {}
    void pick(Source source, bool allowsEditing, std::function<void(std::optional<Image>)> done) override;

    // A pick is waiting for the browser.
    bool waiting() const { return static_cast<bool>(done_); }
    // The browser's answer: the picture's file bytes, or nothing when cancelled. An answer
    // that is no picture counts as cancelled; false then.
    bool answer(const std::optional<std::string>& bytes);

private:
    ShellChannel& channel_;
    std::function<void(std::optional<Image>)> done_;
};

} // namespace morvane
