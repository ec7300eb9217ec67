#pragma once
#include "platform/Imaging.h"
#include "platform/Ui.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// The profile screen: the user's profile fields and choices, kept locally and uploaded,
// and the head picture (scaled to 150 × 150, PNG, uploaded as the form field "png").
class CompleteInformationViewController : public Screen {
public:
    std::string screenName() const override { return "CompleteInformationViewController"; }

    // Text fields; the nickname starts with the shown name.
    std::string nickName, displaySignature, email, cardNum, hobby, addr;
    // Choices ("" when none is made): card type, education, occupation, constellation,
    // income, birthday ("yyyy-MM-dd") and location (parent region name + region name).
    std::string cardType, eduType, jobType, constellation, incomeType, brithday, local;
    int sex = 0;
    int marry = 0;
    // Runs once an upload ended, with its outcome.
    std::function<void(bool)> finished;

    enum class Field { NickName, DisplaySignature, Email, Address, Other };
    // The per-keystroke check: an insertion into a field that already reached its limit
    // (by display length) is refused; deletions are accepted.
    static bool shouldChangeCharacters(Field field, const std::string& current, const std::string& replacement);
    static int limit(Field field);

    // Whether the screen may open (not while logged out, which shows "请登录帐号").
    static bool canOpen();
    // The screen with the nickname field filled with the shown name.
    static std::shared_ptr<CompleteInformationViewController> make();

    // The info map of the fields and choices that have a value.
    nlohmann::json infoMap() const;
    // Stores the profile locally and uploads it.
    void uploadClick();
    // Scales the chosen picture, writes it as the head picture and uploads it.
    void uploadHeadPicture(const Image& picture);

    static constexpr const char* kUpdatePath = "/loganal/user/info/update.action";
    static constexpr const char* kHeadPicPath = "/loganal/user/info/uploadheadpic.action";
    static constexpr int kHeadPicSize = 150;
};

} // namespace morvane
