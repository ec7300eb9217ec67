#pragma once
#include <memory>
#include <string>

namespace morvane {

// The WeChat application's sharing library: whether it is there, and a send request of
// a media message to a chat (scene 0) or to Moments (scene 1).
class WeChat {
public:
    // A media message: a picture (PNG) or a web page address, with a thumbnail (PNG).
    struct MediaMessage {
        std::string title;
        std::string description;
        std::string thumbPng;
        std::string imagePng;   // an image object when set
        std::string webpageUrl; // a web page object when set
    };

    // The client's application id with the sharing platform.
    static constexpr const char* kAppId = "wx7d14b6e0c9a35f21";

    virtual ~WeChat() = default;
    // Registers the client under its application id; false when there is no library.
    virtual bool registerApp(const std::string& appId) = 0;
    virtual bool isWXAppInstalled() = 0;
    virtual bool isWXAppSupportApi() = 0;
    // Sends a request that is not text only; false when it could not be handed over.
    virtual bool sendReq(const MediaMessage& message, int scene) = 0;
    // An address the WeChat application handed back to the client; true when taken.
    virtual bool handleOpenURL(const std::string& url) = 0;
};

// WeChat has no library on Linux: it is never installed and sends nothing.
class LinuxWeChat : public WeChat {
public:
    bool registerApp(const std::string&) override { return false; }
    bool isWXAppInstalled() override { return false; }
    bool isWXAppSupportApi() override { return false; }
    bool sendReq(const MediaMessage&, int) override { return false; }
    bool handleOpenURL(const std::string&) override { return false; }
};

} // namespace morvane
