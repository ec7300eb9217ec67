/*
 * Implements the share action: the act in the query decides whether the title, body, address and
 * picture are cleared and refilled, only refilled, or kept, and whether the menu shows. loadImage
 * fetches or reads the picture and re-encodes it as PNG, and choose routes the picked entry to the
 * sms or mailto handler, the Weibo send screen or the WeChat sender. The fields live on the
 * handler between calls, so what a recv call takes over feeds a later send.
 */
#include "share/HandleShare.h"

#include "bridge/HandleMailto.h"
#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Imaging.h"
#include "platform/Text.h"
#include "share/WeChatSender.h"

namespace morvane {

void HandleShare::registerClass() {
    HandleAct::registerHandlerClass("share", [] { return std::make_shared<HandleShare>(); });
}

void HandleShare::performActionWithController(HostController* host, bool) {
    setHost(host);
    const auto act = queryStringForKey(query.value_or(""), "act");
    if (!act) {
        // Clearing first keeps fields from an earlier recv out of this share when the new query
        // leaves them out.
        title.reset();
        shareBody.clear();
        detailUrl.reset();
        image.reset();
        readQuery();
        showMenu();
    } else if (*act == "recv") {
        readQuery();
    } else {
        showMenu();
    }
}

void HandleShare::readQuery() {
    const std::string q = query.value_or("");
    title = queryStringForKey(q, "title");
    // Without a body, the default text followed by the download address setting is shared.
    if (auto body = queryStringForKey(q, "body"))
        shareBody = *body;
    else
        shareBody = std::string(kDefaultBody) + env().settings().get("shareDownloadUrl");
    detailUrl = queryStringForKey(q, "url");
    // Without an images key the earlier picture stays; a picture that fails to load leaves image
    // empty.
    if (auto images = queryStringForKey(q, "images"))
        image = loadImage(*images);
}

// An http(s) address is downloaded (the menu waits for it); anything else names a file
// of the client's documents folder, such as the shared code picture: a page cannot hand
// any other file of the user to a mail or a post. Only a picture is taken, as PNG.
std::optional<std::string> HandleShare::loadImage(const std::string& images) const {
    std::optional<std::string> bytes;
    if (images.rfind("http://", 0) == 0 || images.rfind("https://", 0) == 0) {
        HttpRequest request;
        request.url = images;
        HttpResponse response = env().http().sendSync(request);
        if (response.ok())
            bytes = std::move(response.body);
    } else if (images.find("://") == std::string::npos) {
        const std::filesystem::path documents = env().paths().documents;
        std::filesystem::path file(images);
        std::optional<std::filesystem::path> inside;
        // For an absolute path only the part below the documents folder is used; a path outside it
        // starts with ".." or is empty and is refused.
        if (file.is_absolute()) {
            const auto relative = file.lexically_normal().lexically_relative(documents.lexically_normal());
            if (!relative.empty() && *relative.begin() != "..")
                inside = confinedPath(documents, relative.string());
        } else {
            inside = confinedPath(documents, images);
        }
        if (inside)
            bytes = readFile(*inside);
    }
    if (!bytes)
        return std::nullopt;
    ImageLoad picture = imaging::decode(*bytes);
    if (!picture)
        return std::nullopt;
    std::string png = imaging::encodePng(*picture.image);
    if (png.empty())
        return std::nullopt;
    return png;
}

void HandleShare::showMenu() {
    env().ui().actionSheet(
        "", "取消", {"短信分享", "邮件分享", "分享到新浪微博", "分享到腾讯微博", "分享到微信朋友圈", "分享给微信好友"},
        [this](int index) { choose(index); });
}

void HandleShare::choose(int index) {
    // Indices outside 1 to 6 are ignored; 1 to 6 follow the menu's entries in order.
    if (index <= 0 || index > 6)
        return;
    HostController* h = host();
    std::string picture;
    // The page's picture wins; without one a screenshot of the host is used, and with no host the
    // picture is empty.
    if (image)
        picture = *image;
    else if (h)
        picture = h->screenshotPng().value_or("");

    if (index == 1) {
        if (auto sms = HandleAct::handlerFor("sms")) {
            sms->content = ":" + shareBody;
            sms->performActionWithController(h, false);
        }
    } else if (index == 2) {
        if (auto mailto = std::dynamic_pointer_cast<HandleMailto>(HandleAct::handlerFor("mailto"))) {
            // An "&" inside a value is written "&amp;" so that it stays in its value.
            auto value = [](const std::string& v) { return text::replaceAll(v, "&", "&amp;"); };
            const std::string q = "subject=" + value(title.value_or("")) + "&body=" + value(shareBody);
            mailto->query = q;
            mailto->content = "?" + q;
            if (!picture.empty())
                mailto->image = picture;
            mailto->performActionWithController(h, false);
        }
    } else if (index == 3 || index == 4) {
        sendScreen = std::make_shared<SendViewController>();
        // On the send screen sharedWhere 1 means Tencent and 0 Sina, so index 4 (Tencent Weibo)
        // maps to 1.
        sendScreen->sharedWhere = index == 4 ? 1 : 0;
        sendScreen->sharedText = shareBody;
        sendScreen->image = picture;
        env().ui().present(sendScreen);
        sendScreen->viewDidLoad();
    } else {
        // Index 5 (Moments) is scene 1 and index 6 (friend) scene 0; with a detail address a news
        // link is sent, otherwise only the picture.
        const int scene = index == 5 ? 1 : 0;
        WeChatSender& wechat = WeChatSender::shared();
        if (detailUrl)
            wechat.sendNewsUrl(*detailUrl, title.value_or("Morvane二维码"), shareBody, picture, scene);
        else
            wechat.sendImage(picture, scene);
    }
}

} // namespace morvane
