/*
 * Handles the push token and incoming push messages. postToken sends the token to the service and
 * records it in preferences after a true reply, so later calls skip the request. receiveMsg stores
 * a message in the message store and can show it in an alert. installationToken keeps a random
 * identifier made on first use.
 */
#include "services/DeviceToken.h"

#include "platform/Environment.h"
#include "platform/Text.h"
#include "platform/Uuid.h"
#include "services/MorvaneQRAPP.h"
#include "store/MessageDB.h"

#include <ctime>

namespace morvane {

namespace {
// 20 seconds for the token request.
constexpr int kTimeoutMs = 20000;

std::string utcDateline() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    // UTC to the minute; the 16-character text fits in the 32-byte buffer.
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}
} // namespace

DeviceToken& DeviceToken::shared() {
    return env().service<DeviceToken>();
}

std::string DeviceToken::installationToken() {
    Preferences& prefs = env().preferences();
    std::string token = prefs.getString(kInstallationTokenKey);
    // The token is made once and saved at once, so every later call returns the same value.
    if (token.empty()) {
        token = randomHex(32);
        prefs.set(kInstallationTokenKey, token);
        prefs.synchronize();
    }
    return token;
}

std::string DeviceToken::tokenText(const std::string& printed) {
    std::string out;
    // Example: "<ab cd>" becomes "abcd".
    for (char c : printed)
        if (c != '<' && c != '>' && c != ' ')
            out += c;
    return out;
}

bool DeviceToken::replyReadsTrue(const std::string& reply) {
    size_t i = reply.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return false;
    const char c = reply[i];
    // Example: " true" and "1" read as true; "0", "no" and an empty or blank reply read as false.
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

void DeviceToken::postToken(const std::string& token, std::function<void(bool)> done) {
    token_ = token;
    // Once any token is stored under kKey, a call reports success without a request, whatever
    // token it is given.
    if (env().preferences().contains(kKey)) {
        if (done)
            done(true);
        return;
    }
    const std::string id = MorvaneQRAPP::guid();
    HttpRequest request;
    request.url = env().settings().serviceBase() + kPath + "?imei=" + id + "&imsi=" + id +
                  "&deviceToken=" + text::encodeURL(token);
    request.timeoutMs = kTimeoutMs;
    env().http().send(std::move(request), [token, done](HttpResponse response) {
        // Only an accepted token is saved, so a failed post is tried again on the next call.
        const bool accepted = response.ok() && replyReadsTrue(response.body);
        if (accepted) {
            env().preferences().set(kKey, token);
            env().preferences().synchronize();
        }
        if (done)
            done(accepted);
    });
}

int64_t DeviceToken::saveMsg(const std::string& text) {
    const std::string stripped = text::trimWhitespace(text);
    if (stripped.empty())
        return 0;
    MessageData m;
    m._authorid = 0;
    m._author = "";
    m._receiverid = 0;
    m._title = "";
    m._type = "APNS";
    m._isreaded = 0;
    // Only a message that is itself a URL gets a page address.
    m._htmlurl = text::isUrlValid(stripped) ? stripped : "";
    // The store binds every value, so an apostrophe is kept as it came.
    m._content = text;
    m._dateline = utcDateline();
    const int64_t id = MessageDB::insertWithMessage(m);
    // A blank message or a failed insert returns 0.
    return id > 0 ? id : 0;
}

int64_t DeviceToken::receiveMsg(bool showNotice, const std::string& text, std::function<void(bool)> answered) {
    const int64_t id = saveMsg(text);
    if (showNotice)
        DeviceToken::showNotice(text, std::move(answered));
    return id;
}

void DeviceToken::showNotice(const std::string& text, std::function<void(bool)> answered) {
    // answered gets true only when the alert reports index 1.
    env().ui().alert(kNoticeTitle, text, std::string("关闭"), {"显示"}, [answered](int index) {
        if (answered)
            answered(index == 1);
    });
}

} // namespace morvane
