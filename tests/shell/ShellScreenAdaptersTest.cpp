/*
 * Checks that the shell's table of drawable controllers agrees with both the sources and the page
 * scripts. The first test scans the headers under src and apps with regular expressions and finds
 * every class that derives from Screen, directly or through other classes. Each such class must
 * appear in kShown or kNeverShown. Each kShown row with a kind must have an adapter of that kind,
 * and each row without one must have none. The second test checks that no two adapters share a
 * kind, and that the .js files under resources/shell register exactly one drawing for each kind,
 * "other" included, and none for any other kind. Adding an adapter therefore means editing the
 * table and the page together.
 */
#include "shell/ShellScreenAdapters.h"

#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "ScanComponent/InputViewController.h"
#include "account/CompleteInformationViewController.h"
#include "account/FindPasswordViewController.h"
#include "account/RegisterUserAccountViewController.h"
#include "account/SetPasswordViewController.h"
#include "account/UserAccountViewController.h"
#include "bridge/AudioView.h"
#include "bridge/CommonWebViewController.h"
#include "bridge/ScanResultViewController.h"
#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "create/MakeCardViewController.h"
#include "create/MakeQRViewController.h"
#include "create/MyCardViewController.h"
#include "create/QRViewController.h"
#include "platform/linux/LinuxAddressBook.h"
#include "services/FeedbackEditViewController.h"
#include "services/FeedbackViewController.h"
#include "services/MyMessageViewController.h"
#include "share/QQWeiBoAuthPage.h"
#include "share/SendViewController.h"
#include "shop/ShopViewController.h"
#include "store/CategaryViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace morvane;

namespace {

// One row of kShown. `name` must be the class name as written in its header, since screenClasses
// finds classes by text. `type` is the key passed to ShellScreenAdapters::find.
struct Controller {
    const char* name;
    std::type_index type;
    const char* kind; // the kind the page draws it as; null: not drawn yet
};

// Every controller type that the bridge's handlers, the menus, the tabs and the root can
// show, with the kind it is drawn as.
const Controller kShown[] = {
    {"AVCamViewController", typeid(AVCamViewController), "camera"},
    {"InputViewController", typeid(InputViewController), "input"},
    {"DecodeImageViewController", typeid(DecodeImageViewController), "decode"},
    {"HelpViewController", typeid(HelpViewController), "help"},
    {"ScanResultViewController", typeid(ScanResultViewController), "result"},
    {"CommonWebViewController", typeid(CommonWebViewController), "web"},
    {"CategaryViewController", typeid(CategaryViewController), "list"},
    {"QRViewController", typeid(QRViewController), "qr"},
    {"MyCardViewController", typeid(MyCardViewController), "card"},
    {"MakeCardViewController", typeid(MakeCardViewController), "cardEditor"},
    {"MyMessageViewController", typeid(MyMessageViewController), "messages"},
    {"FeedbackViewController", typeid(FeedbackViewController), "feedback"},
    {"FeedbackEditViewController", typeid(FeedbackEditViewController), "feedbackEdit"},
    {"SendViewController", typeid(SendViewController), "send"},
    {"QQWeiBoAuthPage", typeid(QQWeiBoAuthPage), "auth"},
    {"ShopViewController", typeid(ShopViewController), "shop"},
    {"AudioView", typeid(AudioView), "audio"},
    {"NewPersonViewController", typeid(NewPersonViewController), "contact"},
    // Not drawn yet: each shows as "other", its name over an empty screen. An adapter
    // for one gives it its kind here.
    // A page's "dovi" editor: the list of kinds and the form of each.
    {"MakeQRViewController", typeid(MakeQRViewController), nullptr},
    {"GenerateQRText", typeid(GenerateQRText), nullptr},
    {"GenerateQRBookmarkURL", typeid(GenerateQRBookmarkURL), nullptr},
    {"GenerateQRCard", typeid(GenerateQRCard), nullptr},
    {"GenerateQRMail", typeid(GenerateQRMail), nullptr},
    {"GenerateQRTelephone", typeid(GenerateQRTelephone), nullptr},
    {"GenerateQRShortMessage", typeid(GenerateQRShortMessage), nullptr},
    {"GenerateQRSchedule", typeid(GenerateQRSchedule), nullptr},
    // The account screens.
    {"UserAccountViewController", typeid(UserAccountViewController), nullptr},
    {"RegisterUserAccountViewController", typeid(RegisterUserAccountViewController), nullptr},
    {"SetPasswordViewController", typeid(SetPasswordViewController), nullptr},
    {"CompleteInformationViewController", typeid(CompleteInformationViewController), nullptr},
    {"FindPasswordViewController", typeid(FindPasswordViewController), nullptr},
    {"ValidatePwdViewController", typeid(ValidatePwdViewController), nullptr},
    {"ResetPwdViewController", typeid(ResetPwdViewController), nullptr},
};

// Screen types that are never shown themselves: the root under every screen, and bases.
const std::set<std::string> kNeverShown = {"RootViewController", "HostController", "GenerateQRForm"};

// An unreadable file gives an empty string, so it adds no classes or registrations rather than
// failing the test.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the classes under `folders` that derive from Screen, directly or not.
std::set<std::string> screenClasses(const std::vector<std::filesystem::path>& folders) {
    // Captures the class name and the base list between the colon and the brace, allowing "final".
    // For "class A final : public B, private C {" it gives A and " public B, private C ". A class
    // without a colon, or a forward declaration ending in ";", does not match, because the list
    // may not contain ';' or '{'.
    static const std::regex declaration(R"(class\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{)");
    // Takes each base name that follows an access word. A base written without one is not
    // collected, and a qualified name keeps its "ns::" prefix.
    static const std::regex base(R"((?:public|protected|private)\s+([\w:]+))");
    // Maps each class name to every base it was seen with. A name declared in two headers gets the
    // union of both lists.
    std::map<std::string, std::set<std::string>> bases;
    for (const auto& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Only headers are read, so a class declared only in a .cpp file is never found.
            if (entry.path().extension() != ".h")
                continue;
            const std::string text = readText(entry.path());
            // Every declaration in the file is matched, and each base in its list is added under
            // that declaration's name.
            for (std::sregex_iterator c(text.begin(), text.end(), declaration), end; c != end; ++c) {
                const std::string list = (*c)[2];
                for (std::sregex_iterator b(list.begin(), list.end(), base); b != end; ++b)
                    bases[(*c)[1]].insert((*b)[1]);
            }
        }
    // Starts from Screen and grows to a fixed point, since the map is ordered by name and not by
    // depth. With Screen <- B <- A, the first pass may reach A before B is in the set. The loop
    // then repeats until a pass adds nothing.
    std::set<std::string> screens = {"Screen"};
    // `before` starts at 0 while the set already holds one name, so at least one pass always runs.
    for (size_t before = 0; before != screens.size();) {
        before = screens.size();
        for (const auto& [name, of] : bases)
            for (const auto& b : of)
                if (screens.count(b))
                    screens.insert(name);
    }
    // Screen is the root of the search, not a controller, so it is left out of the result.
    screens.erase("Screen");
    return screens;
}

// A Screen subclass declared here in the test, outside the scanned folders and with no adapter,
// used to reach the fallback drawing.
class Unknown : public Screen {
public:
    std::string screenName() const override { return "Unknown"; }
};

} // namespace

