/*
 * Posts an editable code's dictionary to the service in one blocking request and sorts the reply
 * into Saved, Refused or Unreachable. replySaysSaved reads success from the reply's "result"
 * field. Only a confirmed success posts the success notification.
 */
#include "create/DoviView.h"

#include "platform/Environment.h"
#include "platform/Http.h"
#include "platform/Settings.h"

#include <cctype>

namespace morvane {

bool DoviView::replySaysSaved(const std::string& body) {
    // Parsing with exceptions off yields a discarded value on bad JSON instead of throwing.
    auto reply = nlohmann::json::parse(body, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return false;
    auto it = reply.find("result");
    if (it == reply.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // A "result" of 0 counts as failure, while 2 or 0.5 count as success.
    if (it->is_number())
        return it->get<double>() != 0;
    if (it->is_string()) {
        // A text reads as true when, after leading blanks, it starts with Y, T or a digit 1 to 9.
        const std::string s = it->get<std::string>();
        const auto first = s.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return false;
        const char c = char(std::toupper(static_cast<unsigned char>(s[first])));
        // "yes", " true" and "1" read as true, while "0", "no" and blanks read as false.
        return c == 'Y' || c == 'T' || (c >= '1' && c <= '9');
    }
    return false;
}

DoviView::Outcome DoviView::toSaveDovi() {
    Ui& ui = env().ui();
    ui.showProgress("正在保存,请稍等...", -1);
    HttpRequest request;
    request.method = "POST";
    request.url = env().settings().serviceBase() + kPath;
    // Without a dictionary the body sent is "{}".
    request.body = (doviDictionary ? *doviDictionary : nlohmann::json::object()).dump();
    request.contentType = "application/json; charset=utf-8";
    request.timeoutMs = kTimeoutMs;
    const HttpResponse response = env().http().sendSync(request);
    ui.hideProgress();
    // Status 0 means no reply arrived. A reply with a failing status, or one that does not say
    // saved, is Refused.
    const Outcome outcome = response.status == 0                             ? Outcome::Unreachable
                            : response.ok() && replySaysSaved(response.body) ? Outcome::Saved
                                                                             : Outcome::Refused;
    if (outcome != Outcome::Saved) {
        ui.alert("", "保存失败，请重试", std::nullopt, {"确定"}, [](int) {});
        return outcome;
    }
    ui.alert("", "亲，你的Dovi已经保存完毕，再扫扫看", std::string("取消"), {"确定"},
             [self = weak_from_this().lock()](int index) {
                 if (index == 1)
                     env().notifications().postNow(kSuccessNotification);
             });
    return outcome;
}

} // namespace morvane
