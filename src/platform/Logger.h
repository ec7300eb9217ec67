#pragma once
#include <functional>
#include <string>

namespace morvane {

// The diagnostic log (the update subsystem's printLog: lines and warnings). Silent by
// default; the CLI's --verbose sends it to standard error, tests may capture it.
class Logger {
public:
    static void setEnabled(bool enabled);
    static bool enabled();
    static void log(const std::string& line);
    // A warning is printed even when the log is silent (a corrupt preferences file, say).
    static void warn(const std::string& line);
    // Replaces the output of both (nullptr restores standard error). Used by tests.
    static void setSink(std::function<void(const std::string&)> sink);
};

} // namespace morvane
