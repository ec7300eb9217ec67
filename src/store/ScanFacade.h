#pragma once
#include "store/DBPageControl.h"
#include "store/DbManager.h"
#include "store/ScanData.h"
#include "store/ScanMove.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One list of scans as callers see it: every call goes to the shared store (`Shared`,
// records ScanData) or the per-user store (`PerUser`, its own record type), chosen anew
// by the account state at each call; records come back as ScanData either way.
template <class Shared, class PerUser> class ScanFacade : public DbManager {
public:
    static bool delALL() { return perUser() ? PerUser::delALL() : Shared::delALL(); }
    static bool delWithType(const std::string& kindName) {
        return perUser() ? PerUser::delWithType(kindName) : Shared::delWithType(kindName);
    }
    static std::vector<std::vector<ScanData>> getDataArrayWithTime(const std::optional<std::string>& searchKey,
                                                                   DBRange range) {
        if (!perUser())
            return Shared::getDataArrayWithTime(searchKey, range);
        std::vector<std::vector<ScanData>> out;
        for (const auto& group : PerUser::getDataArrayWithTime(searchKey, range))
            out.push_back(base(group));
        return out;
    }
    static std::vector<ScanData> getDataArrayWithType(const std::string& kindName,
                                                      const std::optional<std::string>& searchKey, DBRange range) {
        return perUser() ? base(PerUser::getDataArrayWithType(kindName, searchKey, range))
                         : Shared::getDataArrayWithType(kindName, searchKey, range);
    }
    static int getCountWithType(const std::optional<std::string>& kindName,
                                const std::optional<std::string>& searchKey) {
        return perUser() ? PerUser::getCountWithType(kindName, searchKey)
                         : Shared::getCountWithType(kindName, searchKey);
    }

    // Why the last insert or update of the store in use failed; "" after a success.
    static std::string lastWriteError() { return perUser() ? PerUser::lastWriteError() : Shared::lastWriteError(); }
    // Whether a record with this id is in the store in use and not deleted (a per-user
    // record deleted locally stays, marked, until the next sync carries the deletion).
    static bool isLive(int64_t id) {
        if (!perUser())
            return !Shared::byId(id).empty();
        const auto rows = PerUser::byId(id);
        return !rows.empty() && rows.front().isdel != -1;
    }

protected:
    static std::vector<ScanData> byId(int64_t id) { return perUser() ? base(PerUser::byId(id)) : Shared::byId(id); }
    static bool remove(const ScanData& record) { return perUser() ? PerUser::remove(record) : Shared::remove(record); }
    static bool perUser() { return useClass() == StoreClass::PerUser; }

    template <class T> static std::vector<ScanData> base(const std::vector<T>& list) {
        return std::vector<ScanData>(list.begin(), list.end());
    }

    // The move at login: every shared row goes into the per-user store as a live record
    // through `store` (which gives it its identity and stores it) and leaves the shared
    // table; a row whose copy fails stays where it is.
    template <class Store> static bool moveToPerUser(Store store) {
        moveSharedRows(Shared::getALL(), Shared::table().name(), [&](const ScanData& row) {
            PerUser r;
            static_cast<ScanData&>(r) = row;
            r.isdel = 1;
            return store(r);
        });
        return true;
    }
};

} // namespace morvane
