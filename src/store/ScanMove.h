#pragma once
#include "store/ScanData.h"

#include <functional>
#include <string>
#include <vector>

namespace morvane {

// The move at login: `copy` stores each shared row in the per-user store; the rows it
// stored are then deleted from the shared `table` ("History" or "Collection"). A row
// whose copy failed stays in the shared table, so nothing is lost.
void moveSharedRows(const std::vector<ScanData>& rows, const std::string& table,
                    const std::function<bool(const ScanData&)>& copy);

} // namespace morvane
