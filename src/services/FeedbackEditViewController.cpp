/*
 * Checks the feedback screen's fields, builds one request URL carrying the category, the text, the
 * contact and the client identity, and posts it. submit calls submissionUrl, which shows its own
 * notice and yields nothing when a check fails. Otherwise the reply callback reports the outcome
 * through `finished`. `finished` and the close delay are copied into that callback, so they still
 * run after the screen is gone.
 */
#include "services/FeedbackEditViewController.h"

#include "platform/Environment.h"
#include "platform/Regex.h"
#include "platform/Text.h"
#include "services/MorvaneQRAPP.h"

namespace morvane {

namespace {
constexpr int kTimeoutMs = 20000;
constexpr const char* kEmailPattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";

void finish(const std::function<void(bool)>& done, bool value) {
    if (done)
        done(value);
}
} // namespace

FeedbackEditViewController::FeedbackEditViewController(std::string contact, bool firstUse_)
    : contactField(std::move(contact)), firstUse(firstUse_) {}

// The list is built once, on first call. Its order fixes the ids, so inserting a name would
// renumber every later category.
const std::vector<std::string>& FeedbackEditViewController::categories() {
    static const std::vector<std::string> names = {"1.扫码页面中",       "2.扫码后的页面",     "3.商品详细信息页面",
                                                   "4.书籍详细信息页面", "5.生成二维码过程中", "6.其他功能"};
    return names;
}

std::string FeedbackEditViewController::categoryText(int64_t bid) {
    const auto& names = categories();
    // Example: bid 3 gives "3.商品详细信息页面". An id of 0, 7 or below zero gives "", which submissionUrl
    // treats as no category chosen.
    if (bid < 1 || bid > static_cast<int64_t>(names.size()))
        return "";
    return names[static_cast<size_t>(bid - 1)];
}

FeedbackEditViewController::Contact FeedbackEditViewController::classifyContact(const std::string& contact) {
    Contact c;
    // A contact matching the e-mail pattern goes as email. An all-digit contact goes as phone when
    // it is longer than ten digits (11 digits, say) and as qq otherwise (5 digits, say). Anything
    // else leaves all three at "(null)".
    if (Regex::fullMatch(kEmailPattern, contact, false))
        c.email = contact;
    else if (Regex::fullMatch("[0-9]+", contact, false))
        (contact.size() > 10 ? c.phone : c.qq) = contact;
    return c;
}

std::optional<std::string> FeedbackEditViewController::submissionUrl() {
    Ui& ui = env().ui();
    // Blanks are removed from the text before both the emptiness check and sending, so a text made
    // only of spaces is refused.
    const std::string body = text::replaceAll(textField, " ", "");
    if (!category || categoryText(*category).empty()) {
        ui.notice("提示", "请您选择反馈内容类型，然后再提交!");
        return std::nullopt;
    }
    if (text::isEmpty(body)) {
        ui.notice("提示", "没写内容，请填写两句再提交！");
        return std::nullopt;
    }
    const Contact contact = classifyContact(text::trimWhitespace(contactField));
    const std::string id = MorvaneQRAPP::guid();
    // Every value goes percent-encoded: an e-mail address may hold "+" or "%", and the
    // machine's model and system version may hold blanks, any of which would change what
    // the service reads.
    auto enc = [](const std::string& v) { return v == "(null)" ? v : text::encodeURL(v); };
    // The text is always encoded, while enc leaves the literal "(null)" as it is and encodes every
    // other value. kPath ends in "?", so the first parameter follows it directly.
    return env().settings().serviceBase() + kPath + "imei=" + id + "&imsi=" + id + "&bid=" + std::to_string(*category) +
           "&lytext=" + text::encodeURL(body) + "&phone=" + enc(contact.phone) +
           "&platform=iphone&softwareversion=" + enc(MorvaneQRAPP::appVersion()) +
           "&device=" + enc(MorvaneQRAPP::platform()) + "&telops=(null)&rominfo=" + enc(MorvaneQRAPP::systemVersion()) +
           "&qq=" + enc(contact.qq) + "&email=" + enc(contact.email);
}

void FeedbackEditViewController::submit() {
    auto url = submissionUrl();
    if (!url)
        return finish(finished, false);
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.timeoutMs = kTimeoutMs;
    env().ui().showProgress("正在提交您的反馈...", -1);
    env().http().send(std::move(request),
                      [this, alive = alive_, delay = closeDelayMs, done = finished](HttpResponse response) {
                          Environment& e = env();
                          e.ui().hideProgress();
                          // Only a reply the service accepted is thanked for: an error status means the
                          // feedback was not taken.
                          if (!response.ok()) {
                              e.ui().notice("提示", "提交失败，请重新提交!");
                              return finish(done, false);
                          }
                          // The screen may be gone when the reply arrives. The flag is cleared
                          // only while the screen lives, yet the notice and `finished` still run.
                          if (*alive)
                              firstUse = false;
                          e.ui().notice("温馨提示", "提交成功，谢谢您的反馈!");
                          // `finished` gets true only after the thanks have been shown for
                          // closeDelayMs (3000 by default).
                          e.loop().postDelayed(delay, [done] { finish(done, true); });
                      });
}

} // namespace morvane
