/*
 * Runs the code display screen. When the view loads it renders the content into the shared file
 * once and keeps the PNG bytes in memory. Later renderings by other screens therefore do not
 * change what this screen shows, saves or shares, and it refuses both when it holds no picture.
 * Opening and sharing post a statistics action chosen by the content kind. The size selector
 * recomputes the frame around a fixed centre.
 */
#include "create/QRViewController.h"

#include "bridge/HandleAct.h"
#include "create/QRCodeCreat.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"
#include "scanresult/RegularContent.h"
#include "services/Statistics.h"

#include <map>

namespace morvane {

// Without a given photo library, the platform's own library is used.
QRViewController::QRViewController(std::string qr, std::string kind, bool fromHandle, std::shared_ptr<PhotoLibrary> lib)
    : qrString(std::move(qr)), shareSortString(std::move(kind)), isFromHandle(fromHandle),
      library(lib ? std::move(lib) : makePhotoLibrary()) {}

int QRViewController::actionForKind(const std::string& kind) {
    // An unknown kind gives 0, which viewDidLoad still posts.
    static const std::map<std::string, int> actions{{"http", 40}, {"namecard", 41}, {"tel", 42},     {"sms", 43},
                                                    {"text", 44}, {"email", 46},    {"schedule", 47}};
    auto it = actions.find(kind);
    return it == actions.end() ? 0 : it->second;
}

// Email gives 64, sms gives 63, and every other kind gives 62.
int QRViewController::shareActionForKind(const std::string& kind) {
    if (kind == "email")
        return 64;
    if (kind == "sms")
        return 63;
    return 62;
}

std::string QRViewController::shareQuery(const std::string& kind, const std::string& shareText, const std::string& qr,
                                         const std::string& imagePath) {
    // The handler's query reader splits at "&" and joins pieces written "&amp;" back, so an
    // address such as "http://a.cn/?x=1&y=2" reaches it whole only with its "&" written so.
    auto value = [](const std::string& v) { return text::replaceAll(v, "&", "&amp;"); };
    // Only "http" also carries the content itself as url. For example, shareText "a&b" is sent as
    // "body=a&amp;b".
    if (kind == "http")
        return "body=" + value(shareText) + "&url=" + value(qr) + "&images=" + value(imagePath);
    return "body=" + value(shareText) + "&images=" + value(imagePath);
}

void QRViewController::viewDidLoad() {
    // The guard makes a second call neither render again nor post the statistics twice.
    if (loaded_)
        return;
    loaded_ = true;
    Statistics::shared().PostActionStat(actionForKind(shareSortString));

    qrImageView = ImageView{};
    qrImageView.frame = initialFrame_;
    // This call overwrites the shared file and returns 0 when rendering failed.
    modules = QRCodeCreat::renderShared(qrString);
    if (modules > 0) {
        qrImageView.file = QRCodeCreat::sharePath();
        // If reading the file fails, the picture stays empty and the failure notice below is
        // shown.
        if (auto png = readFile(qrImageView.file))
            qrImageView.png = std::move(*png);
    }
    if (!qrImageView.shown()) {
        // The shared file may still hold an earlier code: show nothing rather than that.
        modules = 0;
        env().ui().notice("温馨提示", "二维码生成失败,内容过长或无法写入图片");
    }
}

void QRViewController::segmentedControlChanged(int index) {
    // Index 1 gives a side of 250*230/350 ≈ 164.3 around the centre (160, 155), so x ≈ 77.9. Index
    // 2 gives a side of about 85.7. An out-of-range index keeps the current size.
    static constexpr double kScales[] = {1.0, 230.0 / 350.0, 120.0 / 350.0};
    if (index < 0 || index > 2)
        return;
    segmentedControl = index;
    const double cx = initialFrame_.x + initialFrame_.width / 2;
    const double cy = initialFrame_.y + initialFrame_.height / 2;
    const double side = initialFrame_.width * kScales[index];
    qrImageView.frame = index == 0 ? initialFrame_ : Rect{cx - side / 2, cy - side / 2, side, side};
}

void QRViewController::saveImageToAlbum() {
    if (!qrImageView.shown())
        return;
    // The answer may come after the screen has gone: then nobody is left to tell.
    std::weak_ptr<QRViewController> weak = weak_from_this();
    // `owned` records whether a shared_ptr held the screen when the save started. If it did and
    // the screen is gone, the callback returns. A screen that was never shared-owned still gets
    // its feedback through `this`.
    const bool owned = !weak.expired();
    library->saveImage(qrImageView.png, kAlbum, [this, weak, owned](int error) {
        auto keep = weak.lock();
        if (owned && !keep)
            return;
        // The feedback is stored for the front end and its text is shown as a toast.
        feedback = saveFeedback(error);
        env().ui().toast(feedback->text);
    });
}

// 0 means success (3 s); a denied photo permission gets the settings hint; any other error gets
// the general failure text (5 s each).
QRViewController::Feedback QRViewController::saveFeedback(int error) {
    if (error == 0)
        return {"correct.png", "图片保存成功!", 3.0};
    if (error == PhotoLibrary::kAccessDenied)
        return {"wrong.png", "请进入“设置->隐私->照片“中打开Morvane二维码的”照片“权限", 5.0};
    return {"wrong.png", "图片保存失败,请稍侯再试〜〜", 5.0};
}

void QRViewController::shareAction() {
    // Without a picture of its own the screen has nothing to share: the shared file may
    // belong to another code.
    if (!qrImageView.shown())
        return;
    // Without a "share" handler nothing is shared, but the share statistic is still posted.
    if (auto handler = HandleAct::handlerFor("share")) {
        // The share text comes from the kind's configured content, or "" when there is none.
        const std::string text = RegularContent::findShareContentWithTypeEN(shareSortString).value_or("");
        handler->query = shareQuery(shareSortString, text, qrString, QRCodeCreat::sharePath().string());
        handler->performActionWithController(this, true);
    }
    Statistics::shared().PostActionStat(shareActionForKind(shareSortString));
}

void QRViewController::backAction() {
    // A screen opened from a handler was presented, so it is dismissed rather than popped.
    if (isFromHandle)
        env().ui().dismiss();
    else
        env().ui().pop();
}

} // namespace morvane
