/*
 * Keeps the simulated full-disk switch in one atomic flag, readable from any thread.
 */
#include "platform/DiskFault.h"

#include <atomic>

namespace morvane {

namespace {
std::atomic<bool> g_full{false};
} // namespace

void DiskFault::setFull(bool full) {
    g_full = full;
}

bool DiskFault::full() {
    return g_full;
}

} // namespace morvane
