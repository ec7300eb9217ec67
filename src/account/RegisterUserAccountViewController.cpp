/*
 * Sends a generated identifier by short message to the registration number kept in the settings.
 * Once the composer reports Sent, the password screen is pushed. Every path after the enabled
 * check names its outcome to `finished`.
 */
#include "account/RegisterUserAccountViewController.h"

#include "account/SetPasswordViewController.h"
#include "platform/Composer.h"
#include "platform/Environment.h"
#include "services/GUIDCreat.h"

namespace morvane {

void RegisterUserAccountViewController::sendClick() {
    // A tap while the agreement is not accepted does nothing, and `finished` is not called.
    if (!sendEnabled())
        return;
    Ui& ui = env().ui();
    Composer& composer = env().composer();
    auto done = finished;
    // Without a composer the notice points to the system version; with one that cannot send text,
    // it says the device has no messaging.
    if (!composer.messageComposerExists() || !composer.canSendText()) {
        ui.notice("温馨提示", composer.messageComposerExists() ? "设备没有短信功能!"
                                                               : "iOS版本过低,iOS4.0以上才支持程序内发送短信");
        if (done)
            done("unavailable");
        return;
    }
    Composer::Message message;
    message.recipients = {env().settings().get("registerSmsNumber")};
    message.body = GUIDCreat::guid();
    composer.composeMessage(message, [done](Composer::Result result) {
        Ui& ui = env().ui();
        switch (result) {
        case Composer::Result::Sent:
            ui.push(std::make_shared<SetPasswordViewController>());
            if (done)
                done("sent");
            return;
        case Composer::Result::Failed:
            ui.alert("温馨提示", "短信发送失败！", std::string("关闭"), {}, [](int) {});
            if (done)
                done("failed");
            return;
        // Any other composer result counts as cancelled and shows no notice.
        default:
            if (done)
                done("cancelled");
            return;
        }
    });
}

} // namespace morvane
