/*
 * Captures frames from a Video4Linux device through libv4l2. open checks the device, asks for
 * 640×480 BGR, maps the driver's buffers and starts streaming, and start then runs captureLoop on
 * its own thread. That loop polls, dequeues a filled buffer, hands it on and requeues it. hand
 * converts the frame to BGRA, or to grey through frameFromGrey when the device kept another size,
 * and posts one frame at a time to the run loop. running_, inFlight_ and alive_ are shared by the
 * capture thread, the run loop and the destructor. Focus and torch map to the device controls that
 * queryControls finds.
 */
#include "platform/linux/V4L2Camera.h"

#include "platform/linux/GreyFrame.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The driver may grant a different number of buffers; open maps and queues as many as it grants.
constexpr unsigned kBufferCount = 4;
// How often the capture thread looks whether it was stopped while no frame arrives.
constexpr int kPollMs = 200;

// Repeats a request interrupted by a signal, so callers see only real failures.
int xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do
        r = v4l2_ioctl(fd, request, arg);
    while (r == -1 && errno == EINTR);
    return r;
}

// Turns an errno from opening the device into a message for the user; any other error falls back
// to strerror.
std::string openProblem(const std::string& device, int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return "no camera at " + device;
    case EBUSY:
        return device + " is busy (another program is using the camera)";
    case EACCES:
    case EPERM:
        return "no permission to open " + device + " (is the user in the \"video\" group?)";
    default:
        return "cannot open " + device + ": " + std::strerror(error);
    }
}

} // namespace

V4L2Camera::V4L2Camera(RunLoop& loop, std::filesystem::path device) : loop_(loop), device_(std::move(device)) {}

// Posted frames hold only a weak reference to alive_, which dies with this object, so a frame
// delivered after destruction returns without touching it. stop joins the capture thread before
// the device is released.
V4L2Camera::~V4L2Camera() {
    *alive_ = false;
    stop();
}

bool V4L2Camera::open(std::string& error) {
    const std::string device = device_.string();
    // The device is checked before libv4l2 takes it over, which would only complain on
    // standard error about a file that is not a camera.
    struct stat info {};
    // A path that does not exist passes this check; the open below then reports it as "no camera".
    if (::stat(device.c_str(), &info) == 0 && !S_ISCHR(info.st_mode)) {
        error = device + " is not a video device";
        return false;
    }
    // O_NONBLOCK makes DQBUF return EAGAIN instead of waiting, so the capture thread blocks only
    // in poll, where kPollMs bounds the wait.
    const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = openProblem(device, errno);
        return false;
    }
    v4l2_capability cap{};
    if (::ioctl(fd, VIDIOC_QUERYCAP, &cap) == -1) {
        ::close(fd);
        error = device + " is not a video device";
        return false;
    }
    fd_ = v4l2_fd_open(fd, 0);
    if (fd_ < 0) {
        ::close(fd);
        error = device + " cannot be used through libv4l2";
        return false;
    }
    // When DEVICE_CAPS is set, device_caps describes this node alone, while capabilities covers
    // the whole physical device.
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        error = device + " is not a video capture device";
        return false;
    }
    // libv4l2 converts from the device's own format to packed BGR.
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = kWidth;
    fmt.fmt.pix.height = kHeight;
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &fmt) == -1) {
        error = errno == EBUSY ? openProblem(device, EBUSY) : device + " refuses a picture format";
        return false;
    }
    // The driver may adjust the request. Any size it keeps is accepted, but a format other than
    // BGR24, or a zero size, is not.
    if (fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24 || fmt.fmt.pix.width == 0 || fmt.fmt.pix.height == 0) {
        error = device + " cannot deliver colour frames";
        return false;
    }
    width_ = int(fmt.fmt.pix.width);
    height_ = int(fmt.fmt.pix.height);
    // Rows may be padded beyond width×3; zero means no padding, so 640 pixels give 1920 bytes a
    // row.
    bytesPerLine_ = fmt.fmt.pix.bytesperline ? int(fmt.fmt.pix.bytesperline) : width_ * 3;

    v4l2_requestbuffers req{};
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // Zero granted buffers counts as a failure even when the ioctl succeeds.
    if (xioctl(fd_, VIDIOC_REQBUFS, &req) == -1 || req.count == 0) {
        error = errno == EBUSY ? openProblem(device, EBUSY) : device + " has no capture buffers";
        return false;
    }
    for (unsigned i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &buf) == -1) {
            error = device + " has no capture buffers";
            return false;
        }
        // Each buffer is mapped shared, so the frames the driver writes appear at start without a
        // copy. buffers_ keeps the start and length that close needs to unmap it.
        void* start = v4l2_mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buf.m.offset);
        if (start == MAP_FAILED) {
            error = device + ": cannot map its capture buffers";
            return false;
        }
        buffers_.push_back({start, buf.length});
        // Every buffer is queued before STREAMON, so the driver has somewhere to write from the
        // first frame.
        if (xioctl(fd_, VIDIOC_QBUF, &buf) == -1) {
            error = device + ": cannot queue its capture buffers";
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) == -1) {
        error = errno == EBUSY ? openProblem(device, EBUSY) : device + " does not start capturing";
        return false;
    }
    queryControls();
    return true;
}

