/*
 * Sends usage reports (action codes, favourites, the active-user record and the per-scan record),
 * each as a request whose reply is not read. The constructor gathers the client identity once.
 * setOpenLocation starts a location lookup; its first position or failure sets the coordinates and
 * triggers postAction, which sends the report chosen by `type`. answered_ makes each lookup report
 * once, and alive_ keeps queued delegate calls from running after destruction.
 */
#include "services/Statistics.h"

#include "platform/Environment.h"
#include "services/MorvaneQRAPP.h"

#include <cstdio>

namespace morvane {

namespace {
constexpr int kTimeoutMs = 15000;

std::string degrees(double v) {
    char buf[64];
    // "%lf" prints six decimals, so 116.4 gives "116.400000".
    std::snprintf(buf, sizeof buf, "%lf", v);
    return buf;
}
} // namespace

Statistics& Statistics::shared() {
    return env().service<Statistics>();
}

Statistics::Statistics() {
    // The identity is read once here, and later reports use infoDic as it stood at construction.
    const std::string id = MorvaneQRAPP::guid();
    infoDic = {{"imei", id},
               {"imsi", id},
               {"device", MorvaneQRAPP::platform()},
               {"revelotion", MorvaneQRAPP::resolution()},
               {"os", MorvaneQRAPP::systemName()},
               {"osv", MorvaneQRAPP::systemVersion()},
               {"softwareversion", MorvaneQRAPP::appVersion()},
               {"channelId", MorvaneQRAPP::channel()}};
}

Statistics::~Statistics() {
    *alive_ = false;
    if (location_)
        location_->stopUpdating();
}

void Statistics::PostActionStat(int code) {
    // Code 0 sends nothing, and the reply of any other code is never read.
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

void Statistics::postFavCodeType(const std::string& kind, const std::string& codeContent) {
    const std::string id = MorvaneQRAPP::guid();
    HttpRequest request;
    request.url = env().settings().serviceBase() + "/loganal/base/favorite/save.action?imei=" + id + "&imsi=" + id +
                  "&barcodeType=" + kind + "&barcodeContent=" + codeContent + "&platform=iphone";
    request.timeoutMs = kTimeoutMs;
    env().http().send(std::move(request), nullptr);
}

void Statistics::activeuser() {
    // The body is infoDic plus "lon" and "lat" as text. Invalid UTF-8 in any value is replaced
    // when dumping instead of throwing.
    nlohmann::json body = infoDic;
    body["lon"] = longitude;
    body["lat"] = latitude;
    HttpRequest request;
    request.method = "POST";
    request.url = env().settings().serviceBase() + "/loganal/statistic/doings/act-iphone.action";
    request.contentType = "application/json";
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.timeoutMs = kTimeoutMs;
    env().http().send(std::move(request), nullptr);
}

std::string Statistics::perScanUrl() const {
    const std::string id = MorvaneQRAPP::guid();
    // isNoAuto sends "auto=1", otherwise "auto=0".
    return env().settings().serviceBase() + "/loganal/useStat-test.action" +
           "?mobileOs=iPhone&ver=2&vername=" + MorvaneQRAPP::appVersion() + "&imei=" + id + "&imsi=" + id +
           "&mcc=&mnc=&latitude=" + latitude + "&longitude=" + longitude + "&chlId=" + MorvaneQRAPP::channel() +
           "&mobileModel=" + MorvaneQRAPP::platform() + "&auto=" + (isNoAuto ? "1" : "0") + "&barcodeType=" + codeType +
           "&barcodeContent=" + content + "&osver=" + MorvaneQRAPP::systemVersion();
}

void Statistics::postAction() {
    // Types other than PerScan and ActiveUser send nothing.
    if (type == PerScan) {
        HttpRequest request;
        request.url = perScanUrl();
        request.timeoutMs = kTimeoutMs;
        // The reply is not read, so a newer report simply supersedes this one.
        env().http().send(std::move(request), nullptr);
    } else if (type == ActiveUser) {
        activeuser();
    }
}

void Statistics::setOpenLocation(bool open) {
    openLocation = open;
    // Cleared so that the next position or failure of this lookup reports again.
    answered_ = false;
    if (!open) {
        if (location_)
            location_->stopUpdating();
        return;
    }
    if (!location_)
        location_ = Location::create();
    // Both callbacks capture this, and the destructor stops the updates.
    location_->startUpdating([this](double lat, double lon) { didUpdateLocation(lat, lon); },
                             [this] { didFailLocation(); });
}

void Statistics::didUpdateLocation(double lat, double lon) {
    if (location_)
        location_->stopUpdating();
    openLocation = false;
    if (answered_)
        return;
    longitude = degrees(lon);
    latitude = degrees(lat);
    answered_ = true;
    if (auto d = delegate.lock()) {
        // The delegate is told on a later loop turn, with copies of the coordinates, and only if
        // both it and this instance still live by then.
        env().loop().post([alive = alive_, weak = delegate, lo = longitude, la = latitude] {
            if (!*alive)
                return;
            if (auto target = weak.lock())
                target->locationLongitude(lo, la);
        });
    }
    postAction();
}

void Statistics::didFailLocation() {
    if (location_)
        location_->stopUpdating();
    openLocation = false;
    // A failure reports "0" coordinates, once per lookup just like a position.
    longitude = "0";
    latitude = "0";
    if (answered_)
        return;
    answered_ = true;
    postAction();
}

} // namespace morvane
