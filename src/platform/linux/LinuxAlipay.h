#pragma once
#include "platform/Alipay.h"

#include <string>

namespace morvane {

// The payment application on Linux: the stand-in service named by the setting
// "alipayStandIn" (an http(s) address). The order string is posted to it as the request
// body with the return scheme in the query; its answer is the address that returns to
// the client, which goes to `returned`. Without the setting the application is not
// installed.
class LinuxAlipay : public Alipay {
public:
    bool isInstalled() override;
    int payOrder(const std::string& order, const std::string& scheme,
                 std::function<void(const std::string& url)> returned) override;

private:
    static std::string standIn();
};

} // namespace morvane
