#pragma once
#include "platform/CameraFrame.h"

#include <functional>
#include <memory>
#include <string>

namespace morvane {

// The default video camera: 640×480 BGRA frames delivered on the run loop, one at a time
// (a frame that arrives while the previous one is being handled is dropped), focus and
// torch controls where the device has them.
class Camera {
public:
    enum class FocusMode { Locked, AutoFocus, ContinuousAutoFocus };
    struct PointF {
        double x = 0;
        double y = 0;
    };

    virtual ~Camera() = default;

    // Starts delivering frames to `onFrame`; false (with `error`) when the device is
    // missing or busy.
    virtual bool start(std::function<void(const CameraFrame&)> onFrame, std::string& error) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;

    // Focus. A lock for configuration may be refused with a description and a reason.
    virtual bool isFocusPointOfInterestSupported() const { return false; }
    virtual bool isFocusModeSupported(FocusMode) const { return false; }
    virtual bool lockForConfiguration(std::string& description, std::string& reason) {
        description = "The camera cannot be configured";
        reason = "unsupported";
        return false;
    }
    virtual void unlockForConfiguration() {}
    // The point of interest in 0..1 of the landscape sensor frame.
    virtual void setFocusPointOfInterest(PointF) {}
    virtual void setFocusMode(FocusMode) {}
    // Told of every change of the focus mode while it is set.
    std::function<void(FocusMode)> focusModeChanged;

    // Torch.
    virtual bool hasTorch() const { return false; }
    virtual void setTorch(bool) {}
    virtual bool torchOn() const { return false; }
};

} // namespace morvane
