#pragma once
#include "create/GenerateQRForm.h"
#include "create/UITextField_Addition.h"

#include <chrono>
#include <optional>

namespace morvane {

// A calendar event, carried as a bare VEVENT. Dates and times are picked, never typed:
// a confirmed picker writes "yyyy-MM-dd" or "HH:mm" into its field and keeps the picked
// value for the order checks. The all-day switch is on when the form opens.
class GenerateQRSchedule : public GenerateQRForm {
public:
    static constexpr const char* kPlaceHint = "选填（100个字符）";
    static constexpr const char* kDescriptionHint = "选填（200个字符）";
    enum class Field { StartDate, StartTime, EndDate, EndTime };

    UITextField_Addition titleField{"标题", 0, "title"};
    UITextField_Addition startDate{"开始日期", 0, "startDate"};
    UITextField_Addition startTime{"开始时间", 0, "startTime"};
    UITextField_Addition endDate{"结束日期", 0, "endDate"};
    UITextField_Addition endTime{"结束时间", 0, "endTime"};
    UITextField_Addition place{"地点", 0, "place"};
    UITextField_Addition description{"说明", 0, "description"};
    bool allDay = true;

    std::string screenName() const override { return "GenerateQRSchedule"; }
    std::string kindKey() const override { return "schedule"; }
    // Resets the all-day switch to on, then fills the fields in editing mode.
    void viewDidLoad() override;
    bool validate() override;
    std::string contentString() const override { return getQrString(); }
    std::string getQrString() const;
    void storeInto(nlohmann::json& dictionary) const override;
    void fillFrom(const nlohmann::json& dictionary) override;
    // The action button of this form.
    std::shared_ptr<QRViewController> generateQRImageAction() { return generateQRAction(); }

    // A confirmed date picker (StartDate / EndDate).
    void pickDate(Field field, std::chrono::year_month_day date);
    // A confirmed time picker (StartTime / EndTime); ignored while the time fields are off.
    void pickTime(Field field, std::chrono::hours hour, std::chrono::minutes minute);
    // The all-day switch: every toggle clears both times; off enables the time fields.
    void setAllDay(bool on);

private:
    bool checkCompleteness();
    bool checkOrder();
    void refuse(UITextField_Addition& field, const std::string& message);

    std::optional<std::chrono::sys_days> pickedStartDate_, pickedEndDate_;
    std::optional<std::chrono::seconds> pickedStartTime_, pickedEndTime_;
};

} // namespace morvane
