// The client against a hostile or broken service: a small HTTP server in the test, on
// loopback, answers the update with garbage, endless replies, a trickle, an archive that
// unpacks to far more than it weighs, and a rule that backtracks without bound. Every
// `update` ends within its deadline and within the memory limit it runs under, fails
// with a clear outcome, writes nothing outside its home, and leaves the old rules in use.
#include "support/RunCli.h"
#include "support/TestHome.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <iterator>
#include <minizip/zip.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane::test;

namespace {

// An update calls these two paths in order: the check replies with a version as text, then the
// change set replies with JSON. Cases that serve only kCheck expect the cycle to fail before the
// second request.
constexpr const char* kCheck = "/loganal/statistic/need-update209.action";
constexpr const char* kChanges = "/loganal/statistic/doings/start-up-iphone209.action";
// The address space each run of the client may use: far below the replies it is sent.
constexpr const char* kMemoryLimit = "--as=805306368"; // 768 MiB

// A reply of `total` bytes of `unit`, made as it is sent; `pauseMs` between pieces of
// `piece` bytes. It stops when the client goes away or the server stops.
httplib::ContentProviderWithoutLength endless(std::string unit, int64_t total, size_t piece, int pauseMs,
                                              const std::atomic<bool>& stopping) {
    // `sent` is captured by value in a mutable lambda, so the count survives between calls of the
    // provider. `stopping` is held by reference, so the service's destructor can end a reply that
    // is still running.
    return [unit, total, piece, pauseMs, &stopping, sent = int64_t(0)](size_t, httplib::DataSink& sink) mutable {
        // The unit is repeated until it covers one piece, then cut to exactly `piece` bytes. For
        // example, "<p>" with a piece of 65536 repeats 21846 times to make 65538 bytes, which are
        // trimmed to 65536.
        std::string chunk;
        while (chunk.size() < piece)
            chunk += unit;
        chunk.resize(piece);
        while (sent < total && !stopping) {
            if (pauseMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            // A failed write means the client has gone, and returning false ends the reply at
            // once.
            if (!sink.write(chunk.data(), chunk.size()))
                return false;
            sent += int64_t(chunk.size());
        }
        // done() closes the chunked reply normally once the total is reached or the server is
        // stopping.
        sink.done();
        return true;
    };
}

// An archive of one file of `size` zero bytes, deflated: a few hundred kilobytes that
// unpack to `size`.
std::string zipBomb(const fs::path& dir, int64_t size) {
    const fs::path file = dir / "bomb.zip";
    // The archive is created fresh, and its one entry is deflated at level 9 with the zip64 flag
    // set.
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zip, "pages/huge.html", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1);
    // One MiB of zeros is written repeatedly; for 1 << 30 that is 1024 writes, and a size that is
    // not a whole number of MiB is rounded up.
    const std::string zeros(1 << 20, '\0');
    for (int64_t done = 0; done < size; done += int64_t(zeros.size()))
        zipWriteInFileInZip(zip, zeros.data(), unsigned(zeros.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    // The finished file is read back whole and becomes the reply body.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds one rule record in the field names of the change set. Only the id, the regex and the
// order vary between calls.
json rule(const std::string& id, const std::string& regex, int order) {
    return {{"idStr", id},          {"regex", regex},    {"ifHasChildRegex", 0}, {"htmlContent", "$wap$/text.html"},
            {"ifHasChildHtml", 0},  {"type_en", "text"}, {"type_ch", "文本"},    {"version", 1},
            {"summary", "$title$"}, {"order", order},    {"codetype", "qrcode"}, {"htmlURL", ""},
            {"sortNumber", "1"},    {"shareText", ""}};
}

// Serves routes on an ephemeral loopback port from its own thread. The constructor returns only
// after the bind, so base() already names the real port; a case adds its routes afterwards through
// server().
class HostileService {
public:
    HostileService() {
        thread_ = std::thread([this] {
            // bind_to_any_port returns -1 on failure, which would leave base() naming port -1. The
            // port is written before bound_ under the mutex, so the waiting constructor sees it.
            port_ = server_.bind_to_any_port("127.0.0.1");
            {
                std::lock_guard lock(mutex_);
                bound_ = true;
            }
            ready_.notify_all();
            server_.listen_after_bind();
        });
        std::unique_lock lock(mutex_);
        // The predicate covers both a notify that comes before the wait starts and a spurious
        // wakeup.
        ready_.wait(lock, [this] { return bound_; });
    }
    ~HostileService() {
        // `stopping` is set before stop(), so endless replies leave their loop and the listen
        // thread can be joined.
        stopping = true;
        server_.stop();
        thread_.join();
    }
    httplib::Server& server() { return server_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::atomic<bool> stopping{false};

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool bound_ = false;
    int port_ = -1;
};

struct Case {
    std::string name;
    // Sets the routes of the service for this case.
    std::function<void(HostileService&)> serve;
    std::string outcome;      // the update's outcome
    // This limit includes the margins for process start-up and the JSON summary.
    int deadlineSeconds = 30; // the longest the command may take, with its margins
    // These variables are added to those that run() sets. They do not replace a value that run()
    // would otherwise set, because run() uses emplace.
    std::map<std::string, std::string> env = {};
    std::vector<std::string> extraArgs = {};
};

class HostileServiceTest : public ::testing::Test {
protected:
    // Each test starts from a fresh home with the installed rules. It keeps a snapshot of them,
    // which must hold more than three rules so that an unchanged list proves something.
    void SetUp() override {
        home = base / "home";
        fs::create_directories(home);
        auto install = run({"--json", "install"});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        rulesBefore = rules();
        ASSERT_GT(rulesBefore.size(), 3u);
    }
    void TearDown() override { fs::remove_all(base); }

    // The client run as a user would, under the memory limit, its own home and a
    // HOME and temporary folder inside the test's folder.
    CliResult run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        // prlimit applies the address-space limit and then executes the client after "--". The
        // client binary comes from the MORVANE_CLI macro.
        std::vector<std::string> full = {kMemoryLimit, "--", MORVANE_CLI, "--home", home.string()};
        full.insert(full.end(), args.begin(), args.end());
        // emplace keeps any value the caller passed, so a case's env can override these defaults.
        env.emplace("MORVANEQR_NETWORK", "2");
        // HOME and TMPDIR point inside the test folder, so any file the client writes there is
        // found by outsideHome().
        env.emplace("HOME", (base / "user-home").string());
        env.emplace("TMPDIR", (base / "tmp").string());
        fs::create_directories(base / "user-home");
        fs::create_directories(base / "tmp");
        return runProgram("/usr/bin/prlimit", full, "", env);
    }
    json rules() {
        auto r = run({"--json", "rules", "list"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // On failure this returns an empty array, which never equals the snapshot, so a broken
        // rules list fails the comparison too.
        return r.exitCode == 0 ? json::parse(r.out) : json::array();
    }
    // Everything below the test's folder but the client's home and the two given folders.
    std::vector<std::string> outsideHome() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(base)) {
            const auto rel = fs::relative(e.path(), base).string();
            // These paths are skipped: everything whose relative path begins with "home", which
            // covers the client home; the bomb folder "zip" and its contents; and the folders
            // "user-home" and "tmp" themselves. Files inside "user-home" and "tmp" are still
            // reported.
            if (rel.rfind("home", 0) != 0 && rel != "user-home" && rel != "tmp" && rel != "zip" &&
                rel.rfind("zip/", 0) != 0)
                out.push_back(rel);
        }
        return out;
    }

    fs::path base = makeTempDir("morvane-hostile");
    fs::path home;
    json rulesBefore;
};

} // namespace

TEST_F(HostileServiceTest, EveryCaseEndsInTimeWithinItsMemoryAndKeepsTheOldRules) {
    // The bomb is built once under "zip", which outsideHome() ignores, and is reused by the
    // archive case.
    fs::create_directories(base / "zip");
    const std::string bomb = zipBomb(base / "zip", 1LL << 30);
    // 1 GiB of zeros must deflate to under 2 MiB for the case to be a small download that unpacks
    // to a large file.
    ASSERT_LT(bomb.size(), 2u << 20);
    // Builds routes where the check alone answers, with the given body, and no change set is
    // served.
    const auto checkSays = [](std::string version) {
        return [version](HostileService& s) {
            s.server().Post(kCheck, [version](const httplib::Request&, httplib::Response& res) {
                res.set_content(version, "text/plain");
            });
        };
    };
    // A check that asks for an update, and a change set with one new page `file`.
    const auto resourceCase = [](bool zip, std::function<void(HostileService&, httplib::Response&)> serveFile) {
        // The check answers "99", so the cycle goes on to ask for the change set.
        return [zip, serveFile](HostileService& s) {
            s.server().Post(
                kCheck, [](const httplib::Request&, httplib::Response& res) { res.set_content("99", "text/plain"); });
            // `s` is captured by reference; the service in the loop outlives the client run.
            // resBaseUrl points back at this server's /res/ route, so the resource download
            // reaches serveFile.
            s.server().Post(kChanges, [&s, zip](const httplib::Request&, httplib::Response& res) {
                json set = {{"regularContentList", json::array({rule("hostile-new", "^HOSTILE$", 99999)})},
                            {"childRegexList", json::array()},
                            {"insteadRegularList", json::array()},
                            {"res",
                             {{"resBaseUrl", s.base() + "/res/"},
                              {"baseResList", json::array({{{"id", "hostile-page"},
                                                            {"pid", "0"},
                                                            {"type", "wap_res"},
                                                            {"filename", "hostile"},
                                                            {"version", 1},
                                                            {"iszip", zip}}})}}}};
                res.set_content(set.dump(), "application/json");
            });
            // Every path under /res/ gets the same reply, whatever file name the client asks for.
            s.server().Get(R"(/res/.*)",
                           [&s, serveFile](const httplib::Request&, httplib::Response& res) { serveFile(s, res); });
        };
    };

    const Case cases[] = {
        {"garbage check", checkSays("<html>oops</html>"), "bad-reply"},
        {"empty check", checkSays(""), "bad-reply"},
        {"1 GiB check reply",
         [](HostileService& s) {
             s.server().Post(kCheck, [&s](const httplib::Request&, httplib::Response& res) {
                 // 1 GiB of the digit "7", sent without pauses, is larger than the 768 MiB the
                 // client may map. The cycle must therefore end as request-failed.
                 res.set_chunked_content_provider("text/plain", endless("7", 1LL << 30, 65536, 0, s.stopping));
             });
         },
         "request-failed"},
        {"1 GiB change set",
         [](HostileService& s) {
             s.server().Post(
                 kCheck, [](const httplib::Request&, httplib::Response& res) { res.set_content("99", "text/plain"); });
             s.server().Post(kChanges, [&s](const httplib::Request&, httplib::Response& res) {
                 // The change set is 1 GiB of "[" only. It is expected as request-failed, not
                 // bad-reply.
                 res.set_chunked_content_provider("application/json", endless("[", 1LL << 30, 65536, 0, s.stopping));
             });
         },
         "request-failed"},
        {"change set that is not JSON",
         [](HostileService& s) {
             s.server().Post(
                 kCheck, [](const httplib::Request&, httplib::Response& res) { res.set_content("99", "text/plain"); });
             s.server().Post(kChanges, [](const httplib::Request&, httplib::Response& res) {
                 // A well-formed reply that is not JSON is a bad reply, not a failed request.
                 res.set_content("<html>", "text/html");
             });
         },
         "bad-reply"},
        {"one byte every 1.5 s",
         [](HostileService& s) {
             s.server().Post(kCheck, [&s](const httplib::Request&, httplib::Response& res) {
                 // Sending 100 bytes, one every 1.5 s, would take 150 s. With the check deadline
                 // set to 4 s, the run must end within 4 + 10 = 14 s.
                 res.set_chunked_content_provider("text/plain", endless("9", 100, 1, 1500, s.stopping));
             });
         },
         "request-failed",
         4 + 10,
         {{"MORVANEQR_CHECK_DEADLINE_SECONDS", "4"}}},
        {"3 GiB resource",
         resourceCase(false,
                      [](HostileService& s, httplib::Response& res) {
                          // 3 GiB of "<p>", far beyond the memory limit, must make the import
                          // fail.
                          res.set_chunked_content_provider("text/html",
                                                           endless("<p>", 3LL << 30, 65536, 0, s.stopping));
                      }),
         "import-failed"},
        {"1 MiB archive that unpacks to 1 GiB",
         resourceCase(true,
                      [&bomb](HostileService&, httplib::Response& res) { res.set_content(bomb, "application/zip"); }),
         "import-failed"},
        {"resource trickling past the command's timeout",
         resourceCase(false,
                      [](HostileService& s, httplib::Response& res) {
                          // The same trickle, this time against the command's own --timeout of 4
                          // s, must give timed-out rather than request-failed.
                          res.set_chunked_content_provider("text/html", endless("<", 100, 1, 1500, s.stopping));
                      }),
         "timed-out",
         4 + 10,
         {},
         {"--timeout", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service per case gives a new port and no routes left over from earlier cases. Its
        // destruction at the end of each iteration stops any stream still being sent.
        HostileService service;
        c.serve(service);
        std::vector<std::string> args = {"--json", "update", "--service", service.base()};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        const auto start = std::chrono::steady_clock::now();
        // The time is measured around the whole run, prlimit included.
        auto r = run(args, c.env);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_LT(seconds, c.deadlineSeconds);
        // Parsing with exceptions off keeps going on non-JSON output; the ASSERT then ends the
        // test with the raw output shown.
        json summary = json::parse(r.out, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.out << r.err;
        EXPECT_EQ(summary["outcome"], c.outcome) << r.out;
        EXPECT_EQ(summary["mainext"], "");
        // The rule list must equal the snapshot taken after install.
        EXPECT_EQ(rules(), rulesBefore);
        EXPECT_EQ(outsideHome(), std::vector<std::string>{});
        // The address of a failed cycle is not remembered.
        auto settings = run({"--json", "settings"});
        EXPECT_EQ(settings.out.find(service.base().substr(7)), std::string::npos);
    }
    // Nothing of the refused files stays in the home either.
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        if (e.is_regular_file()) {
            // 64 MiB sits far below the 1 GiB unpacked page and the 3 GiB resource, so neither may
            // be left whole in the home.
            EXPECT_LT(e.file_size(), 64u << 20) << e.path();
        }
    }
}

TEST_F(HostileServiceTest, ARunawayRuleIsImportedNamedAndSkipped) {
    HostileService service;
    service.server().Post(kCheck,
                          [](const httplib::Request&, httplib::Response& res) { res.set_content("99", "text/plain"); });
    service.server().Post(kChanges, [](const httplib::Request&, httplib::Response& res) {
        // The regex ^(a+)+$ nests one quantifier inside another. The update must still switch to
        // the new rules while naming the rule in slowPatterns.
        json set = {{"regularContentList", json::array({rule("runaway", "^(a+)+$", 99999)})},
                    {"childRegexList", json::array()},
                    {"insteadRegularList", json::array()},
                    {"res", json::object()}};
        res.set_content(set.dump(), "application/json");
    });
    auto update = run({"--json", "update", "--service", service.base()});
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    auto summary = json::parse(update.out);
    EXPECT_EQ(summary["outcome"], "switched");
    EXPECT_EQ(summary["slowPatterns"], json::array({"runaway"}));

    const auto start = std::chrono::steady_clock::now();
    // Forty 'a' followed by a 'b' cannot match, and a backtracking engine tries every way to split
    // the run of a's. The command must still finish within 30 s and name the rule on its error
    // output.
    auto interpret = run({"--json", "interpret", std::string(40, 'a') + "b"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(interpret.exitCode, 0) << interpret.err;
    EXPECT_LT(seconds, 30);
    EXPECT_NE(interpret.err.find("rule runaway"), std::string::npos) << interpret.err;
    // The rule still serves the texts it can match.
    auto plain = run({"--json", "interpret", "aaaa"});
    // On text the rule does match, interpretation still picks it.
    EXPECT_EQ(json::parse(plain.out)["regexTypeId"], "runaway") << plain.out;
}
