/*
 * Checks that the desktop notifier reports failure when no session bus can be reached. It also
 * checks that a notification delivered through a fake notification service arrives with the
 * application name, the summary and a body that reads as the original text. ScopedEnv changes the
 * bus variables for one test scope only, so each case sees the environment it sets and later tests
 * see the old one.
 */
#include "platform/linux/FreedesktopNotifier.h"
#include "support/FakeNotificationService.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace morvane;
using namespace morvane::test;

namespace {

// Sets an environment variable for one scope (nothing: unset), then restores it.
class ScopedEnv {
public:
    // The old value is read before it is replaced, so the destructor can put back either that
    // value or its absence.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(FreedesktopNotifier, WithoutASessionBusNothingIsShownAndNothingFails) {
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    // With both variables unset the derived address is empty. A default notifier and one given a
    // socket path that does not exist both return false rather than failing the test.
    EXPECT_EQ(FreedesktopNotifier::sessionBusAddress(), "");
    EXPECT_FALSE(FreedesktopNotifier().notify("您有新信息!", "x"));
    EXPECT_FALSE(FreedesktopNotifier("unix:path=/nonexistent/bus").notify("您有新信息!", "x"));
}

TEST(FreedesktopNotifier, TheTextShowsAsWrittenWhetherOrNotTheServiceReadsMarkup) {
    const std::string text = "<a href=\"file:///etc\">新版本</a> & it's <img src=x>";
    // When the service reads markup, the body is sent with <, >, & and the double quote escaped,
    // so it displays as written. The single quote is left as it is.
    struct Case {
        bool markup;
        std::string body; // what the service gets
    } cases[] = {{false, text},
                 {true, "&lt;a href=&quot;file:///etc&quot;&gt;新版本&lt;/a&gt; &amp; it's &lt;img src=x&gt;"}};
    for (const auto& c : cases) {
        FakeNotificationService desktop(c.markup);
        // A missing daemon skips the test. An installed daemon that fails to start fails it at the
        // next assertion.
        if (!desktop.running() && !FakeNotificationService::daemonInstalled())
            GTEST_SKIP() << desktop.failure();
        ASSERT_TRUE(desktop.running()) << desktop.failure();
        ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", desktop.address());
        EXPECT_EQ(FreedesktopNotifier::sessionBusAddress(), desktop.address());
        EXPECT_TRUE(FreedesktopNotifier().notify("您有新信息!", text));
        // Waits for one notification, passing 5000 to the fake service as the wait limit.
        const auto shown = desktop.waitFor(1, 5000);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].app, "MorvaneQR");
        EXPECT_EQ(shown[0].summary, "您有新信息!");
        EXPECT_EQ(shown[0].body, c.body) << c.markup;
    }
}
