#pragma once
#include "support/FakeHttp.h"
#include "support/TestHome.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane::test {

// A fresh home with the fake HTTP facility, the install run and a captured log.
class UpdateTest : public HomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the loop and the background pool until neither has anything left to do.
    void settle();
    // The first-run install, to its end.
    void install();
    // install(), then the spare cache copied and marked level ("syncFlag" YES).
    void installAndLevel();

    bool logged(const std::string& part) const;
    int count(const std::string& table);
    std::string spareRuleRegex(const std::string& id);

    std::shared_ptr<FakeHttp> http;
    std::vector<std::string> log;
};

// A zip archive made in memory for the tests: (name, contents) entries, and optional
// link entries (stored with a Unix link mode, the contents being the link target).
struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;
};
std::string makeZip(const std::vector<ZipEntry>& entries);

} // namespace morvane::test