// Streaming stops before the buffers are unmapped and the descriptor is closed. An fd_ of -1 marks
// the camera closed, so a second close does nothing.
void V4L2Camera::close() {
    if (fd_ < 0)
        return;
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    xioctl(fd_, VIDIOC_STREAMOFF, &type);
    for (const Buffer& b : buffers_)
        v4l2_munmap(b.start, b.length);
    buffers_.clear();
    v4l2_close(fd_);
    fd_ = -1;
}

bool V4L2Camera::queryControls() {
    // A control counts only when the driver knows it and has not marked it disabled.
    auto has = [this](uint32_t id) {
        v4l2_queryctrl q{};
        q.id = id;
        return xioctl(fd_, VIDIOC_QUERYCTRL, &q) == 0 && !(q.flags & V4L2_CTRL_FLAG_DISABLED);
    };
    hasAutoFocus_ = has(V4L2_CID_FOCUS_AUTO);
    hasFocusStart_ = has(V4L2_CID_AUTO_FOCUS_START);
    hasTorch_ = has(V4L2_CID_FLASH_LED_MODE);
    return true;
}

bool V4L2Camera::start(std::function<void(const CameraFrame&)> onFrame, std::string& error) {
    // A second start while running succeeds and keeps the first onFrame handler.
    if (running_)
        return true;
    // A failed open may leave the descriptor and some buffers set up, and close releases them.
    if (!open(error)) {
        close();
        return false;
    }
    // onFrame_ and running_ are set before the thread exists, because the loop reads them at once.
    onFrame_ = std::move(onFrame);
    running_ = true;
    thread_ = std::thread([this] { captureLoop(); });
    return true;
}

void V4L2Camera::stop() {
    // Clearing running_ ends captureLoop within about kPollMs, so join returns before close takes
    // the device away.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    close();
}

void V4L2Camera::captureLoop() {
    while (running_) {
        pollfd p{fd_, POLLIN, 0};
        // poll returns 0 after kPollMs with no frame, so running_ is rechecked at least that
        // often.
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &buf) == -1) {
            if (errno == EAGAIN)
                continue;
            break; // the device went away
        }
        // An index outside buffers_ is not handed on, but it is still requeued so the driver keeps
        // the buffer.
        if (buf.index < buffers_.size())
            hand(static_cast<const uint8_t*>(buffers_[buf.index].start), buf.bytesused);
        xioctl(fd_, VIDIOC_QBUF, &buf);
    }
    // Clearing running_ here lets running() report a capture that ended through an error.
    running_ = false;
}

