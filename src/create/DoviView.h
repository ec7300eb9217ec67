#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

// The saver of an editable code: posts the code's whole dictionary to the service and
// tells the user the outcome. A confirmed success posts "doviEditSuccess", which closes
// the editing screens. Held by the form that saves until its alert is answered.
class DoviView : public std::enable_shared_from_this<DoviView> {
public:
    static constexpr const char* kPath = "/loganal/updatecontent.action";
    static constexpr const char* kSuccessNotification = "doviEditSuccess";
    static constexpr int kTimeoutMs = 15000;

    std::shared_ptr<nlohmann::json> doviDictionary;
    std::string _summary; // not used by the saving

    void setDoviDictionary(std::shared_ptr<nlohmann::json> dictionary) { doviDictionary = std::move(dictionary); }

    enum class Outcome { Saved, Refused, Unreachable };
    // Sends the dictionary as JSON (a synchronous request with a time-out) under the
    // progress "正在保存,请稍等...". Saved: the alert "亲，你的Dovi已经保存完毕，再扫扫看"
    // with "取消" (the form stays open) and "确定" (posts "doviEditSuccess"). Refused
    // (the reply is not JSON or its "result" is not true) or unreachable: the alert
    // "保存失败，请重试"; the dictionary keeps the edited values for another try.
    Outcome toSaveDovi();

    // Whether a reply body reports success: a JSON object whose "result" is true, a
    // non-zero number, or a text reading as true.
    static bool replySaysSaved(const std::string& body);
};

} // namespace morvane
