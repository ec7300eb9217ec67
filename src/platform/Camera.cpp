/*
 * Gives the current environment one shared camera: whatever setShared installed, or else a camera
 * that never starts. The slot lives and dies with the environment.
 */
#include "platform/Camera.h"

#include "platform/Facility.h"

namespace morvane {

namespace {
class NoCamera : public Camera {
public:
    bool start(std::function<void(const CameraFrame&)>, std::string& error) override {
        error = "no camera";
        return false;
    }
    void stop() override {}
    bool running() const override { return false; }
};
} // namespace

std::shared_ptr<Camera> Camera::shared() {
    return FacilitySlot<Camera>::current().pointer([] { return std::make_shared<NoCamera>(); });
}

void Camera::setShared(std::shared_ptr<Camera> camera) {
    FacilitySlot<Camera>::current().set(std::move(camera));
}

} // namespace morvane
