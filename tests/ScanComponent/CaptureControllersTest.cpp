/*
 * Tests the manual code entry screen and the still-picture decoding screen against a fake UI and
 * fake HTTP installed in the test home environment. CaptureTest puts the fakes in place before
 * each test. It records every result page a controller asks to open through opener(), and it reads
 * statistics back from the requests sent to the statistics save endpoint. PictureScreenTest builds
 * on it: it creates the picture screen, wires its opener and picker hook, and opens the picker
 * once in SetUp. Decoding runs across the event loop and a worker pool, so the tests drive both
 * explicitly, through finishDecode or the loop's virtual clock.
 */
#include "ScanComponent/CodeFixtures.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/InputViewController.h"
#include "support/FakeHttp.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace morvane::test {
namespace {

// One result-page request as the controller passed it: code type, decoded text and the no-auto
// flag.
struct Opened {
    std::string codeType, scanResult;
    bool isNoAuto = false;
};

class CaptureTest : public HomeTest {
protected:
    std::shared_ptr<FakeUi> ui = std::make_shared<FakeUi>();
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>(home.env().loop());
    std::vector<Opened> opened;
    // The fakes go into the facilities before any controller is built, so controllers created in a
    // test body use them.
    void SetUp() override {
        home.env().facilities().ui = ui;
        home.env().facilities().http = http;
    }
    // The callback appends each request to opened instead of showing a page; assign it to a
    // controller's openResultPage.
    ResultPageOpener opener() {
        return [this](const std::string& t, const std::string& r, bool noAuto) { opened.push_back({t, r, noAuto}); };
    }
    // Gives the enews value of each request to the statistics save endpoint, in the order the
    // requests were sent.
    std::vector<std::string> actionStats() {
        std::vector<std::string> codes;
        for (const auto& r : http->requestsTo("/loganal/statistic/doings/save.action")) {
            auto at = r.body.find("enews=");
            // The value runs from just after "enews=" (6 characters) to the next '&'. For example,
            // with body "a=2&enews=4&b=1", at is 4, so this is substr(10, 11 - 4 - 6 = 1), which
            // gives "4".
            codes.push_back(r.body.substr(at + 6, r.body.find('&', at) - at - 6));
        }
        return codes;
    }
};

TEST_F(CaptureTest, ManualEntrySearchChecksEmptyAndShortInput) {
    struct Case {
        const char* typed;
        const char* message; // nullptr: the result page opens
    } cases[] = {
        {"", "手动输码不能为空"},
        {"   ", "手动输码不能为空"},
        {"1234567", "条码的长度不能小于8位"},
        {"123 4567", "条码的长度不能小于8位"},
        {"1234 5678", nullptr},
        {"abcdefgh", nullptr}, // letters are not refused
    };
    // Spaces are ignored by the checks but kept in what is sent. "   " counts as empty. "123 4567"
    // has 8 characters but only 7 non-space ones, so it is refused. "1234 5678" passes with its
    // space intact.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Events and opened are cleared per case so lastAlert and the open count see only this
        // case; the HTTP requests are not cleared, so the final check sees the statistics of all
        // cases together.
        ui->events.clear();
        opened.clear();
        InputViewController input;
        input.openResultPage = opener();
        input.inputTextField = c.typed;
        input.searchClick();
        // After searchClick, inputText holds exactly the typed field text, spaces included.
        EXPECT_EQ(input.inputText, c.typed);
        if (c.message) {
            auto alert = ui->lastAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title, "温馨提示");
            EXPECT_EQ(alert->message, c.message);
            EXPECT_EQ(alert->buttons, std::vector<std::string>{"确定"});
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_FALSE(ui->lastAlert());
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].codeType, "onedcode");
            EXPECT_EQ(opened[0].scanResult, c.typed); // spaces kept
            // Manual entry always opens the page as onedcode with the no-auto flag set.
            EXPECT_TRUE(opened[0].isNoAuto);
        }
    }
    // Statistics action 1 only for the two accepted entries.
    EXPECT_EQ(actionStats(), (std::vector<std::string>{"1", "1"}));
}

TEST_F(CaptureTest, ManualEntryTakesAtMostFourteenTypedCharacters) {
    InputViewController input;
    EXPECT_EQ(input.inputLabel, "已输入0位");
    EXPECT_FALSE(input.inputButtonWhite);
    // Each call inserts one digit at the end (range start is the current length, length 0); i % 10
    // gives 0..9, then 0..3.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(input.shouldChangeCharacters(input.inputTextField.size(), 0, std::to_string(i % 10)));
    EXPECT_EQ(input.inputTextField, "01234567890123");
    EXPECT_EQ(input.inputLabel, "已输入14位");
    EXPECT_TRUE(input.inputButtonWhite);

    // At 14 characters, an insert that would make 15 is refused and the text is left as it was.
    EXPECT_FALSE(input.shouldChangeCharacters(14, 0, "4")); // a fifteenth digit
    EXPECT_EQ(input.inputTextField, "01234567890123");
    // Replacing one character keeps the length at 14, so it is allowed: the limit is on the
    // resulting length, not on the field being full.
    EXPECT_TRUE(input.shouldChangeCharacters(0, 1, "9")); // replacing one character at the limit
    EXPECT_EQ(input.inputTextField, "91234567890123");
    EXPECT_TRUE(input.shouldChangeCharacters(13, 1, "")); // deleting at the limit
    EXPECT_EQ(input.inputTextField, "9123456789012");
    EXPECT_EQ(input.inputLabel, "已输入13位");

    // Thirteen single-character deletions from the end empty the field; the white-button flag is
    // false when empty and true at 14 characters.
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(input.shouldChangeCharacters(input.inputTextField.size() - 1, 1, ""));
    EXPECT_EQ(input.inputTextField, "");
    EXPECT_FALSE(input.inputButtonWhite);
}

