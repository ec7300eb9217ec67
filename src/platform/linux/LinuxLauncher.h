#pragma once
#include "platform/Launcher.h"

#include <functional>
#include <string>
#include <vector>

namespace morvane {

// Opens URLs with xdg-open, started with an argument vector and never through a shell,
// so nothing in a URL can become a command. Without a desktop (no DISPLAY and no
// WAYLAND_DISPLAY) the URL is printed instead, which counts as opened. Only the schemes a
// page may use are opened: http, https, tel, sms, smsto, mailto, geo and the application
// schemes of the "appSchemes" setting; never file:, javascript: or anything else.
class LinuxLauncher : public Launcher {
public:
    using Printer = std::function<void(const std::string& url)>;

    // `program` is the opener (xdg-open by default); `print` shows a URL when there is
    // no desktop (standard output by default).
    explicit LinuxLauncher(std::string program = "xdg-open", Printer print = nullptr);

    bool openURL(const std::string& url) override;
    bool canOpenURL(const std::string& url) override;

    static bool hasDesktop();
    // Whether the URL's scheme may be opened outside, given the configured application
    // schemes (separated by spaces or commas).
    static bool mayOpen(const std::string& url, const std::string& appSchemes);
    // Runs program with args (no shell); the exit status, or -1 when it could not start
    // or did not end within timeoutMs. Standard output is captured into *output when given.
    static int run(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                   std::string* output = nullptr);

    // Forces the desktop decision (tests).
    void setDesktop(bool desktop) { desktop_ = desktop ? 1 : 0; }

private:
    std::string appSchemes() const;
    bool desktop() const { return desktop_ < 0 ? hasDesktop() : desktop_ == 1; }
    std::string program_;
    Printer print_;
    int desktop_ = -1;
};

} // namespace morvane
