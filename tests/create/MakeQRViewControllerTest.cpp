/*
 * Tests the list of code kinds and the forms it opens, in both modes. Without a Dovi dictionary,
 * each row's form is filled by fill, renders its content and pushes a display screen. That
 * screen's PNG is decoded by ZXing back to the same text. With a dictionary, the list is retitled
 * and forms are prefilled from the dictionary. Their action then saves the dictionary through
 * doviSaver instead of rendering. Switching kind drops everything but "type", "uuid" and the new
 * content.
 */
#include "create/MakeQRViewController.h"
#include "PngFixture.h"
#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::test;
using namespace std::chrono;

namespace {

class MakeQRViewControllerTest : public HomeTest {
protected:
    void SetUp() override {
        home.env().facilities().ui = ui;
        // HTTP is faked so that no form can reach the network.
        home.env().facilities().http = std::make_shared<FakeHttp>(home.env().loop());
    }
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
};

// Fills the form of each row with valid input (as a user would type it).
void fill(GenerateQRForm& form) {
    // The dynamic_cast chain matches the form's concrete type; a form of any other type is left
    // empty.
    if (auto* f = dynamic_cast<GenerateQRText*>(&form))
        f->text = "Hello QR, Mixed Case 中文";
    else if (auto* f = dynamic_cast<GenerateQRBookmarkURL*>(&form))
        f->url = "www.Example.com/Path";
    else if (auto* f = dynamic_cast<GenerateQRCard*>(&form)) {
        f->name.text = "李雷";
        f->tel.text = "13800138000";
        // A ';' inside a field, which the round trip shows is copied into the MECARD text
        // unescaped.
        f->address.text = "A;B";
    } else if (auto* f = dynamic_cast<GenerateQRMail*>(&form))
        f->mail.text = "li@example.cn";
    else if (auto* f = dynamic_cast<GenerateQRTelephone*>(&form))
        f->tel.text = "10086";
    else if (auto* f = dynamic_cast<GenerateQRShortMessage*>(&form)) {
        f->number.text = "10086";
        f->message = "Hi: there";
    } else if (auto* f = dynamic_cast<GenerateQRSchedule*>(&form)) {
        f->titleField.text = "Meet";
        // Dates are picked as chrono year_month_day values, and the schedule content writes them
        // as YYYYMMDD.
        f->pickDate(GenerateQRSchedule::Field::StartDate, 2013y / May / 1d);
        f->pickDate(GenerateQRSchedule::Field::EndDate, 2013y / May / 2d);
    }
}

} // namespace

TEST_F(MakeQRViewControllerTest, EveryKindsContentSurvivesARoundTripThroughItsDisplayScreen) {
    const std::vector<std::pair<std::string, std::string>> expected{
        {"text", "Hello QR, Mixed Case 中文"},
        {"http", "http://www.Example.com/Path"},
        {"namecard", "MECARD:N:李雷;TEL:13800138000;ADR:A;B;;"},
        {"email", "mailto:li@example.cn"},
        {"tel", "TEL:10086"},
        {"sms", "smsto:10086:Hi: there"},
        {"schedule", "BEGIN:VEVENT\r\nSUMMARY:Meet\r\nDTSTART:20130501\r\nDTEND:20130502\r\nEND:VEVENT\r\n"},
    };
    MakeQRViewController list;
    list.viewDidLoad();
    ASSERT_EQ(list.cellDataArray.size(), 7u);
    for (int row = 0; row < 7; ++row) {
        auto form = list.didSelectRow(row);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->title(), "生成分享");
        EXPECT_EQ(form->actionTitle(), "生成");
        fill(*form);
        // In creating mode generateQRAction renders the content and pushes a display screen, which
        // is the last UI event. If validation refused the input, the failure output prints the
        // last alert's message.
        auto screen = form->generateQRAction();
        ASSERT_TRUE(screen) << row << " " << (ui->lastAlert() ? ui->lastAlert()->message : "");
        EXPECT_EQ(screen->shareSortString, expected[size_t(row)].first);
        EXPECT_EQ(screen->qrString, expected[size_t(row)].second);
        EXPECT_EQ(ui->events.back().kind, "push");
        EXPECT_EQ(ui->events.back().screen, screen);
        // The PNG behind the display screen is decoded again, so the test checks the picture and
        // not only the string it was made from.
        EXPECT_EQ(decodeQr(*readPngBytes(screen->qrImageView.png)), expected[size_t(row)].second) << row;
    }
}

