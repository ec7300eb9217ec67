#pragma once
#include <functional>
#include <memory>
#include <string>

namespace morvane {

// A full-screen player for a media address. `ended` is called once, on the run loop,
// when playback is over (or could not start).
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    virtual void play(const std::string& url, std::function<void()> ended) = 0;
};

} // namespace morvane
