/*
 * Drives the form that builds a calendar-event QR code. Dates and times are set through pickDate
 * and pickTime, validate checks completeness and then order, and getQrString assembles VEVENT
 * lines ended by CRLF. The fixture loads a form with a title so each test only sets what it
 * checks, and alerts are read back from the fake UI. Fields picked on this screen are
 * order-checked and marked red on failure; dates filled from an existing code's JSON are not.
 */
#include "create/GenerateQRSchedule.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using namespace std::chrono;
using F = GenerateQRSchedule::Field;

namespace {

class ScheduleFormTest : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        form.viewDidLoad();
        form.titleField.text = "Meeting";
    }
    // Empty when no alert has been shown, so passing cases compare against "".
    std::string lastMessage() const { return ui->lastAlert() ? ui->lastAlert()->message : ""; }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    GenerateQRSchedule form;
};

} // namespace

TEST_F(ScheduleFormTest, AllDayEventCarriesDateOnlyLines) {
    // A new form starts all-day with its time fields disabled.
    EXPECT_TRUE(form.allDay);
    EXPECT_FALSE(form.startTime.enabled);
    form.pickDate(F::StartDate, 2013y / May / 1d);
    form.pickDate(F::EndDate, 2013y / May / 1d);
    // Picking a time while the time fields are disabled leaves them empty, as the next checks
    // show.
    form.pickTime(F::StartTime, 10h, 0min); // the time fields are off
    EXPECT_EQ(form.startDate.text, "2013-05-01");
    EXPECT_EQ(form.startTime.text, "");
    ASSERT_TRUE(form.validate()) << lastMessage();
    // All-day lines carry only yyyymmdd, and a one-day event has equal start and end.
    EXPECT_EQ(form.getQrString(),
              "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nDTSTART:20130501\r\nDTEND:20130501\r\nEND:VEVENT\r\n");
}

TEST_F(ScheduleFormTest, TimedEventWithPlaceAndDescription) {
    form.setAllDay(false);
    form.pickDate(F::StartDate, 2013y / May / 1d);
    form.pickTime(F::StartTime, 9h, 5min);
    form.pickDate(F::EndDate, 2013y / May / 2d);
    form.pickTime(F::EndTime, 8h, 0min); // earlier in the day, but on a later date
    form.place.text = "Room 1; east";
    form.description.text = "Plan, review";
    // Start and end are compared as date and time together, so 08:00 on 2 May is after 09:05 on 1
    // May.
    ASSERT_TRUE(form.validate()) << lastMessage();
    // Times become THHMMSS with zero seconds; place and description follow DTEND as typed, in that
    // order.
    EXPECT_EQ(form.getQrString(), "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nDTSTART:20130501T090500\r\n"
                                  "DTEND:20130502T080000\r\nLOCATION:Room 1; east\r\nDESCRIPTION:Plan, review\r\n"
                                  "END:VEVENT\r\n");
    // Switching all-day on again clears both times.
    form.setAllDay(true);
    EXPECT_EQ(form.startTime.text + form.endTime.text, "");
    EXPECT_FALSE(form.endTime.enabled);
}

TEST_F(ScheduleFormTest, CompletenessChecksInOrder) {
    struct Case {
        std::function<void(GenerateQRSchedule&)> edit;
        std::string message;
    };
    // Checks run in a fixed order and only the first failure is reported. The first case blanks
    // both title and start date yet gets the title message; the fifth blanks description and place
    // yet gets the description message. An empty place or description passes, and only whitespace
    // is rejected.
    const std::vector<Case> cases{
        {[](auto& f) {
             // A title of only whitespace counts as missing.
             f.titleField.text = " \n";
             f.startDate.text = "";
         },
         "请输入标题!"},
        {[](auto& f) {
             f.startDate.text = "";
             f.endDate.text = "";
         },
         "请输入开始日期!"},
        {[](auto& f) { f.endDate.text = ""; }, "请输入结束日期!"},
        {[](auto& f) {
             // With all-day off, a start time without an end time is incomplete.
             f.setAllDay(false);
             f.pickTime(F::StartTime, 10h, 0min);
         },
         "请输入完整的时间信息:(开始时间：结束时间)!"},
        {[](auto& f) {
             f.description.text = "  ";
             f.place.text = " ";
         },
         "说明输入为空，请重新输入!"},
        {[](auto& f) { f.place.text = "\n"; }, "地点输入为空，请重新输入!"},
    };
    // Each case begins from a fresh, valid form with a title and two picked dates, so only its
    // edit can cause the failure.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Clears earlier alerts so lastAlert belongs to this case.
        ui->events.clear();
        GenerateQRSchedule f;
        f.viewDidLoad();
        f.titleField.text = "T";
        f.pickDate(F::StartDate, 2013y / May / 1d);
        f.pickDate(F::EndDate, 2013y / May / 2d);
        cases[i].edit(f);
        EXPECT_FALSE(f.validate()) << i;
        ASSERT_TRUE(ui->lastAlert()) << i;
        EXPECT_EQ(ui->lastAlert()->title, "温馨提示");
        EXPECT_EQ(lastMessage(), cases[i].message) << i;
    }
}

