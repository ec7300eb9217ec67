#pragma once
#include "platform/Ui.h"
#include "store/FeedBackMessageDB.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

// The feedback already sent and the service's answers, five entries a page.
class FeedbackViewController : public Screen {
public:
    static constexpr int kPageSize = 5;
    static constexpr const char* kPath = "/loganal/more/guestbook/list.action?";

    FeedbackViewController() = default;
    ~FeedbackViewController() override { *alive_ = false; }
    FeedbackViewController(const FeedbackViewController&) = delete;
    FeedbackViewController& operator=(const FeedbackViewController&) = delete;
    std::string screenName() const override { return "FeedbackViewController"; }

    int start = 0;
    int64_t total = 0;
    std::vector<FeedBackMessageDB> entries;
    bool loading = false;

    // Opens the list: the first page is asked for half a second later.
    void open();
    // Sends the request for the current offset.
    void load();
    // The user dragged past the end: asks for the next page when there is one. True when
    // a request went out.
    bool loadMore();

    // Runs after each reply (true) or failure (false).
    std::function<void(bool)> loaded;
    // The service holds no feedback yet: the submission screen opens in first-use mode
    // instead of the list. The front end presents it; the contact starts with this value.
    std::function<void(std::shared_ptr<class FeedbackEditViewController>)> openEditor;
    std::string accountNumber;

    // One reply item as an entry ("lytime" cut before its first ".").
    static FeedBackMessageDB entryFromItem(const nlohmann::json& item);
    // The text an entry shows: category, content and time, then the answer when there is one.
    static std::string entryText(const FeedBackMessageDB& entry);

    // Applies a reply body; false when it is not a feedback list.
    bool applyReply(const std::string& body);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
