#pragma once
#include "platform/Environment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace morvane::test {

// A fresh temporary home with the build tree's resources, a manual clock and a newly
// installed client environment. Removed again when the test ends.
class TestHome {
public:
    explicit TestHome(std::filesystem::path resources = MORVANE_TEST_RESOURCES);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    Environment& env() { return Environment::current(); }
    ManualClock& clock() { return *clock_; }
    // Replaces the environment by a new one on the same home (a restart of the client).
    void restart();

private:
    std::filesystem::path dir_;
    std::filesystem::path resources_;
    std::shared_ptr<ManualClock> clock_;
};

// A fixture holding a TestHome for each test.
class HomeTest : public ::testing::Test {
protected:
    TestHome home;
};

// A new empty temporary folder (removed by the caller or left in /tmp).
std::filesystem::path makeTempDir(const std::string& prefix = "morvane-test");

} // namespace morvane::test
