/*
 * Sends diagnostic lines to a replaceable sink or, without one, to standard error, holding one
 * mutex so lines from several threads never interleave; log() writes only while enabled, warn()
 * always.
 */
#include "platform/Logger.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace morvane {
namespace {
std::atomic<bool> g_enabled{false};
std::mutex g_mutex;
// A function-local static, so the sink exists on first use whatever the order of static
// initialisation.
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
void emit(const std::string& line) {
    std::lock_guard lock(g_mutex);
    // Standard error gets a newline added when the line lacks one.
    if (sink())
        sink()(line);
    else
        std::cerr << line << (line.empty() || line.back() != '\n' ? "\n" : "") << std::flush;
}
} // namespace

void Logger::setEnabled(bool enabled) {
    g_enabled = enabled;
}
bool Logger::enabled() {
    return g_enabled;
}
void Logger::log(const std::string& line) {
    if (g_enabled)
        emit(line);
}
void Logger::warn(const std::string& line) {
    emit("warning: " + line);
}
void Logger::setSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(g_mutex);
    sink() = std::move(s);
}

} // namespace morvane