// Copies a captured frame for the run loop, unless the previous one is still there.
void V4L2Camera::hand(const uint8_t* bgr, size_t bytes) {
    // The last row need not be padded: 480 rows of 1920 bytes need 1920×479 + 1920 = 921600 bytes.
    // A shorter frame is ignored.
    if (bytes < size_t(bytesPerLine_) * size_t(height_ - 1) + size_t(width_) * 3)
        return;
    // exchange sets the flag and returns its old value in one step, so at most one frame waits on
    // the run loop; the posted task clears the flag.
    if (inFlight_.exchange(true)) {
        ++dropped_;
        return;
    }
    CameraFrame frame;
    if (width_ == kWidth && height_ == kHeight) {
        frame.width = kWidth;
        frame.height = kHeight;
        // BGR becomes BGRA with opaque alpha at 4 bytes a pixel: 2560 bytes a row, 1228800 in all.
        frame.bytesPerRow = kWidth * 4;
        frame.bgra.resize(size_t(frame.bytesPerRow) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* src = bgr + size_t(y) * bytesPerLine_;
            uint8_t* dst = frame.bgra.data() + size_t(y) * frame.bytesPerRow;
            for (int x = 0; x < kWidth; ++x, src += 3, dst += 4) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
                dst[3] = 255;
            }
        }
    } else {
        // A device that keeps its own size: grey, scaled to the size the screen expects.
        Image grey = Image::make(width_, height_, PixelFormat::Grey8);
        // The weights add up to 256, so the shift brings the sum back to 0–255. White gives
        // 255×256 >> 8 = 255.
        for (int y = 0; y < height_; ++y) {
            const uint8_t* src = bgr + size_t(y) * bytesPerLine_;
            uint8_t* dst = grey.row(y);
            for (int x = 0; x < width_; ++x, src += 3)
                dst[x] = uint8_t((src[0] * 29 + src[1] * 150 + src[2] * 77) >> 8);
        }
        frame = frameFromGrey(grey);
    }
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive, frame = std::move(frame)] {
        if (!alive.lock())
            return;
        // A frame posted just before stop is not delivered. inFlight_ is still cleared, so a later
        // start can deliver again.
        if (running_) {
            ++delivered_;
            onFrame_(frame);
        }
        inFlight_ = false;
    });
}

// Fails when the device is closed or the driver refuses the value.
bool V4L2Camera::setControl(uint32_t id, int32_t value) {
    if (fd_ < 0)
        return false;
    v4l2_control c{};
    c.id = id;
    c.value = value;
    return xioctl(fd_, VIDIOC_S_CTRL, &c) == 0;
}

bool V4L2Camera::isFocusModeSupported(FocusMode mode) const {
    switch (mode) {
    // Locked and continuous focus need only the automatic-focus switch; one-shot focus also needs
    // the start trigger.
    case FocusMode::Locked:
    case FocusMode::ContinuousAutoFocus:
        return hasAutoFocus_;
    case FocusMode::AutoFocus:
        return hasAutoFocus_ && hasFocusStart_;
    }
    return false;
}

// Succeeds whenever the device is open; otherwise it fills description and reason and fails.
bool V4L2Camera::lockForConfiguration(std::string& description, std::string& reason) {
    if (fd_ >= 0)
        return true;
    description = "The camera cannot be configured";
    reason = "the camera is not running";
    return false;
}

void V4L2Camera::setFocusMode(FocusMode mode) {
    if (!isFocusModeSupported(mode))
        return;
    // Locked and AutoFocus both switch automatic focus off, and AutoFocus then triggers one focus
    // run. focusModeChanged is called only when the switch was accepted.
    const bool continuous = mode == FocusMode::ContinuousAutoFocus;
    if (!setControl(V4L2_CID_FOCUS_AUTO, continuous ? 1 : 0))
        return;
    if (mode == FocusMode::AutoFocus)
        setControl(V4L2_CID_AUTO_FOCUS_START, 1);
    if (focusModeChanged)
        focusModeChanged(mode);
}

void V4L2Camera::setTorch(bool on) {
    // Without a flash control the request is ignored.
    if (hasTorch_)
        setControl(V4L2_CID_FLASH_LED_MODE, on ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE);
}

bool V4L2Camera::torchOn() const {
    // Reads the control back from the device, so the answer reflects what the driver applied
    // rather than the last request.
    if (!hasTorch_ || fd_ < 0)
        return false;
    v4l2_control c{};
    c.id = V4L2_CID_FLASH_LED_MODE;
    return xioctl(fd_, VIDIOC_G_CTRL, &c) == 0 && c.value == V4L2_FLASH_LED_MODE_TORCH;
}

} // namespace morvane
