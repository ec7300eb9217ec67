/*
 * Asks for confirmation when requested, then checks that the device can compose text messages. It
 * opens the composer with a recipient and body split from the content. A sent message brings a
 * notice, and closing that notice calls the page back.
 */
#include "bridge/HandleSms.h"
#include "platform/Environment.h"

#include "platform/Composer.h"

namespace morvane {

void HandleSms::performActionWithController(HostController* host, bool shouldConfirm) {
    setHost(host);
    if (!shouldConfirm) {
        compose();
        return;
    }
    showAlert("您是否要发送短信", content, std::string("取消"), {"确定"}, [this](int index) {
        // Index 0 is the "取消" button; any other button goes on to compose.
        if (index != 0)
            compose();
    });
}

void HandleSms::compose() {
    Composer& composer = env().composer();
    if (!composer.messageComposerExists()) {
        showAlert("温馨提示", "iOS版本过低,iOS4.0以上才支持程序内发送短信", std::nullopt, {"确定"});
        return;
    }
    if (!composer.canSendText()) {
        showAlert("温馨提示", "设备没有短信功能!", std::nullopt, {"确定"});
        return;
    }
    // "number:text": the number is the only recipient; without a colon it is all text
    // and the recipient list holds one empty entry.
    Composer::Message message;
    // Only the first colon splits, so "123:a:b" sends "a:b" to "123".
    auto colon = content.find(':');
    if (colon == std::string::npos) {
        message.recipients = {""};
        message.body = content;
    } else {
        message.recipients = {content.substr(0, colon)};
        message.body = content.substr(colon + 1);
    }
    composer.composeMessage(message, [this](Composer::Result result) {
        // A cancelled or failed message ends silently, without a callback.
        if (result != Composer::Result::Sent)
            return;
        showAlert("短信已发送", "", std::nullopt, {"确定"}, [this](int) { callBack(); });
    });
}

} // namespace morvane
