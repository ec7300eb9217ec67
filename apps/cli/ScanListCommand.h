#pragma once
#include "CliContext.h"

namespace morvane::cli {

// The commands shared by "history" and "favourites" over their store (HistoryDB or
// CollectionDB): list (by time in date groups, or by kind; search; pages of 10) and
// delete (one record, all, one kind).
template <class Store> void addScanListCommand(CLI::App* cmd, CliContext& ctx);

} // namespace morvane::cli
