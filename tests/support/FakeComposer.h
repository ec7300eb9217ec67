/*
 * Stands in for the message and mail composer: the flags answer the availability queries, and each
 * compose call records its input and then calls `done` with `result` before returning, so a test
 * sees the outcome synchronously.
 */
#pragma once
#include "platform/Composer.h"

#include <functional>
#include <vector>

namespace morvane::test {

// Records every message and mail; finishes each with `result` at once.
class FakeComposer : public Composer {
public:
    bool messageExists = true, textAvailable = true, mailAvailable = true;
    Result result = Result::Sent;
    std::vector<Message> messages;
    std::vector<Mail> mails;

    bool messageComposerExists() override { return messageExists; }
    bool canSendText() override { return textAvailable; }
    void composeMessage(const Message& message, std::function<void(Result)> done) override {
        messages.push_back(message);
        done(result);
    }
    bool canSendMail() override { return mailAvailable; }
    void composeMail(const Mail& mail, std::function<void(Result)> done) override {
        mails.push_back(mail);
        done(result);
    }
};

} // namespace morvane::test
