#pragma once
#include <string>

namespace morvane {

// The application's WeChat sends (to a friend, scene 0, or to Moments, scene 1) and the
// messages for what WeChat answers when it returns to the client.
class WeChatSender {
public:
    static WeChatSender& shared();

    // A picture (PNG) as an image message.
    void sendImage(const std::string& png, int scene);
    // A web page address with title, description and a thumbnail of the picture (PNG).
    void sendNewsUrl(const std::string& url, const std::string& title, const std::string& description,
                     const std::string& png, int scene);

    // What WeChat handed back on its return.
    enum class ResponseKind { SendMessage, Auth };
    void onResp(ResponseKind kind, int errCode);

    // The picture scaled to the message thumbnail (80 by 120), as PNG; "" when it is no picture.
    static std::string thumbnail(const std::string& png);

private:
    bool available();
};

} // namespace morvane
