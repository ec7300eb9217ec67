/*
 * Downloads the content's address and saves the reply in the album as a PNG. The reply is decoded
 * first, so any format the imaging layer reads is re-encoded before saving. The photo library is
 * made on first use unless one was set.
 */
#include "bridge/HandleSaveImage.h"

#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/Text.h"

namespace morvane {

void HandleSaveImage::performActionWithController(HostController* host, bool) {
    setHost(host);
    if (content.empty() || !text::isUrlValid(content))
        return;
    HttpRequest request;
    request.url = content;
    env().http().send(request, [this](HttpResponse response) {
        if (!response.ok())
            return;
        save(response.body);
    });
}

void HandleSaveImage::save(const std::string& bytes) {
    // A failed decode carries its reason in error, which the alert shows to the user.
    ImageLoad picture = imaging::decode(bytes);
    if (!picture) {
        showAlert("提示", "保存失败: " + picture.error, std::nullopt, {"确定"});
        return;
    }
    const std::string png = imaging::encodePng(*picture.image);
    if (png.empty()) {
        showAlert("提示", "保存失败: the picture cannot be encoded", std::nullopt, {"确定"});
        return;
    }
    // A library set from outside is kept; only an unset one is replaced.
    if (!library)
        library = makePhotoLibrary();
    // 0 means saved. The callback captures nothing, so it reads no handler state.
    library->saveImage(png, kAlbum, [](int error) {
        if (error == 0)
            showAlert("提示", "保存成功!", std::nullopt, {"确定"});
        else if (error == PhotoLibrary::kAccessDenied)
            showAlert("提示", "保存失败: the pictures folder may not be written", std::nullopt, {"确定"});
        else
            showAlert("提示", "保存失败: the picture could not be written", std::nullopt, {"确定"});
    });
}

} // namespace morvane
