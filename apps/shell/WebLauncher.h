#pragma once
#include "platform/Launcher.h"
#include "shell/ShellChannel.h"

#include <string>

namespace morvane {

// Opens URLs outside the client from the browser shell: the browser opens web, mail,
// telephone and message addresses in a new window; any other scheme is not opened.
class WebLauncher : public Launcher {
public:
    explicit WebLauncher(ShellChannel& channel) : channel_(channel) {}
    bool openURL(const std::string& url) override;
    bool canOpenURL(const std::string& url) override;

    static bool browserOpens(const std::string& url);

private:
    ShellChannel& channel_;
};

} // namespace morvane
