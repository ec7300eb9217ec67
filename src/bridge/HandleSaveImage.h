#pragma once
#include "bridge/HandleAct.h"
#include "platform/PhotoLibrary.h"

#include <memory>

namespace morvane {

// "saveimage": downloads the picture at the content's address into the client's album.
// A failed download is silent; a reply that is no picture, or a picture that cannot be
// written, is reported as a failure with its reason, never as saved.
class HandleSaveImage : public HandleAct {
public:
    static constexpr const char* kAlbum = "Morvane二维码";

    void performActionWithController(HostController* host, bool shouldConfirm) override;

    // The album the pictures go to (the platform's photo library unless set).
    std::shared_ptr<PhotoLibrary> library;

private:
    void save(const std::string& bytes);
};

} // namespace morvane
