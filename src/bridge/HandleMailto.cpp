/*
 * Handles "mailto": it optionally confirms, then composes mail from the content and its query with
 * a picture attached, or hands a mailto URL to the launcher when mail cannot be sent.
 */
#include "bridge/HandleMailto.h"
#include "platform/Environment.h"

#include "bridge/Url.h"
#include "platform/Composer.h"
#include "platform/Launcher.h"

namespace morvane {

void HandleMailto::performActionWithController(HostController* host, bool shouldConfirm) {
    setHost(host);
    if (!shouldConfirm) {
        compose();
        return;
    }
    showAlert("您是否要给此地址发邮件", content, std::string("取消"), {"确定"}, [this](int index) {
        if (index != 0)
            compose();
    });
}

void HandleMailto::compose() {
    Composer& composer = env().composer();
    if (!composer.canSendMail()) {
        // Cleared on this path too, so a picture set for this mail never carries over to the next
        // one.
        image.reset();
        env().launcher().openURL(url::escape("mailto:" + content));
        return;
    }
    Composer::Mail mail;
    mail.windowTitle = "New Message";
    // Example: "name?subject=Hi" gives the recipient "name"; content starting with "?" gives no
    // recipient.
    std::string address = content.substr(0, content.find('?'));
    if (!address.empty())
        mail.to = {address};
    if (query) {
        if (auto subject = queryStringForKey(*query, "subject"))
            mail.subject = *subject;
        if (auto body = queryStringForKey(*query, "body"))
            mail.body = *body;
    }
    mail.bodyIsHtml = true;
    // A set image is used first; otherwise the host's screenshot is taken, if the host is still
    // alive.
    std::optional<std::string> picture = image;
    if (!picture)
        if (auto h = host())
            picture = h->screenshotPng();
    if (picture)
        mail.attachment = Composer::Attachment{*picture, "image/png", "imagePath"};
    composer.composeMail(mail, [this](Composer::Result result) {
        // The picture is dropped whatever the outcome, and only a sent mail shows a confirmation.
        image.reset();
        if (result == Composer::Result::Sent)
            showAlert("邮件已发送！", "", std::nullopt, {"确定"});
    });
}

} // namespace morvane
