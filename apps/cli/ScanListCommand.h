#pragma once
#include "CliContext.h"

namespace morvane::cli {

// The commands shared by "history" and "favourites": list (by time in date groups, or
// by kind; search; pages of 10) and delete (one record, all, one kind).
enum class ScanFamily { History, Favourites };
void addScanListCommand(CLI::App* cmd, CliContext& ctx, ScanFamily family);

} // namespace morvane::cli
