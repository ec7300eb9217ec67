#pragma once
#include "bridge/HandleAct.h"
#include "share/SendViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace morvane {

// "share": the share menu (text message, mail, Sina Weibo, Tencent Weibo, WeChat
// Moments, WeChat friend). act=recv only takes the title, body, address and picture over
// for a later share; no act starts afresh from the query; any other act (the page menu's
// "send") shows the menu with what was taken over.
class HandleShare : public HandleAct {
public:
    static constexpr const char* kDefaultBody =
        "亲，你还不知道二维码中的内容吗？快来跟我一起使用#Morvane二维码，一扫知天下#下载地址：";

    void performActionWithController(HostController* host, bool shouldConfirm) override;

    std::optional<std::string> title;
    std::string shareBody;
    std::optional<std::string> image; // PNG
    std::optional<std::string> detailUrl;
    // The send screen the last Sina or Tencent choice opened.
    std::shared_ptr<SendViewController> sendScreen;

    // Registers the handler class under "share" for every handler registry created later.
    static void registerClass();

private:
    void readQuery();
    void showMenu();
    void choose(int index);
    std::optional<std::string> loadImage(const std::string& images) const;
};

} // namespace morvane