// backClick gives exactly two UI events in this order: a dismiss, then a switch to tab "1".
TEST_F(CaptureTest, ManualEntryBackGoesToTabOne) {
    InputViewController input;
    input.backClick();
    ASSERT_EQ(ui->events.size(), 2u);
    EXPECT_EQ(ui->events[0].kind, "dismiss");
    EXPECT_EQ(ui->events[1].kind, "tab");
    EXPECT_EQ(ui->events[1].title, "1");
}

// Every test here starts with the picker already shown once by SetUp.
class PictureScreenTest : public CaptureTest {
protected:
    std::shared_ptr<DecodeImageViewController> screen = DecodeImageViewController::create();
    int pickerShown = 0;
    void SetUp() override {
        CaptureTest::SetUp();
        screen->openResultPage = opener();
        // Counts picker requests instead of presenting anything.
        screen->presentPicker = [this] { ++pickerShown; };
        screen->openImagePicker();
    }
    // The first loop run starts the decode posted for the next turn, waitIdle lets the pool finish
    // it, and the second run delivers the outcome on the loop; without either run the screen stays
    // unchanged.
    void finishDecode() {
        home.env().loop().runUntilIdle(); // decodeImage on the next turn
        home.env().pool().waitIdle();
        home.env().loop().runUntilIdle();
    }
};

TEST_F(PictureScreenTest, DecodedPictureOpensTheResultPageOneSecondLater) {
    EXPECT_EQ(pickerShown, 1);
    screen->imagePicked(qrPicture("from the album"));
    // imagePicked only posts the decode, so nothing is shown until the loop runs.
    EXPECT_FALSE(screen->pictureShown); // the decode starts on the next turn
    finishDecode();
    EXPECT_TRUE(screen->navigationBarShown);
    auto progress = ui->of("progress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].title, "图片解码中...");
    EXPECT_EQ(ui->of("hideProgress").size(), 1u);
    EXPECT_EQ(screen->infoLabel, "from the album");
    // One statistics request with enews "4" is sent per decoded picture.
    EXPECT_EQ(actionStats(), std::vector<std::string>{"4"});
    EXPECT_TRUE(opened.empty());
    // The page opens on a 1000 ms timer: nothing at 999 ms, then the last millisecond opens it,
    // with isNoAuto false, unlike manual entry.
    home.env().loop().advance(999);
    EXPECT_TRUE(opened.empty());
    home.env().loop().advance(1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].codeType, "qrcode");
    EXPECT_EQ(opened[0].scanResult, "from the album");
    EXPECT_FALSE(opened[0].isNoAuto);
}

// A picture with no code sets the failure label without an alert. A picker cancelled while a
// picture is present keeps the screen (no dismiss), and no page opens even after 2 s.
TEST_F(PictureScreenTest, PictureWithoutCodeShowsFailureAndCancelKeepsTheScreen) {
    screen->imagePicked(whitePicture(200, 200));
    finishDecode();
    EXPECT_EQ(screen->infoLabel, "解码失败...");
    EXPECT_FALSE(ui->lastAlert());
    screen->openImagePicker();
    screen->imagePickerCancelled();
    EXPECT_TRUE(ui->of("dismiss").empty());
    home.env().loop().advance(2000);
    EXPECT_TRUE(opened.empty());
}

// Cancelling before any picture was picked leaves the same way backClick does: a dismiss, then tab
// "1".
TEST_F(PictureScreenTest, CancellingTheFirstPickLeavesForTabOne) {
    screen->imagePickerCancelled();
    ASSERT_EQ(ui->events.size(), 2u);
    EXPECT_EQ(ui->events[0].kind, "dismiss");
    EXPECT_EQ(ui->events[1].kind, "tab");
    EXPECT_EQ(ui->events[1].title, "1");
}

// The decode is started directly and the screen is left before the worker finishes; after the pool
// and loop drain and 2 s pass, the label stays empty and no page opens.
TEST_F(PictureScreenTest, LeavingDuringADecodeTellsNobody) {
    screen->oImg = qrPicture("too late");
    screen->decodeImage();
    screen->backClick();
    home.env().pool().waitIdle();
    home.env().loop().runUntilIdle();
    home.env().loop().advance(2000);
    EXPECT_EQ(screen->infoLabel, "");
    EXPECT_TRUE(opened.empty());
}

// With screenPixelHeight 1136, a 50 × 40 picture is kept as 49 × 39: one row and one column fewer.
TEST_F(PictureScreenTest, TallScreenDropsTheFirstRowAndColumn) {
    screen->screenPixelHeight = 1136;
    Image p = whitePicture(50, 40);
    screen->imagePicked(p);
    ASSERT_TRUE(screen->oImg);
    EXPECT_EQ(screen->oImg->width, 49);
    EXPECT_EQ(screen->oImg->height, 39);
}

} // namespace
} // namespace morvane::test
