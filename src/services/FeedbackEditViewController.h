#pragma once
#include "platform/Ui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// Sending feedback: a category, the text and a contact, which is sent as an e-mail
// address, a telephone number or an instant-messaging number depending on its form.
class FeedbackEditViewController : public Screen {
public:
    // The contact field starts with the logged-in account number (or empty).
    explicit FeedbackEditViewController(std::string contact = {}, bool firstUse = false);
    ~FeedbackEditViewController() override { *alive_ = false; }
    FeedbackEditViewController(const FeedbackEditViewController&) = delete;
    FeedbackEditViewController& operator=(const FeedbackEditViewController&) = delete;
    std::string screenName() const override { return "FeedbackEditViewController"; }

    // The six categories: the id sent as "bid" is the index + 1.
    static const std::vector<std::string>& categories();
    // The category text of an id; "" for an unknown id.
    static std::string categoryText(int64_t bid);

    // How a contact is sent: each value is "(null)" when it does not apply.
    struct Contact {
        std::string phone = "(null)", qq = "(null)", email = "(null)";
    };
    static Contact classifyContact(const std::string& contact);

    // The category chosen (1..6), none at first.
    std::optional<int> category;
    std::string textField;
    std::string contactField;
    // Opened by itself from an empty feedback list; a successful submission clears it.
    bool firstUse = false;
    // How long the thanks stay before the screen closes.
    int64_t closeDelayMs = 3000;

    // Checks the fields and sends; `finished` runs with true once the service took the
    // feedback (three seconds after the thanks, when the screen closes), false otherwise.
    void submit();
    std::function<void(bool)> finished;

    // The request for the current fields; nothing when a check refuses them (the notice
    // has been shown).
    std::optional<std::string> submissionUrl();

    static constexpr const char* kPath = "/loganal/more/guestbook/save.action?";

private:
    // Shared with the reply, which leaves the fields alone once the screen is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace morvane
