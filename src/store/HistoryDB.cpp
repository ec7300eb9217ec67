#include "store/HistoryDB.h"

#include "platform/Uuid.h"
#include "store/DB.h"
#include "store/HistoryDBManager.h"
#include "store/ScanMove.h"
#include "store/UserHistroy.h"

namespace morvane {

namespace {
bool perUser() {
    return HistoryDB::historyClass() == DbManager::StoreClass::PerUser;
}

template <class T> std::vector<ScanData> base(const std::vector<T>& list) {
    return std::vector<ScanData>(list.begin(), list.end());
}
template <class T> std::vector<std::vector<ScanData>> base(const std::vector<std::vector<T>>& groups) {
    std::vector<std::vector<ScanData>> out;
    for (const auto& g : groups)
        out.push_back(base(g));
    return out;
}
} // namespace

std::vector<ScanData> HistoryDB::getHistoryByID(int64_t id) {
    return perUser() ? base(UserHistroy::getHistoryByID(id)) : HistoryDBManager::getHistoryByID(id);
}

int64_t HistoryDB::insertWithHistoryData(const ScanData& r) {
    return perUser() ? UserHistroy::insertWithHistoryData(r) : HistoryDBManager::insertWithHistoryData(r);
}

bool HistoryDB::updateWithHistoryData(const ScanData& r) {
    return perUser() ? UserHistroy::updateWithHistoryData(r) : HistoryDBManager::updateWithHistoryData(r);
}

bool HistoryDB::delWithHistoryData(const ScanData& r) {
    return perUser() ? UserHistroy::delWithHistoryData(r) : HistoryDBManager::delWithHistoryData(r);
}

bool HistoryDB::delALL() {
    return perUser() ? UserHistroy::delALL() : HistoryDBManager::delALL();
}

bool HistoryDB::delWithType(const std::string& kind) {
    return perUser() ? UserHistroy::delWithType(kind) : HistoryDBManager::delWithType(kind);
}

std::vector<std::vector<ScanData>> HistoryDB::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                   DBRange range) {
    return perUser() ? base(UserHistroy::getDataArrayWithTime(key, range))
                     : HistoryDBManager::getDataArrayWithTime(key, range);
}

std::vector<ScanData> HistoryDB::getDataArrayWithType(const std::string& kind, const std::optional<std::string>& key,
                                                      DBRange range) {
    return perUser() ? base(UserHistroy::getDataArrayWithType(kind, key, range))
                     : HistoryDBManager::getDataArrayWithType(kind, key, range);
}

int HistoryDB::getCountWithType(const std::optional<std::string>& kind, const std::optional<std::string>& key) {
    return perUser() ? UserHistroy::getCountWithType(kind, key) : HistoryDBManager::getCountWithType(kind, key);
}

bool HistoryDB::moveHistoryDBToUserDB() {
    moveSharedRows(HistoryDBManager::getALL(), "History", [](const ScanData& row) {
        UserHistroy r;
        static_cast<ScanData&>(r) = row;
        r.historyUUID = randomUuid();
        r.isdel = 1;
        return UserHistroy::insertWithUserHistroy(r);
    });
    return true;
}

} // namespace morvane
