#pragma once
#include "store/MessageTable.h"
#include "store/ScanRecords.h"

namespace morvane {

// Messages in the shared store (table Message of the shared database). Reading only
// sets _isreaded; deletion marks the status -1.
class MessageDBManager {
public:
    static const MessageTable& table() {
        static const MessageTable t(DbManager::StoreClass::Shared);
        return t;
    }
    // The new row id, 0 on failure.
    static int64_t insertWithMessage(const MessageData& m) { return table().insert(m); }
    static bool updataWithMessage(const MessageData& m) { return table().markRead(m); }
    static bool delWithMessage(const MessageData& m) { return table().remove(m); }
    static std::vector<std::vector<MessageData>> getDataArrayWithTime() {
        return groupsFrom<MessageData>(table().dateGroups());
    }
    static std::vector<MessageData> getMessageByID(int64_t id) { return recordsFrom<MessageData>(table().byId(id)); }
    static int NewMessageCount() { return table().newCount(); }
    static nlohmann::json messageList() { return table().messageList(); }
};

} // namespace morvane
