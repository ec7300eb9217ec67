#pragma once
#include "platform/Camera.h"
#include "platform/RunLoop.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace morvane {

// A camera that plays a recorded video: a YUV4MPEG2 (.y4m) file, 4:2:0 or mono, whose
// grey plane becomes each frame (scaled to 640×480 when recorded at another size). Frames
// are delivered on the run loop one after another, each once the previous one has been
// handled, as a camera that drops late frames would; at the end of the file delivery
// stops and `ended` is told. It has no focus and no torch.
class FrameFileCamera : public Camera {
public:
    FrameFileCamera(RunLoop& loop, std::filesystem::path file);
    ~FrameFileCamera() override;

    bool start(std::function<void(const CameraFrame&)> onFrame, std::string& error) override;
    void stop() override;
    bool running() const override { return running_; }

    std::function<void()> ended;
    int framesDelivered() const { return delivered_; }

private:
    struct Y4m;
    void deliverNext();
    RunLoop& loop_;
    std::filesystem::path file_;
    std::unique_ptr<Y4m> video_;
    std::function<void(const CameraFrame&)> onFrame_;
    bool running_ = false;
    int delivered_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
