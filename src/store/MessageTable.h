#pragma once
#include "store/Database.h"
#include "store/DbManager.h"
#include "store/MessageData.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane {

// The statements of the Message table in one store. Both stores delete by marking the
// status -1 and leave such rows out of every list and count; in the per-user store,
// reading a message also sets its status to 1 so that the next exchange with the
// service reports it read. Every value is bound.
class MessageTable {
public:
    explicit MessageTable(DbManager::StoreClass store) : store_(store) {}

    std::shared_ptr<Database> db() const;
    bool perUser() const { return store_ == DbManager::StoreClass::PerUser; }

    // A message received here (a push): _date from the date line, _time the local time
    // of day of the insert ("HH:mm"). The new row id, 0 on failure.
    int64_t insert(const MessageData& m) const;
    // Stores _isreaded (and, per user, the same value as the status) of the row _id.
    bool markRead(const MessageData& m) const;
    bool remove(const MessageData& m) const;
    // Live messages grouped by _date, newest date first, each group newest first.
    std::vector<std::vector<Row>> dateGroups() const;
    // The live message of a row id.
    std::vector<Row> byId(int64_t id) const;
    // Live unread messages.
    int newCount() const;

    // Sync: [{"messageStatus": isdel, "messageUUID": msgUUID}] of every row with a msgUUID.
    nlohmann::json messageList() const;
    bool isExists(const std::string& uuid) const;
    // A message from the service: _date and _time from its date line, read when its
    // status is 1; stored with its status, or changed by its msgUUID.
    bool insertSynced(const MessageData& m) const;
    bool updateSynced(const MessageData& m) const;

private:
    DbManager::StoreClass store_;
};

} // namespace morvane
