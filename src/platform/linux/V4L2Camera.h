#pragma once
#include "platform/Camera.h"
#include "platform/RunLoop.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace morvane {

// A video device through libv4l2 (which converts whatever the device sends): 640×480
// frames captured on a thread of its own and handed to the run loop one at a time; a frame
// captured while the previous one is still being handled is dropped. Focus follows the
// device's automatic-focus controls and the torch its flash control, where it has them.
class V4L2Camera : public Camera {
public:
    V4L2Camera(RunLoop& loop, std::filesystem::path device);
    ~V4L2Camera() override;

    bool start(std::function<void(const CameraFrame&)> onFrame, std::string& error) override;
    void stop() override;
    bool running() const override { return running_; }

    bool isFocusModeSupported(FocusMode mode) const override;
    bool lockForConfiguration(std::string& description, std::string& reason) override;
    void setFocusMode(FocusMode mode) override;

    bool hasTorch() const override { return hasTorch_; }
    void setTorch(bool on) override;
    bool torchOn() const override;

    int framesDelivered() const { return delivered_; }
    int framesDropped() const { return dropped_; }

private:
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    bool open(std::string& error);
    void close();
    bool queryControls();
    void captureLoop();
    void hand(const uint8_t* bgr, size_t bytes);
    bool setControl(uint32_t id, int32_t value);

    RunLoop& loop_;
    std::filesystem::path device_;
    int fd_ = -1;
    int width_ = 0;
    int height_ = 0;
    int bytesPerLine_ = 0;
    std::vector<Buffer> buffers_;
    std::function<void(const CameraFrame&)> onFrame_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> inFlight_{false};
    std::atomic<int> delivered_{0};
    std::atomic<int> dropped_{0};
    bool hasAutoFocus_ = false;
    bool hasFocusStart_ = false;
    bool hasTorch_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
