#pragma once
#include "store/DbManager.h"
#include "store/MessageDBManager.h"
#include "store/UserMessage.h"

namespace morvane {

// The messages as callers see them: every call goes to the shared store
// (MessageDBManager) or the per-user store (UserMessage), chosen anew by the account
// state at each call; records come back as MessageData either way.
class MessageDB : public DbManager {
public:
    static StoreClass messageClass() { return useClass(); }

    static int64_t insertWithMessage(const MessageData& m) {
        return perUser() ? UserMessage::insertWithMessage(m) : MessageDBManager::insertWithMessage(m);
    }
    static bool updataWithMessage(const MessageData& m) {
        return perUser() ? UserMessage::updataWithMessage(m) : MessageDBManager::updataWithMessage(m);
    }
    static bool delWithMessage(const MessageData& m) {
        return perUser() ? UserMessage::delWithMessage(m) : MessageDBManager::delWithMessage(m);
    }
    static std::vector<std::vector<MessageData>> getDataArrayWithTime() {
        if (!perUser())
            return MessageDBManager::getDataArrayWithTime();
        std::vector<std::vector<MessageData>> out;
        for (const auto& group : UserMessage::getDataArrayWithTime())
            out.emplace_back(group.begin(), group.end());
        return out;
    }
    static std::vector<MessageData> getMessageByID(int64_t id) {
        if (!perUser())
            return MessageDBManager::getMessageByID(id);
        auto list = UserMessage::getMessageByID(id);
        return std::vector<MessageData>(list.begin(), list.end());
    }
    static int NewMessageCount() {
        return perUser() ? UserMessage::NewMessageCount() : MessageDBManager::NewMessageCount();
    }

private:
    static bool perUser() { return messageClass() == StoreClass::PerUser; }
};

} // namespace morvane
