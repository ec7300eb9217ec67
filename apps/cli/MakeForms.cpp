/*
 * Fills the content forms of "make" and "edit-code" from parsed options. makeKinds is a static
 * table giving each kind's option names, the MakeOptions member each fills and its help line.
 * addFormOptions registers one kind's options on a subcommand. After parsing, fillForm finds the
 * form's concrete type by dynamic_cast and copies the matching members into it, parsing event
 * dates and times on the way. With givenOnly, empty options leave the form's fields as they are,
 * which is how an existing code is edited.
 */
#include "MakeForms.h"

#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <tuple>

namespace morvane::cli {

namespace {

// The number written by the `width` characters at `at` in `s`; nothing unless they are
// all ASCII digits.
std::optional<int> digitsAt(std::string_view s, size_t at, size_t width) {
    // Too few characters left fails rather than reading past the end; e.g. digitsAt("12:05", 0, 2)
    // gives 12, digitsAt("12:05", 4, 2) gives nothing.
    if (at + width > s.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        // Widths used here are at most 4 digits, so the value stays far inside int.
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// "yyyy-MM-dd", ASCII digits only, a real calendar day.
std::optional<std::chrono::year_month_day> parseDate(std::string_view s) {
    // The layout is checked first, so the digit reads below always find their positions.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    // Built without range checks; ok() then rejects impossible days, e.g. "2023-02-29" or
    // "2024-13-01" give nothing.
    std::chrono::year_month_day date{std::chrono::year(*y), std::chrono::month(unsigned(*m)),
                                     std::chrono::day(unsigned(*d))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

// "H:mm" or "HH:mm", ASCII digits only, within the day.
std::optional<std::pair<int, int>> parseTime(std::string_view s) {
    // The colon's position fixes the hour width: "9:05" has it at 1 (hour 9), "09:05" at 2.
    const size_t colon = s.find(':');
    if (colon != 1 && colon != 2)
        return std::nullopt;
    auto h = digitsAt(s, 0, colon), min = digitsAt(s, colon + 1, 2);
    // The length check requires exactly two minute digits, so "9:5" and "9:055" fail; "24:00"
    // fails on the hour bound.
    if (!h || !min || s.size() != colon + 3 || *h > 23 || *min > 59)
        return std::nullopt;
    return std::pair(*h, *min);
}

// Sets `field` from `value` unless only given options count and this one was not given.
void put(std::string& field, const std::string& value, bool givenOnly) {
    // Without givenOnly every field is written, even with an empty value, which clears it; with
    // givenOnly an empty option can never clear a field.
    if (!givenOnly || !value.empty())
        field = value;
}

} // namespace

// Each branch handles one form type and returns true on the first match. Schedule forms are also
// checked against kind "event". Any other form returns false without reporting anything.
bool fillForm(GenerateQRForm& form, const std::string& kind, const MakeOptions& o, CliContext& ctx, bool givenOnly) {
    if (auto* f = dynamic_cast<GenerateQRText*>(&form)) {
        put(f->text, o.text, givenOnly);
        return true;
    }
    if (auto* f = dynamic_cast<GenerateQRBookmarkURL*>(&form)) {
        put(f->url, o.url, givenOnly);
        return true;
    }
    if (auto* f = dynamic_cast<GenerateQRMail*>(&form)) {
        put(f->mail.text, o.email, givenOnly);
        return true;
    }
    if (auto* f = dynamic_cast<GenerateQRTelephone*>(&form)) {
        put(f->tel.text, o.tel, givenOnly);
        return true;
    }
    if (auto* f = dynamic_cast<GenerateQRShortMessage*>(&form)) {
        // The short message's number comes from --tel, as the sms kind's options declare.
        put(f->number.text, o.tel, givenOnly);
        put(f->message, o.message, givenOnly);
        return true;
    }
    if (auto* f = dynamic_cast<GenerateQRCard*>(&form)) {
        // Pairs each card field with its option, so all nine go through the same givenOnly rule.
        for (auto [field, value] :
             {std::pair{&f->name.text, &o.name}, std::pair{&f->company.text, &o.company},
              std::pair{&f->position.text, &o.position}, std::pair{&f->tel.text, &o.tel},
              std::pair{&f->email.text, &o.email}, std::pair{&f->weibo.text, &o.weibo}, std::pair{&f->url.text, &o.url},
              std::pair{&f->address.text, &o.address}, std::pair{&f->note.text, &o.note}})
            put(*field, *value, givenOnly);
        // Only when given, so an edited card keeps its note kind. "QQ" maps to 1, "MSN" to 2, and
        // any other value to 3; the option's check in addFormOptions only admits the three listed
        // names.
        if (!o.noteKind.empty())
            f->noteKindChosen(o.noteKind == "QQ" ? 1 : o.noteKind == "MSN" ? 2 : 3);
        return true;
    }
    auto* f = dynamic_cast<GenerateQRSchedule*>(&form);
    if (!f || kind != "event")
        return false;
    const bool timesGiven = !o.startTime.empty() || !o.endTime.empty();
    // Reported as a usage failure before anything in the form is changed.
    if (o.allDay && timesGiven) {
        ctx.fail("--all-day takes no --start-time or --end-time", kUsage);
        return false;
    }
    // Times given mean a timed event, otherwise all-day. When editing, the state changes only if
    // times or --all-day were given, so `--title X` alone keeps it.
    if (!givenOnly || timesGiven || o.allDay)
        f->setAllDay(!timesGiven);
    put(f->titleField.text, o.title, givenOnly);
    put(f->place.text, o.place, givenOnly);
    put(f->description.text, o.description, givenOnly);
    using F = GenerateQRSchedule::Field;
    // A bad date fails here, but fields already written above stay changed in the form.
    for (auto [value, field, option] :
         {std::tuple{o.startDate, F::StartDate, "--start-date"}, std::tuple{o.endDate, F::EndDate, "--end-date"}}) {
        if (value.empty())
            continue;
        auto date = parseDate(value);
        if (!date) {
            ctx.fail(std::string(option) + " takes a date as yyyy-MM-dd, not \"" + value + "\"", kUsage);
            return false;
        }
        f->pickDate(field, *date);
    }
    // Times go through the same pattern. Reaching here means the start and end dates have already
    // been picked.
    for (auto [value, field, option] :
         {std::tuple{o.startTime, F::StartTime, "--start-time"}, std::tuple{o.endTime, F::EndTime, "--end-time"}}) {
        if (value.empty())
            continue;
        auto time = parseTime(value);
        if (!time) {
            ctx.fail(std::string(option) + " takes a time as HH:mm, not \"" + value + "\"", kUsage);
            return false;
        }
        f->pickTime(field, std::chrono::hours(time->first), std::chrono::minutes(time->second));
    }
    return true;
}

// Built once on first call. Its order defines the row numbers makeKindRow returns.
const std::vector<MakeKind>& makeKinds() {
    using O = MakeOptions;
    static const std::vector<MakeKind> list{
        {"text",
         "A text of at most 200 characters",
         {{"text,--text", &O::text, "The text, exactly as it is to be carried"}}},
        {"url",
         "A web address (\"http://\" is added when it has no scheme)",
         {{"url,--url", &O::url, "The web address"}}},
        {"card",
         "A business card (MECARD)",
         {{"--name", &O::name, "Name (required, 20 characters)"},
          {"--tel", &O::tel, "Telephone (required, digits, 18 characters)"},
          {"--company", &O::company, "Organisation (40 characters)"},
          {"--position", &O::position, "Job title (20 characters)"},
          {"--email", &O::email, "E-mail address (40 characters)"},
          {"--weibo", &O::weibo, "Microblog address (50 characters)"},
          {"--url", &O::url, "Web address (50 characters)"},
          {"--address", &O::address, "Address (60 characters)"},
          {"--note-kind", &O::noteKind, "Kind of the note: QQ (digits), MSN (e-mail) or 微信 (default QQ)"},
          {"--note", &O::note, "The note (40 characters)"}}},
        {"email", "An e-mail address (mailto:)", {{"email,--email", &O::email, "The address (40 characters)"}}},
        {"tel", "A telephone number (TEL:)", {{"tel,--tel", &O::tel, "The number (digits, 18 characters)"}}},
        {"sms",
         "A short message (smsto:)",
         {{"--tel", &O::tel, "The number (digits, 18 characters)"}, {"--message", &O::message, "The message"}}},
        {"event",
         "A calendar event (VEVENT)",
         {{"--title", &O::title, "Title"},
          {"--start-date", &O::startDate, "Start date, yyyy-MM-dd"},
          {"--start-time", &O::startTime, "Start time, HH:mm (not with --all-day)"},
          {"--end-date", &O::endDate, "End date, yyyy-MM-dd"},
          {"--end-time", &O::endTime, "End time, HH:mm (not with --all-day)"},
          {"--place", &O::place, "Place"},
          {"--description", &O::description, "Description"}}},
    };
    return list;
}

// Linear search by exact name; an unknown or differently cased name gives -1.
int makeKindRow(const std::string& name) {
    const auto& list = makeKinds();
    for (size_t i = 0; i < list.size(); ++i)
        if (name == list[i].name)
            return int(i);
    return -1;
}

// Each option is bound to `o`'s member through its pointer-to-member, so `o` must live until
// parsing ends.
void addFormOptions(CLI::App* cmd, const MakeKind& kind, MakeOptions& o) {
    for (const MakeField& f : kind.fields)
        cmd->add_option(f.names, o.*f.field, f.description);
    const std::string name = kind.name;
    // --note-kind exists only in the card table, so it is looked up only for that kind.
    if (name == "card")
        cmd->get_option("--note-kind")->check(CLI::IsMember({"QQ", "MSN", "微信"}));
    if (name == "event")
        cmd->add_flag("--all-day", o.allDay, "An all-day event (the default when no time is given)");
}

} // namespace morvane::cli