// Checks the table in both directions: each row against the sources and the adapters, and each
// found class against the table.
TEST(ShellScreenAdaptersTest, EveryControllerThatCanBeShownIsDrawnByItsAdapterOrNamedUndrawn) {
    // MORVANE_SOURCE_DIR is a build definition naming the source root, so the scan reads the real
    // sources and not test copies.
    const std::filesystem::path source = MORVANE_SOURCE_DIR;
    const auto found = screenClasses({source / "src", source / "apps"});
    // Guards the later loops: if the scan found nothing (a wrong folder or a regex that no longer
    // matches), every check below would pass with nothing tested.
    ASSERT_TRUE(found.count("AVCamViewController")) << "the scan of the sources finds the controllers";

    // Seeds the set with the never-shown names so the roots and bases are not reported as unlisted
    // controllers.
    std::set<std::string> listed = kNeverShown;
    size_t drawn = 0;
    for (const Controller& c : kShown) {
        listed.insert(c.name);
        EXPECT_TRUE(found.count(c.name)) << c.name << " is no controller of the sources any more";
        const ShellScreenAdapter* adapter = ShellScreenAdapters::find(c.type);
        // A row without a kind must still have no adapter. Once one is written, this fails until
        // its kind is filled into the table.
        if (!c.kind) {
            EXPECT_EQ(adapter, nullptr) << c.name << " has an adapter now: give it its kind in the table";
            continue;
        }
        ++drawn;
        // ASSERT ends the test here, so `adapter->kind()` below is never called on null.
        ASSERT_NE(adapter, nullptr) << c.name << " has no adapter: the shell would draw it as an empty screen";
        EXPECT_EQ(adapter->kind(), c.kind) << c.name;
    }
    for (const auto& name : found)
        EXPECT_TRUE(listed.count(name)) << name << " is a screen controller the shell has no adapter for";
    // Each drawn row adds one to `drawn`. If all() returns more adapters than that, one is
    // registered for a type outside the table.
    EXPECT_EQ(ShellScreenAdapters::all().size(), drawn) << "an adapter is registered for a type not in the table";
    // Unknown has no adapter, so `of` must fall back to the one that draws as "other".
    EXPECT_EQ(ShellScreenAdapters::of(Unknown()).kind(), "other");
}

TEST(ShellScreenAdaptersTest, ThePageRegistersOneDrawingForEveryKind) {
    // "other" is seeded because the fallback also needs a drawing on the page.
    // `insert(...).second` is false when a second adapter reports a kind already seen.
    std::set<std::string> kinds = {"other"};
    for (const ShellScreenAdapter* adapter : ShellScreenAdapters::all())
        EXPECT_TRUE(kinds.insert(adapter->kind()).second) << "two adapters draw as " << adapter->kind();

    // Counts only calls of the form MorvaneScreens.register( 'kind' with the kind in single
    // quotes, so a call written with double quotes is not seen.
    static const std::regex registration(R"(MorvaneScreens\.register\(\s*'(\w+)')");
    // Counts are summed over all files, so a kind registered in two scripts counts 2 and fails the
    // check below.
    std::map<std::string, int> registered;
    // The iterator is not recursive: only the scripts directly inside resources/shell are read.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(MORVANE_SOURCE_DIR) / "resources" / "shell")) {
        if (entry.path().extension() != ".js")
            continue;
        const std::string text = readText(entry.path());
        for (std::sregex_iterator r(text.begin(), text.end(), registration), end; r != end; ++r)
            ++registered[(*r)[1]];
    }
    // `operator[]` inserts 0 for a kind with no registration, so a missing drawing reports 0
    // rather than being skipped. The zeros it adds are all for kinds in `kinds`, so the next loop
    // does not flag them.
    for (const auto& kind : kinds)
        EXPECT_EQ(registered[kind], 1) << "the page's drawings of \"" << kind << "\"";
    // The reverse check: a drawing on the page whose kind no adapter reports.
    for (const auto& [kind, count] : registered)
        EXPECT_TRUE(kinds.count(kind)) << "the page draws \"" << kind << "\", which no adapter describes";
}
