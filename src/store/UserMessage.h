#pragma once
#include "store/MessageTable.h"
#include "store/ScanRecords.h"

namespace morvane {

// Messages in the per-user store, and their record (a MessageData). Reading a message
// also sets its status to 1, so the next exchange with the service reports it read.
class UserMessage : public MessageData {
public:
    static const MessageTable& table() {
        static const MessageTable t(DbManager::StoreClass::PerUser);
        return t;
    }
    static UserMessage fromRow(const Row& row) {
        UserMessage m;
        static_cast<MessageData&>(m) = MessageData::fromRow(row);
        return m;
    }

    static int64_t insertWithMessage(const MessageData& m) { return table().insert(m); }
    static bool updataWithMessage(const MessageData& m) { return table().markRead(m); }
    static bool delWithMessage(const MessageData& m) { return table().remove(m); }
    static std::vector<std::vector<UserMessage>> getDataArrayWithTime() {
        return groupsFrom<UserMessage>(table().dateGroups());
    }
    static std::vector<UserMessage> getMessageByID(int64_t id) { return recordsFrom<UserMessage>(table().byId(id)); }
    static int NewMessageCount() { return table().newCount(); }

    // Sync operations.
    static nlohmann::json messageList() { return table().messageList(); }
    static bool isExists(const std::string& msgUUID) { return table().isExists(msgUUID); }
    static bool insertWithUserMessage(const MessageData& m) { return table().insertSynced(m); }
    static bool updataWithUserMessage(const MessageData& m) { return table().updateSynced(m); }
};

} // namespace morvane
