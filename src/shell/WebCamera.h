#pragma once
#include "platform/Camera.h"
#include "shell/ShellChannel.h"

#include <functional>

namespace morvane {

// The browser's camera as the camera screen sees it: the browser grabs frames from its
// video and posts them; while the camera runs each one is delivered (the server already
// dropped the ones that came while another was being handled). The torch is the video
// track's, where the browser reported one. Runs on the run loop.
class WebCamera : public Camera {
public:
    explicit WebCamera(ShellChannel& channel) : channel_(channel) {}

    bool start(std::function<void(const CameraFrame&)> onFrame, std::string& error) override;
    void stop() override;
    bool running() const override { return running_; }
    bool hasTorch() const override { return torchAvailable; }
    void setTorch(bool on) override;
    bool torchOn() const override { return torch_; }

    // A frame from the browser; false when the camera is not running.
    bool deliver(const CameraFrame& frame);
    // What the browser's video track offers.
    bool torchAvailable = false;
    size_t framesDelivered = 0;

private:
    ShellChannel& channel_;
    std::function<void(const CameraFrame&)> onFrame_;
    bool running_ = false;
    bool torch_ = false;
};

} // namespace morvane
