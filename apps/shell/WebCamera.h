#pragma once
#include "platform/Camera.h"
#include "shell/ShellChannel.h"

#include <functional>

namespace morvane {

// The browser's camera as the camera screen sees it: the browser grabs frames from its
// video and posts them; while the camera runs each one is delivered (the server already
// dropped the ones that came while another was being handled). The torch is the video
// track's, and so is the focus, where the browser reported them. Runs on the run loop.
class WebCamera : public Camera {
public:
    explicit WebCamera(ShellChannel& channel) : channel_(channel) {}

    bool start(std::function<void(const CameraFrame&)> onFrame, std::string& error) override;
    void stop() override;
    bool running() const override { return running_; }
    bool hasTorch() const override { return torchAvailable; }
    void setTorch(bool on) override;
    bool torchOn() const override { return torch_; }
    // Focus: a point of interest and one-shot or continuous focus, where the track has them.
    bool isFocusPointOfInterestSupported() const override { return focusAvailable; }
    bool isFocusModeSupported(FocusMode mode) const override { return focusAvailable && mode != FocusMode::Locked; }
    bool lockForConfiguration(std::string& description, std::string& reason) override;
    void setFocusPointOfInterest(PointF point) override;
    void setFocusMode(FocusMode mode) override;

    // A frame from the browser; false when the camera is not running.
    bool deliver(const CameraFrame& frame);
    // What the browser's video track offers.
    bool torchAvailable = false;
    bool focusAvailable = false;
    size_t framesDelivered = 0;

private:
    ShellChannel& channel_;
    std::function<void(const CameraFrame&)> onFrame_;
    bool running_ = false;
    bool torch_ = false;
};

} // namespace morvane
