// The client's requests to the reference service through a proxy that breaks the
// replies (delay, stall, reset mid-body, truncation, corrupted bytes, a trickle, 503): for
// each request path and each fault, the command ends within its deadline, claims success
// only when the change it reports is really there, loses nothing, and the next clean run
// completes.
#include "support/FaultProxy.h"
#include "support/RunCli.h"
#include "support/ServiceProcess.h"
#include "support/TestHome.h"

#include "platform/FileUtil.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace morvane;
using namespace morvane::test;

namespace {

// The longest one command may take under a fault: its requests' own deadlines (15 to 20 s
// each) with room for a loaded machine.
constexpr auto kCommandBound = std::chrono::seconds(90);

// A rule set with one new rule and its page, offering a newer client.
struct RuleSet {
    fs::path dir = makeTempDir("morvane-ruleset");
    fs::path db = dir / "service.sqlite";
    RuleSet() {
        json rule = {{"idStr", "fault-rule"}, {"regex", "^FAULT-(\\d+)$"},
                     {"ifHasChildRegex", 0},  {"htmlContent", "$wap$/fault.html"},
                     {"ifHasChildHtml", 0},   {"type_en", "ticket"},
                     {"type_ch", "凭证"},     {"version", 1},
                     {"summary", "$title$"},  {"order", 9999},
                     {"codetype", "qrcode"},  {"htmlURL", ""},
                     {"sortNumber", "1"},     {"shareText", ""}};
        json ruleset = {
            {"version", 1000},
            {"regularContentList", json::array({rule})},
            {"insteadRegularList", json::array()},
            {"baseResList",
             {{{"id", "fault-page"}, {"pid", "0"}, {"type", "wap_res"}, {"filename", "fault.html"}, {"version", 1}}}},
            {"updateInfo",
             {{"result", true},
              {"tips", "新版本 3.0"},
              {"url", "http://downloads.example/3.0"},
              {"forceUpdate", false}}}};
        writeFileAtomic(dir / "ruleset.json", ruleset.dump());
        writeFileAtomic(dir / "wap_res" / "fault.html", "<html><title>fault</title></html>");
    }
    ~RuleSet() { fs::remove_all(dir); }
};

struct Timed {
    CliResult result;
    std::chrono::steady_clock::duration took;
};

class FaultTable : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.running()) << service.banner();
        ASSERT_GT(proxy.port(), 0);
    }
    void TearDown() override { fs::remove_all(home); }
    // The command against the service through the proxy.
    Timed run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.string()});
        const auto start = std::chrono::steady_clock::now();
        CliResult r = runCli(args, "", {{"MORVANEQR_SERVICE", proxy.address()}, {"MORVANEQR_NETWORK", "2"}});
        return {r, std::chrono::steady_clock::now() - start};
    }
    bool hasRule() {
        auto r = run({"--json", "rules", "list"});
        if (r.result.exitCode != 0)
            return false;
        for (const auto& rule : json::parse(r.result.out))
            if (rule["id"] == "fault-rule")
                return true;
        return false;
    }
    // The feedback the service keeps for this home, read without a fault.
    size_t feedbackKept() {
        proxy.setFault(Fault::None);
        auto r = run({"--json", "feedback", "list", "--all"});
        EXPECT_EQ(r.result.exitCode, 0) << r.result.err;
        const auto j = json::parse(r.result.out, nullptr, false);
        return j.is_object() ? size_t(j.value("total", 0)) : size_t(0);
    }

    RuleSet rs;
    ServiceProcess service{rs.dir, rs.db};
    FaultProxy proxy{service.port()};
    fs::path home = makeTempDir();
};

std::string faultLabel(const ::testing::TestParamInfo<Fault>& info) {
    std::string name = faultName(info.param);
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

// The update cycle: check, change set, resources. Under a fault the rules in use stay as
// they were and nothing is claimed; a cycle that says it switched has the new rule.
TEST_P(FaultTable, TheUpdateCycle) {
    ASSERT_EQ(run({"install"}).result.exitCode, 0);
    proxy.setFault(GetParam());
    const Timed broken = run({"--json", "update", "--timeout", "80"});
    EXPECT_LT(broken.took, kCommandBound);
    const auto out = json::parse(broken.result.out, nullptr, false);
    const bool claimed = broken.result.exitCode == 0 && out.is_object() && out.value("outcome", "") == "switched";
    EXPECT_EQ(claimed, hasRule()) << "success is claimed exactly when the new rule is in use: " << broken.result.out
                                  << broken.result.err;
    if (GetParam() == Fault::Delay) {
        EXPECT_TRUE(claimed) << "a slow answer is still an answer";
    }
    if (GetParam() == Fault::ServerError || GetParam() == Fault::Stall || GetParam() == Fault::Corrupt) {
        EXPECT_FALSE(claimed);
    }
    EXPECT_EQ(run({"--json", "interpret", "tel:10086"}).result.exitCode, 0) << "the client still reads its rules";

    proxy.setFault(Fault::None);
    const Timed clean = run({"--json", "update", "--timeout", "80"});
    ASSERT_EQ(clean.result.exitCode, 0) << clean.result.out << clean.result.err;
    EXPECT_TRUE(hasRule()) << "the next clean cycle completes";
}

// The version check: an answer that cannot be read is a failed check, never "the version
// is current"; a slow but whole answer still offers the new client.
TEST_P(FaultTable, TheVersionCheck) {
    proxy.setFault(GetParam());
    const Timed broken = run({"--json", "version", "--check"});
    EXPECT_LT(broken.took, kCommandBound);
    const auto out = json::parse(broken.result.out, nullptr, false);
    if (broken.result.exitCode == 0) {
        ASSERT_TRUE(out.is_object()) << broken.result.out;
        EXPECT_TRUE(out.value("newer", false)) << "a success is the service's real answer: " << broken.result.out;
    }
    if (GetParam() == Fault::Delay || GetParam() == Fault::SlowBytes) {
        EXPECT_EQ(broken.result.exitCode, 0) << broken.result.err;
    } else {
        EXPECT_EQ(broken.result.exitCode, 1) << broken.result.out;
    }

    proxy.setFault(Fault::None);
    const Timed clean = run({"--json", "version", "--check"});
    ASSERT_EQ(clean.result.exitCode, 0) << clean.result.err;
    EXPECT_TRUE(json::parse(clean.result.out).value("newer", false));
}

// Feedback: a sending that says it was sent is kept by the service; one that failed says
// so, and the next clean sending is kept.
TEST_P(FaultTable, SendingFeedback) {
    proxy.setFault(GetParam());
    const Timed broken = run({"--json", "feedback", "send", "故障测试", "--category", "1"});
    EXPECT_LT(broken.took, kCommandBound);
    const size_t kept = feedbackKept();
    if (broken.result.exitCode == 0) {
        EXPECT_EQ(kept, 1u) << "claimed sent, so the service has it";
    }
    if (GetParam() == Fault::ServerError || GetParam() == Fault::Stall) {
        EXPECT_EQ(broken.result.exitCode, 1) << broken.result.out;
    }

    const Timed clean = run({"--json", "feedback", "send", "第二次", "--category", "1"});
    ASSERT_EQ(clean.result.exitCode, 0) << clean.result.out << clean.result.err;
    EXPECT_EQ(feedbackKept(), kept + 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(allFaults()), faultLabel);
