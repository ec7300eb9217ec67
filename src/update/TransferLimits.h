#pragma once
#include <cstdint>

namespace morvane {

// The bounds on what the service may make the update do: the size of each reply, of an
// archive once unpacked, and the whole time of each request (not of each read). Each
// is a setting (settings.plist, "settings.<key>" in the preferences or the environment)
// with the default below; a value that is not a positive number keeps the default.
struct TransferLimits {
    int64_t checkReplyBytes = 64 * 1024;            // maxCheckReplyBytes: a version number
    int64_t changeSetBytes = 64LL * 1024 * 1024;    // maxChangeSetBytes: ~150,000 rules
    int64_t resourceBytes = 64LL * 1024 * 1024;     // maxResourceBytes: one page, picture or archive
    int64_t archiveBytes = 256LL * 1024 * 1024;     // maxArchiveBytes: one archive, unpacked
    int64_t archiveEntryBytes = 64LL * 1024 * 1024; // maxArchiveEntryBytes: one file of it
    int64_t archiveRatio = 100;                     // maxArchiveRatio: unpacked / packed, per file
    int checkDeadlineMs = 15000;                    // checkDeadlineSeconds
    int changeSetDeadlineMs = 60000;                // changeSetDeadlineSeconds
    int resourceDeadlineMs = 120000;                // resourceDeadlineSeconds

    // The limits in effect.
    static TransferLimits fromSettings();
};

} // namespace morvane
