#include "store/CollectionDB.h"

#include "platform/Uuid.h"
#include "store/CollectionDBManager.h"
#include "store/DB.h"
#include "store/ScanMove.h"
#include "store/UserCollection.h"

namespace morvane {

namespace {
bool perUser() {
    return CollectionDB::collectionClass() == DbManager::StoreClass::PerUser;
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

std::vector<ScanData> CollectionDB::getCollectionByID(int64_t id) {
    return perUser() ? base(UserCollection::getCollectionByID(id)) : CollectionDBManager::getCollectionByID(id);
}

bool CollectionDB::insertWithCollectionData(const ScanData& r) {
    return perUser() ? UserCollection::insertWithCollectionData(r) : CollectionDBManager::insertWithCollectionData(r);
}

bool CollectionDB::delWithCollectionData(const ScanData& r) {
    return perUser() ? UserCollection::delWithCollectionData(r) : CollectionDBManager::delWithCollectionData(r);
}

bool CollectionDB::delALL() {
    return perUser() ? UserCollection::delALL() : CollectionDBManager::delALL();
}

bool CollectionDB::delWithType(const std::string& kind) {
    return perUser() ? UserCollection::delWithType(kind) : CollectionDBManager::delWithType(kind);
}

std::vector<std::vector<ScanData>> CollectionDB::getDataArrayWithTime(const std::optional<std::string>& key,
                                                                      DBRange range) {
    return perUser() ? base(UserCollection::getDataArrayWithTime(key, range))
                     : CollectionDBManager::getDataArrayWithTime(key, range);
}

std::vector<ScanData> CollectionDB::getDataArrayWithType(const std::string& kind, const std::optional<std::string>& key,
                                                         DBRange range) {
    return perUser() ? base(UserCollection::getDataArrayWithType(kind, key, range))
                     : CollectionDBManager::getDataArrayWithType(kind, key, range);
}

int CollectionDB::getCountWithType(const std::optional<std::string>& kind, const std::optional<std::string>& key) {
    return perUser() ? UserCollection::getCountWithType(kind, key) : CollectionDBManager::getCountWithType(kind, key);
}

bool CollectionDB::moveCollectionDBToUserDB() {
    moveSharedRows(CollectionDBManager::getALL(), "Collection", [](const ScanData& row) {
        UserCollection r;
        static_cast<ScanData&>(r) = row;
        r.favourUUID = randomUuid();
        r.isdel = 1;
        return UserCollection::insertWithUserCollection(r);
    });
    return true;
}

} // namespace morvane
