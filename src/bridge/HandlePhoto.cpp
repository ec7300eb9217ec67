/*
 * Lets the user take a picture or choose one from the album. It writes the picture as a PNG in the
 * documents folder and hands that file to the shared upload with the picture type. The action
 * sheet and the picker answer through callbacks. The upload is posted to the event loop only after
 * the file is written.
 */
#include "bridge/HandlePhoto.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Logger.h"
#include "platform/PicturePicker.h"
#include "services/MorvaneQRAPP.h"

namespace morvane {

void HandlePhoto::performActionWithController(HostController* host, bool) {
    setHost(host);
    env().ui().actionSheet("", "取消", {"拍照", "从相册选择"}, [this](int index) {
        // Index 0 is the cancel button, and 1 and 2 are the two sheet entries in order, so any
        // other index leaves without picking.
        if (index != 1 && index != 2)
            return;
        const auto source = index == 1 ? PicturePicker::Source::Camera : PicturePicker::Source::PhotoLibrary;
        env().picturePicker().pick(source, true, [this](std::optional<Image> picture) {
            if (picture)
                imagePicked(*picture);
        });
    });
}

void HandlePhoto::imagePicked(const Image& picked) {
    Image picture = picked;
    // The tall phone screen's pictures carry a stray first row and column.
    if (MorvaneQRAPP::resolution() == "640x1136")
        picture = imaging::crop(
            picture, {1, 1, static_cast<double>(picture.displayWidth()), static_cast<double>(picture.displayHeight())});
    // An empty encoding counts as a failure just like a failed write, so no empty file is ever
    // uploaded.
    const std::string png = imaging::encodePng(picture);
    const auto file = env().paths().documents / kPhotoFile;
    if (png.empty() || !writeFileAtomic(file, png)) {
        Logger::log("photo: cannot write " + file.string());
        showAlert("温馨提示", "图片上传失败,请重新上传!", std::nullopt, {"确定"});
        return;
    }
    // The path is captured by value, and the upload starts from the loop after this callback has
    // returned.
    env().loop().post([this, file] {
        upload(file, kPictureType, {"图片上传成功!", "图片上传失败!", "图片上传失败,请重新上传!"});
    });
}

} // namespace morvane
