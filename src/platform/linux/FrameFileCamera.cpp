/*
 * Plays a YUV4MPEG2 file as a camera. The nested Y4m reader parses the header on the first start,
 * then yields one grey plane per FRAME record and skips that frame's chroma bytes. start posts a
 * delivery to the run loop. Each delivery reads a frame, converts it with frameFromGrey and hands
 * it to the callback, then posts the next only if the camera is still running, so deliveries never
 * overlap. The shared `alive_` flag is cleared by the destructor and makes posted deliveries give
 * up. At the end of the file, running is cleared before `ended` is called.
 */
#include "platform/linux/FrameFileCamera.h"

#include "platform/linux/GreyFrame.h"

#include <fstream>
#include <sstream>

namespace morvane {

// An open .y4m file: its size, its chroma layout and the stream at the next frame.
struct FrameFileCamera::Y4m {
    std::ifstream in;
    int width = 0;
    int height = 0;
    // For 4:2:0 this is two chroma planes of a quarter size each; for mono it is zero.
    size_t chromaBytes = 0; // after the grey plane of each frame

    // Reads the header; false when the file is not a YUV4MPEG2 video this camera plays.
    bool open(const std::filesystem::path& path, std::string& error) {
        in.open(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path.string();
            return false;
        }
        std::string header;
        if (!std::getline(in, header) || header.rfind("YUV4MPEG2 ", 0) != 0) {
            error = path.string() + " is not a YUV4MPEG2 video";
            return false;
        }
        // Skips the 10 characters of "YUV4MPEG2 "; the parameters are letter-prefixed words such
        // as "W640 H480 C420jpeg".
        std::istringstream words(header.substr(10));
        // The layout assumed when the header has no C parameter.
        std::string chroma = "420jpeg";
        for (std::string w; words >> w;) {
            if (w[0] == 'W')
                width = std::atoi(w.c_str() + 1);
            else if (w[0] == 'H')
                height = std::atoi(w.c_str() + 1);
            else if (w[0] == 'C')
                chroma = w.substr(1);
        }
        // Also catches a missing W or H, which leaves the size at 0.
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
            error = path.string() + ": the video has no usable size";
            return false;
        }
        // Odd sizes round up: for 641×481 the quarter is 321×241 = 77361, so 154722 chroma bytes
        // follow each grey plane.
        const size_t quarter = size_t((width + 1) / 2) * size_t((height + 1) / 2);
        // Every layout whose name starts with "420" has the same chroma size.
        if (chroma.rfind("420", 0) == 0)
            chromaBytes = 2 * quarter;
        else if (chroma == "mono")
            chromaBytes = 0;
        else {
            error = path.string() + ": chroma layout " + chroma + " is not played (4:2:0 or mono only)";
            return false;
        }
        return true;
    }

    // The next frame's grey plane; nothing at the end of the file (or a cut-off frame).
    std::optional<Image> next() {
        std::string marker;
        // The FRAME line may carry parameters after the word; they are ignored.
        if (!std::getline(in, marker) || marker.rfind("FRAME", 0) != 0)
            return std::nullopt;
        Image grey = Image::make(width, height, PixelFormat::Grey8);
        for (int y = 0; y < height; ++y)
            if (!in.read(reinterpret_cast<char*>(grey.row(y)), width))
                return std::nullopt;
        in.ignore(static_cast<std::streamsize>(chromaBytes));
        // A frame whose chroma is cut short also counts as the end.
        if (!in)
            return std::nullopt;
        return grey;
    }
};

FrameFileCamera::FrameFileCamera(RunLoop& loop, std::filesystem::path file) : loop_(loop), file_(std::move(file)) {}

FrameFileCamera::~FrameFileCamera() {
    *alive_ = false;
}

bool FrameFileCamera::start(std::function<void(const CameraFrame&)> onFrame, std::string& error) {
    // A second start while running keeps the first callback.
    if (running_)
        return true;
    // The file is opened once only, so start after stop resumes at the next unread frame.
    if (!video_) {
        auto video = std::make_unique<Y4m>();
        if (!video->open(file_, error))
            return false;
        video_ = std::move(video);
    }
    onFrame_ = std::move(onFrame);
    running_ = true;
    deliverNext();
    return true;
}

void FrameFileCamera::stop() {
    running_ = false;
}

void FrameFileCamera::deliverNext() {
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive] {
        // A stop before this runs drops the delivery, and nothing further is posted.
        if (!alive.lock() || !running_)
            return;
        std::optional<Image> grey = video_->next();
        if (!grey) {
            // Cleared before `ended`, so that handler sees the camera stopped and may start it
            // again.
            running_ = false;
            if (ended)
                ended();
            return;
        }
        const CameraFrame frame = frameFromGrey(*grey);
        ++delivered_;
        onFrame_(frame);
        // The callback may have called stop, in which case the chain ends here.
        if (running_)
            deliverNext();
    });
}

} // namespace morvane