TEST_F(MakeQRViewControllerTest, RowsAndTitlesOfBothModes) {
    MakeQRViewController list;
    list.viewDidLoad();
    EXPECT_EQ(list.title(), "生成二维码");
    std::vector<std::string> titles;
    for (const auto& cell : list.cellDataArray)
        titles.push_back(cell.cellTitleSting);
    EXPECT_EQ(titles, (std::vector<std::string>{"文本", "网址", "名片", "邮箱", "电话", "短信", "日程活动"}));
    EXPECT_EQ(list.cellDataArray[2].cellImageData, "right_namecard.png");

    // Any dictionary, even an empty one, switches the list to Dovi editing mode. viewDidLoad
    // rebuilds the rows, whose images then carry a "_dv" suffix.
    list.dvobj = std::make_shared<nlohmann::json>(nlohmann::json::object());
    list.viewDidLoad();
    EXPECT_EQ(list.title(), "Dovi类型");
    EXPECT_EQ(list.cellDataArray[2].cellImageData, "right_namecard_dv.png");
}

TEST_F(MakeQRViewControllerTest, EditingModeSwitchingKindEmptiesTheDictionary) {
    MakeQRViewController list;
    list.uuid = "code-7";
    // Type 6 is the mail kind, row 3. The "uuid" in the dictionary is stale and is replaced by the
    // list's uuid on save.
    list.dvobj = std::make_shared<nlohmann::json>(
        nlohmann::json{{"type", 6}, {"uuid", "old"}, {"content", "li@example.cn"}, {"extra", "kept"}});
    std::vector<nlohmann::json> saved;
    // doviSaver takes the place of the network save and receives the dictionary as it would be
    // sent.
    list.doviSaver = [&](std::shared_ptr<nlohmann::json> d) { saved.push_back(*d); };
    list.viewDidLoad();

    // Same kind: the content stays and fills the form; unknown keys travel back unchanged.
    auto mail = std::dynamic_pointer_cast<GenerateQRMail>(list.didSelectRow(3));
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->title(), "Dovi编辑");
    EXPECT_EQ(mail->actionTitle(), "保存");
    EXPECT_EQ(mail->mail.text, "li@example.cn");
    EXPECT_EQ(mail->generateQRAction(), nullptr); // saved, not rendered
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0],
              (nlohmann::json{{"type", 6}, {"uuid", "code-7"}, {"content", "li@example.cn"}, {"extra", "kept"}}));

    // Another kind: only "type", "uuid" and the new content remain.
    auto tel = std::dynamic_pointer_cast<GenerateQRTelephone>(list.didSelectRow(4));
    ASSERT_TRUE(tel);
    // A different kind starts with an empty form. The typed number is trimmed before it is stored,
    // and the dictionary loses "extra".
    EXPECT_EQ(tel->tel.text, "");
    tel->tel.text = " 10086 ";
    tel->generateQRAction();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], (nlohmann::json{{"type", 5}, {"uuid", "code-7"}, {"content", "10086"}}));
    // Two pushes, one for each form; saving never pushes a display screen.
    EXPECT_TRUE(ui->of("push").size() == 2u); // the two forms, no display screen
}

TEST_F(MakeQRViewControllerTest, EditingModeWritesOnlyNonEmptyFieldsUnderTheKindsKeys) {
    auto dict = std::make_shared<nlohmann::json>(nlohmann::json{{"type", 4}});
    GenerateQRCard card;
    card.dvObj = dict;
    card.name.text = "Li";
    card.tel.text = "123";
    card.url.text = "li.example.cn";
    card.note.text = "456"; // the note is not stored
    ASSERT_TRUE(card.validate());
    card.storeInto(*dict);
    EXPECT_EQ(*dict, (nlohmann::json{
                         {"type", 4}, {"card_name", "Li"}, {"card_tel", "123"}, {"card_url", "http://li.example.cn"}}));

    // For schedule kind 8, sche_type 1 is read as an all-day event, and viewDidLoad loads the
    // stored times into the text fields.
    auto sche = std::make_shared<nlohmann::json>(nlohmann::json{
        {"type", 8}, {"sche_type", 1}, {"sche_starttime", "10:00"}, {"sche_endtime", "11:00"}, {"sche_title", "T"}});
    GenerateQRSchedule schedule;
    schedule.dvObj = sche;
    schedule.viewDidLoad();
    EXPECT_TRUE(schedule.allDay);
    EXPECT_EQ(schedule.startTime.text, "10:00");
    schedule.description.text = "d";
    // Storing writes the new description, keeps the loaded start time and adds no key for the
    // empty address.
    schedule.storeInto(*sche);
    EXPECT_EQ((*sche)["sche_dsp"], "d");
    EXPECT_EQ((*sche)["sche_starttime"], "10:00");
    EXPECT_FALSE(sche->contains("sche_adr"));
}
