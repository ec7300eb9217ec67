#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace morvane {

// Push registration and received pushes: the service learns this installation's push
// token once, and each pushed text is kept as a message.
class DeviceToken {
public:
    static constexpr const char* kKey = "devicetoken";
    // The title of the new-message alert and of the desktop notification of a push.
    static constexpr const char* kNoticeTitle = "您有新信息!";
    static constexpr const char* kPath = "/loganal/messagepush/iphone/save.action";

    static DeviceToken& shared();

    // This installation's own push token (64 hexadecimal digits), made once and kept under
    // "pushToken": the client's stand-in for the platform's token.
    static std::string installationToken();
    static constexpr const char* kInstallationTokenKey = "pushToken";

    // The token as sent: the printed form without its brackets and blanks.
    static std::string tokenText(const std::string& printed);
    // Whether a registration reply reads as true: after optional leading blanks it begins
    // with Y, y, T, t or a digit 1 to 9.
    static bool replyReadsTrue(const std::string& reply);

    // Keeps the token and, unless a token was accepted before, registers it; the token is
    // stored under "devicetoken" once the service accepts it. `done` (may be empty) runs
    // with true when the token is registered (now or before).
    void postToken(const std::string& token, std::function<void(bool)> done = nullptr);
    std::string token() const { return token_; }

    // Keeps a pushed text as a message: its id, or 0 when nothing was stored (a blank
    // text, or a failed write).
    static int64_t saveMsg(const std::string& text);
    // Keeps the text, then, when `showNotice`, asks "您有新信息!" with "关闭" and "显示";
    // `answered` gets true for "显示".
    static int64_t receiveMsg(bool showNotice, const std::string& text, std::function<void(bool)> answered = nullptr);
    // The notice alone (for a text already kept).
    static void showNotice(const std::string& text, std::function<void(bool)> answered = nullptr);

private:
    std::string token_;
};

} // namespace morvane