TEST_F(ScheduleFormTest, OrderChecksMarkTheOffendingField) {
    struct Case {
        year_month_day start, end;
        std::optional<std::pair<hours, minutes>> startTime, endTime; // both set: all-day off
        std::string message;                                         // "" passes
        std::string redField;
    };
    const auto may1 = 2013y / May / 1d, may2 = 2013y / May / 2d;
    // On the same day, 10:00 to 09:00 fails the time check with the start time red, while equal
    // times fail the date check with the start date red. A later start date fails the date check
    // even when the times are in order. 23:00 on 1 May to 01:00 on 2 May passes.
    const std::vector<Case> cases{
        {may1, may1, {{10h, 0min}}, {{9h, 0min}}, "开始时间必须早于结束时间", "startTime"},
        {may1, may1, {{10h, 0min}}, {{10h, 0min}}, "开始日期必须早于结束日期", "startDate"},
        {may1, may1, {{10h, 0min}}, {{10h, 1min}}, "", ""},
        {may2, may1, std::nullopt, std::nullopt, "开始日期必须早于结束日期", "startDate"},
        {may2, may1, {{10h, 0min}}, {{11h, 0min}}, "开始日期必须早于结束日期", "startDate"},
        {may1, may1, std::nullopt, std::nullopt, "", ""}, // a one-day all-day event
        {may1, may2, {{23h, 0min}}, {{1h, 0min}}, "", ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        ui->events.clear();
        GenerateQRSchedule f;
        f.viewDidLoad();
        f.titleField.text = "T";
        // All-day is switched off before picking, so the times are accepted.
        if (c.startTime)
            f.setAllDay(false);
        f.pickDate(F::StartDate, c.start);
        f.pickDate(F::EndDate, c.end);
        if (c.startTime) {
            f.pickTime(F::StartTime, c.startTime->first, c.startTime->second);
            f.pickTime(F::EndTime, c.endTime->first, c.endTime->second);
        }
        EXPECT_EQ(f.validate(), c.message.empty()) << i;
        EXPECT_EQ(lastMessage(), c.message) << i;
        if (!c.message.empty()) {
            // Order failures use a different alert title from completeness failures and offer a
            // single button.
            EXPECT_EQ(ui->lastAlert()->title, "无法生成二维码");
            EXPECT_EQ(ui->lastAlert()->buttons, std::vector<std::string>{"确定"});
        }
        // Only the field named by the case is red; every other case leaves both unmarked.
        EXPECT_EQ(f.startTime.red, c.redField == "startTime") << i;
        EXPECT_EQ(f.startDate.red, c.redField == "startDate") << i;
    }
}

TEST_F(ScheduleFormTest, RedFieldTurnsBackAfterAFixAndUnpickedDatesSkipTheOrderChecks) {
    form.pickDate(F::StartDate, 2013y / May / 2d);
    form.pickDate(F::EndDate, 2013y / May / 1d);
    EXPECT_FALSE(form.validate());
    EXPECT_TRUE(form.startDate.red);
    form.pickDate(F::EndDate, 2013y / May / 3d);
    // A passing validation clears the red mark left by the earlier failure.
    EXPECT_TRUE(form.validate());
    EXPECT_FALSE(form.startDate.red);

    // Dates filled from an editable code were not picked here: no order check.
    GenerateQRSchedule filled;
    // Type 8 and the sche_ keys fill the form on load. The start date lies after the end date, yet
    // validation passes because neither date was picked here.
    filled.dvObj = std::make_shared<nlohmann::json>(
        nlohmann::json{{"type", 8}, {"sche_title", "T"}, {"sche_start", "2013-05-02"}, {"sche_end", "2013-05-01"}});
    filled.viewDidLoad();
    EXPECT_EQ(filled.endDate.text, "2013-05-01");
    EXPECT_TRUE(filled.validate());
}
