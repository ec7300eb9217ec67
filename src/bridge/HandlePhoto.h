#pragma once
#include "bridge/HandleUpload.h"
#include "platform/Imaging.h"

namespace morvane {

// "photo": takes a picture with the camera or picks one from the album, writes it as
// "uploadphoto.png" in the documents and uploads it; the page gets the server's answer.
class HandlePhoto : public HandleUpload {
public:
    static constexpr const char* kPhotoFile = "uploadphoto.png";

    void performActionWithController(HostController* host, bool shouldConfirm) override;
    // A picture chosen in the picker.
    void imagePicked(const Image& picture);
};

} // namespace morvane
