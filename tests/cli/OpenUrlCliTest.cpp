// open-url: the running shell of the user and home takes the address; with none running,
// or only the socket of a killed one left, a new shell starts with it.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::test;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A command left running (a shell), its first line of output read; ended when destroyed.
class Running {
public:
    Running(const std::vector<std::string>& args, const std::map<std::string, std::string>& extraEnv) {
        int out[2];
        if (pipe(out))
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (!extraEnv.count(kv.substr(0, kv.find('='))))
                envStrings.push_back(kv);
        }
        for (const auto& [k, v] : extraEnv)
            envStrings.push_back(k + "=" + v);
        std::vector<std::string> all = {MORVANE_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv, envp;
        for (auto& s : all)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, MORVANE_CLI, &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (first_.size() < 4096 && poll(&p, 1, 60000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            first_ += c;
        close(out[0]);
    }
    ~Running() { end(SIGTERM); }
    void end(int signal) {
        if (pid_ <= 0)
            return;
        kill(pid_, signal);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    json firstLine() const { return json::parse(first_, nullptr, false); }

private:
    pid_t pid_ = -1;
    std::string first_;
};

class OpenUrlCli : public ::testing::Test {
protected:
    void TearDown() override { fs::remove_all(work); }
    std::vector<std::string> with(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.string(), "--json"});
        return args;
    }
    CliResult cli(const std::vector<std::string>& args) { return runCli(with(args), "", env); }
    std::unique_ptr<Running> start(const std::vector<std::string>& args) {
        return std::make_unique<Running>(with(args), env);
    }

    fs::path work = makeTempDir("morvane-openurl");
    fs::path home = work / "home";
    // A private runtime folder, no desktop and no service to reach.
    std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", (work / "run").string()},
                                              {"DISPLAY", ""},
                                              {"WAYLAND_DISPLAY", ""},
                                              {"MORVANEQR_SERVICE", "127.0.0.1:9"}};
    const std::string tavo = "tavo://http://www.example.com/from-outside";
};

} // namespace

TEST_F(OpenUrlCli, TheRunningShellTakesTheAddress) {
    fs::create_directories(work / "run");
    auto shell = start({"shell", "--no-browser"});
    const json started = shell->firstLine();
    ASSERT_TRUE(started.contains("address")) << started;

    auto r = cli({"open-url", tavo});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out), (json{{"runningShell", true}, {"taken", true}}));

    // An address the client has no use for is handed over and refused.
    r = cli({"open-url", "https://www.example.com/"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("not taken"), std::string::npos) << r.err;

    // A second shell on the same home does not start: it names the running one's address.
    r = cli({"shell", "--no-browser"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["address"], started["address"]);

    // Without a shell only a payment's return is taken.
    EXPECT_EQ(cli({"open-url", "--no-shell", tavo}).exitCode, 2);
}

TEST_F(OpenUrlCli, WithNoShellRunningOneStartsAndAKilledOneIsReplaced) {
    fs::create_directories(work / "run");
    auto first = start({"open-url", "--no-browser", tavo});
    const json started = first->firstLine();
    ASSERT_TRUE(started.contains("address")) << "open-url started a shell: " << started;

    auto r = cli({"open-url", tavo});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["runningShell"], true);

    // Killed, the shell leaves its socket behind; the next address starts a new shell.
    first->end(SIGKILL);
    size_t sockets = 0;
    for (const auto& entry : fs::directory_iterator(work / "run" / "morvaneqr"))
        sockets += entry.path().extension() == ".sock";
    EXPECT_EQ(sockets, 1u) << "the killed shell's socket is still there";
    auto second = start({"open-url", "--no-browser", tavo});
    const json restarted = second->firstLine();
    ASSERT_TRUE(restarted.contains("address")) << restarted;
    EXPECT_NE(restarted["address"], started["address"]) << "a new shell with a new token";
    r = cli({"open-url", tavo});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
