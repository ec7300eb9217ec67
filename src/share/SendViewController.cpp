/*
 * Drives the Weibo send screen. viewDidLoad copies the shared text and picks the title from
 * sharedWhere, textViewDidChange keeps the send button in step with the text, and buttonClick
 * closes, sends or locates. Tencent sends go through the shared Tencent client with this screen as
 * delegate. Sina sends log the library in with any stored authorisation and upload once it reports
 * the login.
 */
#include "share/SendViewController.h"

#include "platform/Environment.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

SendViewController::~SendViewController() {
    if (location_)
        location_->stopUpdating();
    // The screen stops being the library's delegate when it goes.
    if (sinaDelegate_ && Environment::hasCurrent())
        env().sinaWeibo().setDelegate(nullptr);
}

void SendViewController::viewDidLoad() {
    inputText = sharedText;
    env().ui().focus("inputTextView");
    locationCompleted = false;
    textNumberHidden = true;
    titleLabel = sharedWhere == 1 ? "腾讯微博" : "新浪微博";
    // Running the change handler once sets the button for the copied text: an empty shared text
    // leaves it disabled at half opacity.
    textViewDidChange(inputText);
}

// The send button follows the text as it is after the change: an empty text cannot be sent.
void SendViewController::textViewDidChange(const std::string& text) {
    inputText = text;
    sendEnabled = !text.empty();
    sendAlpha = sendEnabled ? 1.0 : 0.5;
}

void SendViewController::buttonClick(int tag) {
    switch (tag) {
    case 0:
        close();
        break;
    case 1:
        // A disabled send button ignores taps, so an empty text is never sent.
        if (!sendEnabled)
            return;
        if (sharedWhere == 1)
            sendTencent();
        else
            sendSina();
        break;
    case 2:
        locate();
        break;
    default:
        break;
    }
}

void SendViewController::locate() {
    // Each tap makes a new lookup; when none can be created the tap does nothing.
    location_ = Location::create();
    if (!location_)
        return;
    spinning = true;
    // The callbacks hold the screen weakly, so a released screen ignores late answers.
    std::weak_ptr<SendViewController> weak = weak_from_this();
    location_->startUpdating(
        [weak](double lat, double lon) {
            auto self = weak.lock();
            if (!self)
                return;
            self->location_->stopUpdating();
            self->spinning = false;
            // A position on the equator or the zero meridian counts as no position.
            if (lat == 0 || lon == 0)
                return;
            self->locationSelected = true;
            self->locationCompleted = true;
            self->latitude = lat;
            self->longitude = lon;
            // Only the Tencent path copies the position to the shared client, which sendPicture
            // reads as latitude, longitude.
            if (self->sharedWhere == 1)
                QQWeiBoShared::sharedQQWeibo().location = std::make_pair(lat, lon);
        },
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->location_->stopUpdating();
            self->spinning = false;
            self->locationSelected = false;
            self->locationCompleted = false;
        });
}

void SendViewController::sendTencent() {
    QQWeiBoShared& qq = QQWeiBoShared::sharedQQWeibo();
    // The client keeps this screen as a weak delegate, and sendQQWeiboFinish, called only after a
    // successful post, closes it.
    qq.delegate = std::static_pointer_cast<QQWeiBoDelegate>(shared_from_this());
    qq.uploadImage(image, inputText, locationCompleted);
}

void SendViewController::sendSina() {
    SinaWeibo& sina = env().sinaWeibo();
    // sinaDelegate_ records that this screen became the library's delegate, so the destructor
    // clears it.
    sina.setDelegate(this);
    sinaDelegate_ = true;
    const auto stored = env().preferences().get(kSinaAuthKey);
    // Stored authorisation is handed over only when all three keys exist; a missing refresh_token
    // becomes empty.
    if (stored && stored->is_object() && stored->contains("AccessTokenKey") && stored->contains("ExpirationDateKey") &&
        stored->contains("UserIDKey")) {
        SinaWeibo::AuthData data;
        data.accessToken = stored->value("AccessTokenKey", "");
        data.expirationDate = stored->value("ExpirationDateKey", "");
        data.userID = stored->value("UserIDKey", "");
        data.refreshToken = stored->value("refresh_token", "");
        sina.setAuthData(data);
    }
    sina.logIn();
}

void SendViewController::sinaweiboDidLogIn() {
    SinaWeibo& sina = env().sinaWeibo();
    const auto data = sina.authData();
    env().preferences().set(kSinaAuthKey, {{"AccessTokenKey", data.accessToken},
                                           {"ExpirationDateKey", data.expirationDate},
                                           {"UserIDKey", data.userID},
                                           {"refresh_token", data.refreshToken}});
    env().preferences().synchronize();
    // The upload starts only after the login callback, which stores the authorisation first so a
    // later share can reuse it.
    sina.requestWithPath("statuses/upload.json", inputText, image, "POST");
}

void SendViewController::sinaweiboLogInDidFail() {
    env().ui().notice("新浪微博提示", "登陆失败,请重新尝试!");
}

void SendViewController::sinaweiboDidLogOut() {
    env().preferences().remove(kSinaAuthKey);
}

void SendViewController::sinaweiboAccessTokenInvalidOrExpired() {
    // An invalid token is forgotten and a new login started, whose success uploads again through
    // sinaweiboDidLogIn.
    env().preferences().remove(kSinaAuthKey);
    env().sinaWeibo().logIn();
}

void SendViewController::sinaweiboRequestDidFinish(const std::string& url, bool ok) {
    if (!endsWith(url, "statuses/upload.json"))
        return;
    if (ok) {
        env().ui().notice("新浪微博提示", "分享成功!");
        close();
    } else {
        env().ui().notice("新浪微博提示", "分享失败,请重新尝试!");
    }
}

void SendViewController::sendQQWeiboFinish(bool) {
    close();
}

void SendViewController::close() {
    // closed guards against a second dismissal, for example when a success callback and the cancel
    // button both close.
    if (closed)
        return;
    closed = true;
    if (location_)
        location_->stopUpdating();
    env().ui().dismiss();
}

} // namespace morvane
