// The rendezvous of a running shell: reached by its own user for its own home only, and a
// socket left by a killed shell neither answers nor stands in the way.
#include "shell/ShellRendezvous.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;

namespace {

// Each test has its own runtime folder, as a desktop session gives each user one.
class ShellRendezvousTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved = old;
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(runtime);
    }
    static ShellRendezvous::Handler echo(const std::string& who) {
        return [who](const nlohmann::json& request) { return nlohmann::json{{"who", who}, {"request", request}}; };
    }
    fs::path socketOf(const fs::path& home) {
        std::string error;
        auto path = ShellRendezvous::socketPath(home, error);
        EXPECT_TRUE(path) << error;
        return path.value_or(fs::path());
    }
    fs::path runtime = makeTempDir("morvane-runtime");
    fs::path home = runtime / "home";
    std::optional<std::string> saved;
};

} // namespace

TEST_F(ShellRendezvousTest, TheShellOfTheHomeAnswersAndOnlyOneListens) {
    ShellRendezvous first;
    std::string error;
    ASSERT_TRUE(first.listen(home, echo("first"), error)) << error;

    auto reply = ShellRendezvous::ask(home, {{"open", "tavo://x"}});
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["who"], "first");
    EXPECT_EQ((*reply)["request"]["open"], "tavo://x");
    // The same home written another way is the same shell; another home has none.
    EXPECT_TRUE(ShellRendezvous::ask(home / "." / "sub" / "..", {{"show", true}}));
    EXPECT_FALSE(ShellRendezvous::ask(runtime / "other-home", {{"show", true}}, 500));

    // Only the user reaches the socket and its folder.
    struct stat st {};
    ASSERT_EQ(::stat(socketOf(home).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(socketOf(home).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ShellRendezvous second;
    EXPECT_FALSE(second.listen(home, echo("second"), error));
    EXPECT_EQ(error, "a shell already runs for this home");

    first.stop();
    EXPECT_FALSE(fs::exists(socketOf(home))) << "a shell that stops takes its socket away";
    EXPECT_FALSE(ShellRendezvous::ask(home, {{"show", true}}, 500));
    ASSERT_TRUE(second.listen(home, echo("second"), error)) << error;
    EXPECT_EQ(ShellRendezvous::ask(home, {{"show", true}}).value_or(nlohmann::json())["who"], "second");
}

TEST_F(ShellRendezvousTest, ASocketLeftByAKilledShellIsReplaced) {
    // A killed shell leaves its bound socket file behind with nobody listening.
    const fs::path path = socketOf(home);
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(ShellRendezvous::ask(home, {{"show", true}}, 500)) << "a stale socket answers nobody";

    ShellRendezvous shell;
    std::string error;
    ASSERT_TRUE(shell.listen(home, echo("new"), error)) << error;
    EXPECT_EQ(ShellRendezvous::ask(home, {{"show", true}}).value_or(nlohmann::json())["who"], "new");
}

TEST_F(ShellRendezvousTest, NothingIsPutWhereOthersCouldReachOrForgeIt) {
    std::string error;
    // A folder that others may enter is not used.
    fs::create_directories(runtime / "morvaneqr");
    ::chmod((runtime / "morvaneqr").c_str(), 0755);
    EXPECT_FALSE(ShellRendezvous::socketPath(home, error));
    ShellRendezvous shell;
    EXPECT_FALSE(shell.listen(home, echo("x"), error));
    EXPECT_NE(error.find("not a folder of this user's alone"), std::string::npos) << error;
    // Nor a link to somewhere else.
    fs::remove_all(runtime / "morvaneqr");
    fs::create_directories(runtime / "elsewhere");
    ::chmod((runtime / "elsewhere").c_str(), 0700);
    fs::create_directory_symlink(runtime / "elsewhere", runtime / "morvaneqr");
    EXPECT_FALSE(ShellRendezvous::socketPath(home, error));

    // A file in the socket's place that is not a socket stays, and nothing listens.
    fs::remove(runtime / "morvaneqr");
    const fs::path path = socketOf(home);
    { std::ofstream(path) << "not a socket"; }
    EXPECT_FALSE(shell.listen(home, echo("x"), error));
    EXPECT_NE(error.find("is in the way"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(path));

    // Text that is no JSON object gets an error, not the handler.
    fs::remove(path);
    bool handled = false;
    ASSERT_TRUE(shell.listen(
        home,
        [&handled](const nlohmann::json&) {
            handled = true;
            return nlohmann::json::object();
        },
        error))
        << error;
    auto reply = ShellRendezvous::ask(home, nlohmann::json::array({1, 2}));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->contains("error"));
    EXPECT_FALSE(handled);
}
