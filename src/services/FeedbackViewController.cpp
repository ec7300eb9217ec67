/*
 * Pages through the feedback already sent. open resets the offset and asks for the first page
 * after a short delay, load posts the request for `start`, and applyReply replaces or extends
 * `entries` from the JSON reply. An empty history opens the submission screen in first-use mode
 * instead. The shared alive flag keeps delayed work and replies from touching a destroyed screen.
 */
#include "services/FeedbackViewController.h"

#include "platform/Environment.h"
#include "platform/JsonText.h"
#include "services/FeedbackEditViewController.h"
#include "services/MorvaneQRAPP.h"

#include <nlohmann/json.hpp>

namespace morvane {

namespace {
constexpr int kTimeoutMs = 20000;
constexpr const char* kSupportLine = "如有疑问，请拨打客服热线或联系在线客服。";

} // namespace

FeedBackMessageDB FeedbackViewController::entryFromItem(const nlohmann::json& item) {
    FeedBackMessageDB e;
    if (!item.is_object())
        return e;
    auto bid = item.find("bid");
    // "bid" may come as a number or as a numeric string. A string that does not parse yields 0,
    // which categoryText shows as an empty category.
    if (bid != item.end()) {
        if (bid->is_number_integer())
            e.bid = bid->get<int64_t>();
        else if (bid->is_string())
            e.bid = std::strtoll(bid->get<std::string>().c_str(), nullptr, 10);
    }
    e.telePhone = jsonTextOf(item, "phone");
    const std::string time = jsonTextOf(item, "lytime");
    // Keeps the text before the first "."; with no "." in it, find gives npos and the whole text
    // stays. Example: "10:00:00.0" becomes "10:00:00".
    e.time = time.substr(0, time.find('.'));
    e.content = jsonTextOf(item, "lytext");
    e.retext = jsonTextOf(item, "retext");
    return e;
}

std::string FeedbackViewController::entryText(const FeedBackMessageDB& entry) {
    std::string s = FeedbackEditViewController::categoryText(entry.bid) + "\n" + entry.content + "\n" + entry.time;
    if (!entry.retext.empty())
        s += "\n" + entry.retext + "\n" + kSupportLine;
    return s;
}

void FeedbackViewController::open() {
    start = 0;
    env().loop().postDelayed(500, [alive = alive_, this] {
        if (*alive)
            load();
    });
}

bool FeedbackViewController::applyReply(const std::string& body) {
    auto reply = nlohmann::json::parse(body, nullptr, false);
    if (!reply.is_object()) {
        entries.clear();
        return false;
    }
    auto t = reply.find("total");
    // A missing or non-integer "total" counts as 0, which is handled as an empty history.
    total = t != reply.end() && t->is_number_integer() ? t->get<int64_t>() : 0;
    if (total == 0) {
        entries.clear();
        auto editor = std::make_shared<FeedbackEditViewController>(accountNumber, true);
        if (openEditor)
            openEditor(editor);
        return true;
    }
    // Page 0 replaces the list; a later page appends to it.
    if (start == 0)
        entries.clear();
    auto list = reply.find("list");
    if (list != reply.end() && list->is_array())
        for (const auto& item : *list)
            entries.push_back(entryFromItem(item));
    return true;
}

void FeedbackViewController::load() {
    const std::string id = MorvaneQRAPP::guid();
    HttpRequest request;
    request.method = "POST";
    request.url = env().settings().serviceBase() + kPath + "imei=" + id + "&imsi=" + id +
                  "&start=" + std::to_string(start) + "&size=" + std::to_string(kPageSize);
    request.timeoutMs = kTimeoutMs;
    loading = true;
    env().ui().showProgress("正在加载中...", -1);
    env().http().send(std::move(request), [this, alive = alive_, done = loaded](HttpResponse response) {
        env().ui().hideProgress();
        // Progress is hidden even when the screen is gone, but nothing else touches the screen.
        if (!*alive)
            return;
        loading = false;
        if (!response.ok()) {
            env().ui().notice("提示", "网络连接失败，请检查网络配置");
            if (done)
                done(false);
            return;
        }
        applyReply(response.body);
        // `done` gets true for any successful response, including a body that applyReply refused.
        if (done)
            done(true);
    });
}

bool FeedbackViewController::loadMore() {
    // The next page exists only while the offset after it is still below the total.
    if (loading || entries.size() < static_cast<size_t>(kPageSize) || start + kPageSize >= total)
        return false;
    start += kPageSize;
    load();
    return true;
}

} // namespace morvane
