#include "bridge/HandleAudio.h"

#include "platform/Environment.h"

namespace morvane {

void HandleAudio::performActionWithController(HostController* host, bool) {
    setHost(host);
    // The recording lives in the client's own temporary folder, not a shared one.
    view_ = AudioView::create(env().paths().home / "tmp" / AudioView::kSoundFileName);
    view_->delegate = weak_from_this();
    env().ui().present(view_);
}

void HandleAudio::removePanel() {
    if (!view_)
        return;
    view_.reset();
    env().ui().dismiss();
}

void HandleAudio::audioViewCancle(AudioView&) {
    removePanel();
}

void HandleAudio::audioViewUseStorePath(AudioView&, const std::string& path) {
    removePanel();
    upload(path, kSoundType, {"上传成功!", "上传失败!", "上传失败!"});
}

} // namespace morvane
