#pragma once
#include "create/GenerateQRForm.h"

#include <nlohmann/json.hpp>
#include <string>

namespace morvane {

// The seven make forms as the browser draws them: each kind's fields (identifier, label,
// length limit, multi-line), and a form filled from the values the browser sent.
class ShellForms {
public:
    // [{title, key, fields: [{id, label, max, multiline, type}]}] in the kind list's order.
    static nlohmann::json describeKinds();
    // Sets the form's fields from {id: text}; dates are "yyyy-MM-dd" and times "HH:mm"
    // (an event without times lasts all day). False with `problem` on a value that is
    // not a date or time.
    static bool fill(GenerateQRForm& form, const nlohmann::json& values, std::string& problem);
};

} // namespace morvane
