#include "services/Statistics.h"

#include "platform/Environment.h"
#include "services/MorvaneQRAPP.h"

namespace morvane {

namespace {
constexpr int kTimeoutMs = 15000;
}

Statistics& Statistics::shared() { return env().service<Statistics>(); }

void Statistics::PostActionStat(int code) {
    if (code == 0)
        return;
    const std::string id = MorvaneQRAPP::guid();
    HttpRequest request;
    request.method = "POST";
    request.url = env().settings().serviceBase() + "/loganal/statistic/doings/save.action";
    request.contentType = "application/x-www-form-urlencoded";
    request.body = "platform=iphone&imsi=" + id + "&imei=" + id + "&enews=" + std::to_string(code) + "&doing=";
    request.timeoutMs = kTimeoutMs;
    env().http().send(std::move(request), nullptr);
}

void Statistics::postFavCodeType(const std::string& codeType, const std::string& codeContent) {
    const std::string id = MorvaneQRAPP::guid();
    HttpRequest request;
    request.url = env().settings().serviceBase() + "/loganal/base/favorite/save.action?imei=" + id + "&imsi=" + id +
                  "&barcodeType=" + codeType + "&barcodeContent=" + codeContent + "&platform=iphone";
    request.timeoutMs = kTimeoutMs;
    env().http().send(std::move(request), nullptr);
}

} // namespace morvane
