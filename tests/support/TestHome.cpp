/*
 * Creates and later removes the temporary home, and installs a client environment on it with a
 * fresh manual clock.
 */
#include "support/TestHome.h"

#include "app/Launch.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace morvane::test {

fs::path makeTempDir(const std::string& prefix) {
    std::string templ = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp fills in the six X's and creates the folder; failure yields an empty path.
    char* made = ::mkdtemp(templ.data());
    return made ? fs::path(made) : fs::path();
}

TestHome::TestHome(fs::path resources) : dir_(makeTempDir()), resources_(std::move(resources)) {
    restart();
}

void TestHome::restart() {
    // The old environment is uninstalled before the new one goes in, and each restart starts a new
    // clock at the same value.
    Environment::uninstall();
    clock_ = std::make_shared<ManualClock>();
    clock_->set(1'000'000);
    installClient(Paths::at(dir_, resources_), {}, clock_);
}

TestHome::~TestHome() {
    Environment::uninstall();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

} // namespace morvane::test
