#pragma once

namespace morvane {

// A simulated full disk, for tests of what the client does when its writes fail. While it
// is on, every whole-file write (FileUtil, the cache files) and every database statement
// that writes fails as it would on a full disk ("No space left on device", "database or
// disk is full"); reads go on working.
class DiskFault {
public:
    static void setFull(bool full);
    static bool full();
};

} // namespace morvane
