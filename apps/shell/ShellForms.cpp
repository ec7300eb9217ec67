/*
 * Maps each QR make form to the fields the browser draws and fills forms from the values the
 * browser sends. fieldsOf picks the form's concrete type by dynamic_cast and returns Field entries
 * that point at the form's own text members. describeKinds lists those fields for every kind, and
 * fill writes into them directly. Schedule forms take a separate path that parses dates and times
 * and switches all-day mode.
 */
#include "shell/ShellForms.h"

#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "create/MakeQRViewController.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace morvane {

namespace {

// value points into the form it came from and is usable only while that form lives.
struct Field {
    std::string id;
    std::string label;
    int max = 0;
    std::string type = "text"; // "text", "textarea", "date", "time"
    std::string* value = nullptr;
};

// Copies a text field's identifier, label and length limit, and points at its text.
Field of(UITextField_Addition& f, std::string type = "text") {
    return {f.identifier, f.textFieldName, f.maxLength, std::move(type), &f.text};
}

// The fields of a form in the order it shows them.
std::vector<Field> fieldsOf(GenerateQRForm& form) {
    if (auto* f = dynamic_cast<GenerateQRText*>(&form))
        return {{"text", "文本", 200, "textarea", &f->text}};
    if (auto* f = dynamic_cast<GenerateQRBookmarkURL*>(&form))
        return {{"url", "网址", 0, "text", &f->url}};
    if (auto* f = dynamic_cast<GenerateQRMail*>(&form))
        return {of(f->mail)};
    if (auto* f = dynamic_cast<GenerateQRTelephone*>(&form))
        return {of(f->tel)};
    if (auto* f = dynamic_cast<GenerateQRShortMessage*>(&form))
        return {of(f->number), {"message", "短信内容", 0, "textarea", &f->message}};
    if (auto* f = dynamic_cast<GenerateQRCard*>(&form))
        return {of(f->name),  of(f->tel), of(f->company), of(f->position), of(f->email),
                of(f->weibo), of(f->url), of(f->address), of(f->note)};
    if (auto* f = dynamic_cast<GenerateQRSchedule*>(&form))
        return {of(f->titleField),
                of(f->startDate, "date"),
                of(f->startTime, "time"),
                of(f->endDate, "date"),
                of(f->endTime, "time"),
                of(f->place),
                of(f->description, "textarea")};
    // An unrecognised form gets no fields, so fill changes nothing in it and describeKinds lists
    // an empty field array.
    return {};
}

std::optional<std::chrono::year_month_day> parseDate(const std::string& s) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // Both the length and the count must match: with a one-digit month and a three-digit day, the
    // spare digit lands in tail and makes four conversions, so the value is refused. Day 30 of
    // month 2 scans but fails ok() below.
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                     std::chrono::day(unsigned(d))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

std::optional<std::pair<int, int>> parseTime(const std::string& s) {
    int h = 0, m = 0;
    char tail = 0;
    // Both "9:05" and "09:05" pass. Trailing text adds a fourth conversion, and hours must lie in
    // 0–23 and minutes in 0–59.
    if (s.size() < 4 || s.size() > 5 || std::sscanf(s.c_str(), "%2d:%2d%c", &h, &m, &tail) != 2 || h < 0 || h > 23 ||
        m < 0 || m > 59)
        return std::nullopt;
    return std::pair(h, m);
}

bool fillSchedule(GenerateQRSchedule& f, const nlohmann::json& values, std::string& problem) {
    auto text = [&](const char* id) {
        return values.contains(id) && values[id].is_string() ? values[id].get<std::string>() : "";
    };
    f.titleField.text = text("title");
    f.place.text = text("place");
    f.description.text = text("description");
    // Any time given makes the event timed; all-day mode is set before the dates and times are
    // picked.
    const bool timed = !text("startTime").empty() || !text("endTime").empty();
    f.setAllDay(!timed);
    using F = GenerateQRSchedule::Field;
    // Empty values keep the form's current date. The first bad value stops with problem set, after
    // title, place and description were already written.
    for (auto [id, field] : {std::pair{"startDate", F::StartDate}, std::pair{"endDate", F::EndDate}}) {
        if (text(id).empty())
            continue;
        auto date = parseDate(text(id));
        if (!date) {
            problem = std::string(id) + " is not a date (yyyy-MM-dd): " + text(id);
            return false;
        }
        f.pickDate(field, *date);
    }
    for (auto [id, field] : {std::pair{"startTime", F::StartTime}, std::pair{"endTime", F::EndTime}}) {
        if (text(id).empty())
            continue;
        auto time = parseTime(text(id));
        if (!time) {
            problem = std::string(id) + " is not a time (HH:mm): " + text(id);
            return false;
        }
        f.pickTime(field, std::chrono::hours(time->first), std::chrono::minutes(time->second));
    }
    return true;
}

} // namespace

nlohmann::json ShellForms::describeKinds() {
    nlohmann::json out = nlohmann::json::array();
    // row follows the kind list's order, so makeForm gets each kind's index. A null form lists no
    // fields.
    int row = 0;
    for (const auto& kind : MakeQRViewController::kinds()) {
        auto form = MakeQRViewController::makeForm(row++);
        nlohmann::json fields = nlohmann::json::array();
        for (const auto& f : form ? fieldsOf(*form) : std::vector<Field>{})
            fields.push_back({{"id", f.id}, {"label", f.label}, {"max", f.max}, {"type", f.type}});
        out.push_back({{"title", kind.title}, {"key", kind.key}, {"fields", fields}});
    }
    return out;
}

bool ShellForms::fill(GenerateQRForm& form, const nlohmann::json& values, std::string& problem) {
    if (!values.is_object()) {
        problem = "the fields are an object of texts";
        return false;
    }
    // A schedule is handled first because its values are parsed rather than copied as text.
    if (auto* schedule = dynamic_cast<GenerateQRSchedule*>(&form))
        return fillSchedule(*schedule, values, problem);
    for (auto& f : fieldsOf(form)) {
        auto it = values.find(f.id);
        *f.value = it != values.end() && it->is_string() ? it->get<std::string>() : "";
    }
    return true;
}

} // namespace morvane
