/*
 * Sends pictures and web-page links through WeChat and shows what WeChat answers. Each send first
 * checks through available() that WeChat is installed and supports the API, telling the user
 * otherwise. It then builds a MediaMessage with a thumbnail scaled from the PNG and hands it to
 * sendReq together with the scene. onResp shows an alert with the code for an authorisation reply,
 * and a notice for a send that succeeded or failed.
 */
#include "share/WeChatSender.h"

#include "platform/Environment.h"
#include "platform/Imaging.h"
#include "platform/WeChat.h"

namespace morvane {

WeChatSender& WeChatSender::shared() {
    return env().service<WeChatSender>();
}

bool WeChatSender::available() {
    WeChat& wechat = env().weChat();
    if (wechat.isWXAppInstalled() && wechat.isWXAppSupportApi())
        return true;
    env().ui().notice("温馨提示", "您还没有安装微信或者您的版本不支持分享功能!");
    return false;
}

std::string WeChatSender::thumbnail(const std::string& png) {
    ImageLoad picture = imaging::decode(png);
    // A PNG that does not decode gives an empty thumbnail, and the message is still sent without
    // one.
    if (!picture)
        return "";
    return imaging::encodePng(imaging::scale(*picture.image, 80, 120, true));
}

void WeChatSender::sendImage(const std::string& png, int scene) {
    if (!available())
        return;
    WeChat::MediaMessage message;
    message.thumbPng = thumbnail(png);
    message.imagePng = png;
    env().weChat().sendReq(message, scene);
}

void WeChatSender::sendNewsUrl(const std::string& url, const std::string& title, const std::string& description,
                               const std::string& png, int scene) {
    if (!available())
        return;
    WeChat::MediaMessage message;
    message.title = title;
    message.description = description;
    message.thumbPng = thumbnail(png);
    message.webpageUrl = url;
    env().weChat().sendReq(message, scene);
}

void WeChatSender::onResp(ResponseKind kind, int errCode) {
    if (kind == ResponseKind::Auth) {
        env().ui().alert("Auth结果", "Auth结果:" + std::to_string(errCode), std::nullopt, {"OK"}, [](int) {});
        return;
    }
    // A cancel by the user, and every other code, shows nothing.
    if (errCode == 0)
        env().ui().notice("分享到微信提示", "发送成功!");
    else if (errCode == -3)
        env().ui().notice("分享到微信提示", "发送失败!");
}

} // namespace morvane
