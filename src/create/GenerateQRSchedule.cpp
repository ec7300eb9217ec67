/*
 * Implements the calendar-event form. Pickers write display text into the date and time fields and
 * keep chrono values beside them. validate runs a completeness check and then an order check on
 * those picked values, and getQrString turns the field texts into a VEVENT block. The all-day
 * switch, forced on at load, clears both times and disables their fields. storeInto saves only the
 * title, dates, place and description, and fillFrom may restore times without setting any picked
 * value.
 */
#include "create/GenerateQRSchedule.h"

#include "platform/Environment.h"
#include "platform/Text.h"

#include <cstdio>

namespace morvane {

using namespace std::chrono;

void GenerateQRSchedule::viewDidLoad() {
    // Must run before the base load: in the other order it would clear any times the base load
    // restored for an edited code.
    setAllDay(true);
    GenerateQRForm::viewDidLoad();
}

void GenerateQRSchedule::setAllDay(bool on) {
    allDay = on;
    // Both texts and both picked times are cleared on every toggle, so a stale time never reaches
    // the order check or the VEVENT.
    startTime.text.clear();
    endTime.text.clear();
    pickedStartTime_.reset();
    pickedEndTime_.reset();
    startTime.enabled = endTime.enabled = !on;
}

void GenerateQRSchedule::pickDate(Field field, year_month_day date) {
    // Impossible dates such as February 30 fail date.ok() and are dropped, as are the two time
    // fields.
    if (!date.ok() || (field != Field::StartDate && field != Field::EndDate))
        return;
    char text[16];
    // For example, 2024, month 3, day 5 becomes "2024-03-05", and the same day is kept as sys_days
    // so checkOrder can subtract dates.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
    (field == Field::StartDate ? startDate : endDate).text = text;
    (field == Field::StartDate ? pickedStartDate_ : pickedEndDate_) = sys_days(date);
}

void GenerateQRSchedule::pickTime(Field field, hours hour, minutes minute) {
    if (field != Field::StartTime && field != Field::EndTime)
        return;
    UITextField_Addition& target = field == Field::StartTime ? startTime : endTime;
    // Picks are dropped while all-day keeps the field disabled, and also when the hour or minute
    // is out of range.
    if (!target.enabled || hour < 0h || hour > 23h || minute < 0min || minute > 59min)
        return;
    char text[8];
    // For example, 9h 5min is shown as "09:05", and the picked value stored beside it is 545
    // minutes.
    std::snprintf(text, sizeof text, "%02d:%02d", int(hour.count()), int(minute.count()));
    target.text = text;
    (field == Field::StartTime ? pickedStartTime_ : pickedEndTime_) = hour + minute;
}

bool GenerateQRSchedule::checkCompleteness() {
    if (text::isEmpty(titleField.text)) {
        warn("请输入标题!");
        return false;
    }
    if (text::isEmpty(startDate.text)) {
        warn("请输入开始日期!");
        return false;
    }
    if (text::isEmpty(endDate.text)) {
        warn("请输入结束日期!");
        return false;
    }
    // Exactly one filled time is refused; both empty passes.
    if (startTime.text.empty() != endTime.text.empty()) {
        warn("请输入完整的时间信息:(开始时间：结束时间)!");
        return false;
    }
    // A place or description that is present but judged empty by text::isEmpty is refused, while a
    // truly empty one passes as optional.
    if (!description.text.empty() && text::isEmpty(description.text)) {
        warn("说明输入为空，请重新输入!");
        return false;
    }
    if (!place.text.empty() && text::isEmpty(place.text)) {
        warn("地点输入为空，请重新输入!");
        return false;
    }
    return true;
}

// Marks the field red and shows a one-button alert whose answer is ignored; the caller still
// returns false itself.
void GenerateQRSchedule::refuse(UITextField_Addition& field, const std::string& message) {
    field.red = true;
    env().ui().alert("无法生成二维码", message, std::nullopt, {"确定"}, [](int) {});
}

bool GenerateQRSchedule::checkOrder() {
    // Dates filled from an editable code were not picked here: nothing to compare.
    if (!pickedStartDate_ || !pickedEndDate_)
        return true;
    const seconds dd = *pickedEndDate_ - *pickedStartDate_;
    const bool bothTimes = pickedStartTime_ && pickedEndTime_;
    // dt stays 0s unless both times were picked, so an all-day event never fails on times.
    const seconds dt = bothTimes ? *pickedEndTime_ - *pickedStartTime_ : 0s;
    const bool sameDate = *pickedStartDate_ == *pickedEndDate_;

    // Example: start 2024-05-02 and end 2024-05-01 give a negative dd, so the start date is
    // refused. A single date with 10:00 to 09:00 gives dt = -3600s and refuses the start time when
    // all-day is off. Identical date-and-time texts are refused too.
    if (dd < 0s || (sameDate && dt < 0s) ||
        (!allDay && startDate.text + startTime.text == endDate.text + endTime.text)) {
        if (dt < 0s && !allDay)
            refuse(startTime, "开始时间必须早于结束时间");
        else
            refuse(startDate, "开始日期必须早于结束日期");
        return false;
    }
    // On one date, end times not after the start time are refused, e.g. both 10:00.
    if (sameDate && !allDay && bothTimes && *pickedEndTime_ <= *pickedStartTime_) {
        refuse(startTime, "开始时间必须早于结束时间");
        return false;
    }
    // Red marks are cleared only once every check has passed, so a failed check leaves earlier
    // marks in place.
    for (auto* field : {&titleField, &startDate, &startTime, &endDate, &endTime, &place, &description})
        field->red = false;
    return true;
}

bool GenerateQRSchedule::validate() {
    // Short-circuits, so the order is checked only after completeness passes.
    return checkCompleteness() && checkOrder();
}

std::string GenerateQRSchedule::getQrString() const {
    auto stamp = [](const std::string& date, const std::string& time) {
        // Example: "2024-05-01" with "09:30" gives "20240501T093000"; with no time it gives
        // "20240501".
        std::string s = text::replaceAll(date, "-", "");
        if (!time.empty())
            s += "T" + text::replaceAll(time, ":", "") + "00";
        return s;
    };
    std::string s = "BEGIN:VEVENT\r\nSUMMARY:" + titleField.text + "\r\n";
    if (!startDate.text.empty())
        s += "DTSTART:" + stamp(startDate.text, startTime.text) + "\r\n";
    if (!endDate.text.empty())
        s += "DTEND:" + stamp(endDate.text, endTime.text) + "\r\n";
    if (!place.text.empty())
        s += "LOCATION:" + place.text + "\r\n";
    if (!description.text.empty())
        s += "DESCRIPTION:" + description.text + "\r\n";
    return s + "END:VEVENT\r\n";
}

// Times and the all-day state are not stored here.
void GenerateQRSchedule::storeInto(nlohmann::json& d) const {
    putIfNotEmpty(d, "sche_title", titleField.text);
    putIfNotEmpty(d, "sche_start", startDate.text);
    putIfNotEmpty(d, "sche_end", endDate.text);
    putIfNotEmpty(d, "sche_dsp", description.text);
    putIfNotEmpty(d, "sche_adr", place.text);
}

void GenerateQRSchedule::fillFrom(const nlohmann::json& d) {
    titleField.text = jsonTextOf(d, "sche_title");
    startDate.text = jsonTextOf(d, "sche_start");
    endDate.text = jsonTextOf(d, "sche_end");
    description.text = jsonTextOf(d, "sche_dsp");
    place.text = jsonTextOf(d, "sche_adr");
    // Times the service sent come back unchanged; the switch stays on either way.
    if (jsonTextOf(d, "sche_type") == "1") {
        // Only with "sche_type" equal to "1" are times restored; they then appear in the VEVENT
        // even though the disabled time fields show them.
        startTime.text = jsonTextOf(d, "sche_starttime");
        endTime.text = jsonTextOf(d, "sche_endtime");
    }
}

} // namespace morvane
