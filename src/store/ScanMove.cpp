#include "store/ScanMove.h"

#include "store/DB.h"

namespace morvane {

void moveSharedRows(const std::vector<ScanData>& rows, const std::string& table,
                    const std::function<bool(const ScanData&)>& copy) {
    if (rows.empty() || (table != "History" && table != "Collection"))
        return;
    auto user = UserDB::open();
    auto shared = DB::open();
    if (!user || !shared)
        return;
    std::vector<int64_t> moved;
    // One transaction per side keeps a large move fast; a crash between the two leaves
    // the rows in both stores (moved again at the next login) rather than in neither.
    const bool committed = user->transaction([&] {
        for (const auto& row : rows)
            if (copy(row))
                moved.push_back(row.m_id);
        return true;
    });
    // Copies that were never committed (a full disk fails the commit) are no copies: the
    // shared rows stay.
    if (!committed)
        return;
    shared->transaction([&] {
        for (int64_t id : moved)
            shared->exec("DELETE FROM " + table + " WHERE id = ?", {id});
        return true;
    });
}

} // namespace morvane
