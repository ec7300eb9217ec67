#pragma once
#include "bridge/AudioView.h"
#include "bridge/HandleUpload.h"

#include <memory>

namespace morvane {

// "audio": lays the recording panel over the page's screen; a recording the user chooses
// to use is uploaded and the page gets the server's answer.
class HandleAudio : public HandleUpload, public AudioViewDelegate, public std::enable_shared_from_this<HandleAudio> {
public:
    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // The panel while it is shown.
    std::shared_ptr<AudioView> audioView() const { return view_; }

    void audioViewCancle(AudioView& view) override;
    void audioViewUseStorePath(AudioView& view, const std::string& path) override;

private:
    void removePanel();
    std::shared_ptr<AudioView> view_;
};

} // namespace morvane
