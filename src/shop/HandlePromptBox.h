#pragma once
#include "bridge/HandleAct.h"
#include "shop/PickerAlert.h"

#include <string>

namespace morvane {

// "promptBox": asks the user for a value for a field of the shop page. The content is
// "title_kind_pickerflag_oldvalue_elementid". With the picker flag set the value is
// picked (kind "address": province and city; "payment": one of the page's choices;
// anything else: a number from the old value's range); otherwise it is typed, on a
// keyboard that suits the kind. "确定" calls back with "'elementid','value'".
class HandlePromptBox : public HandleAct {
public:
    static constexpr int kTextTag = 1000;
    static constexpr int kPickerTag = 1100;

    std::string elementID;
    int picktype = PickerAlert::Number;
    PickerAlert picker;

    void performActionWithController(HostController* host, bool shouldConfirm) override;
    static void registerClass();

    // The page's flag text read as a yes/no ("1", "true", "YES" are yes).
    static bool flagValue(const std::string& text);
    // A text put between single quotes in a script, so that it arrives unchanged.
    static std::string quotedForScript(const std::string& text);

private:
    void answer(const std::string& value);
};

} // namespace morvane
