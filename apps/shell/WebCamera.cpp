/*
 * Relays camera control to the browser as channel messages and hands each posted frame to the
 * handler from start(), only while the camera runs.
 */
#include "shell/WebCamera.h"

namespace morvane {

// Always succeeds; a second start replaces the handler and tells the browser again.
bool WebCamera::start(std::function<void(const CameraFrame&)> onFrame, std::string&) {
    onFrame_ = std::move(onFrame);
    running_ = true;
    channel_.send({{"t", "camera"}, {"on", true}});
    return true;
}

void WebCamera::stop() {
    // Stopping a stopped camera sends nothing.
    if (!running_)
        return;
    running_ = false;
    onFrame_ = nullptr;
    channel_.send({{"t", "camera"}, {"on", false}});
}

void WebCamera::setTorch(bool on) {
    // Without a torch the request is ignored and torch_ keeps its value.
    if (!torchAvailable)
        return;
    torch_ = on;
    channel_.send({{"t", "torch"}, {"on", on}});
}

bool WebCamera::lockForConfiguration(std::string& description, std::string& reason) {
    // With focus, locking always succeeds; otherwise the base Camera decides.
    if (focusAvailable)
        return true;
    return Camera::lockForConfiguration(description, reason);
}

void WebCamera::setFocusPointOfInterest(PointF point) {
    channel_.send({{"t", "focusPoint"}, {"x", point.x}, {"y", point.y}});
}

void WebCamera::setFocusMode(FocusMode mode) {
    channel_.send(
        {{"t", "focusMode"}, {"mode", mode == FocusMode::ContinuousAutoFocus ? "continuous" : "single-shot"}});
    if (focusModeChanged)
        focusModeChanged(mode);
}

bool WebCamera::deliver(const CameraFrame& frame) {
    if (!running_ || !onFrame_)
        return false;
    // Only frames actually handed on are counted.
    ++framesDelivered;
    // The handler may stop the camera (a shot, a code read): it keeps its own copy.
    auto handler = onFrame_;
    handler(frame);
    return true;
}

} // namespace morvane
