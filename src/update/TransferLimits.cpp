/*
 * Reads each transfer limit from the settings and keeps the struct's default when the setting is
 * empty, has trailing text, is not positive, or, for a deadline, is longer than a day. Deadline
 * settings are given in seconds and stored in milliseconds.
 */
#include "update/TransferLimits.h"

#include "platform/Environment.h"

#include <cstdlib>

namespace morvane {

namespace {
// The setting as a positive number, else the default.
int64_t positive(const char* key, int64_t fallback) {
    const std::string text = env().settings().get(key);
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && v > 0 ? int64_t(v) : fallback;
}

int seconds(const char* key, int fallbackMs) {
    // The default is passed in as whole seconds, so 15000 ms becomes 15. A setting of 2 gives 2000
    // ms, while 90000 is above 86400 seconds and returns the default milliseconds unchanged.
    const int64_t s = positive(key, fallbackMs / 1000);
    return s > 24 * 3600 ? fallbackMs : int(s * 1000);
}
} // namespace

TransferLimits TransferLimits::fromSettings() {
    TransferLimits d;
    TransferLimits l;
    l.checkReplyBytes = positive("maxCheckReplyBytes", d.checkReplyBytes);
    l.changeSetBytes = positive("maxChangeSetBytes", d.changeSetBytes);
    l.resourceBytes = positive("maxResourceBytes", d.resourceBytes);
    l.archiveBytes = positive("maxArchiveBytes", d.archiveBytes);
    l.archiveEntryBytes = positive("maxArchiveEntryBytes", d.archiveEntryBytes);
    l.archiveRatio = positive("maxArchiveRatio", d.archiveRatio);
    l.checkDeadlineMs = seconds("checkDeadlineSeconds", d.checkDeadlineMs);
    l.changeSetDeadlineMs = seconds("changeSetDeadlineSeconds", d.changeSetDeadlineMs);
    l.resourceDeadlineMs = seconds("resourceDeadlineSeconds", d.resourceDeadlineMs);
    return l;
}

} // namespace morvane
