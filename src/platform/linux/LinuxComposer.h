#pragma once
#include "platform/Composer.h"

#include <filesystem>
#include <functional>

namespace morvane {

class RunLoop;

// Composes into an outbox folder: a message becomes a text file, a mail an .eml file
// (RFC 5322 with a MIME attachment). Both count as sent once written; the result is
// posted to the run loop like a composer that closes. `written` hears every file made.
class LinuxComposer : public Composer {
public:
    LinuxComposer(std::filesystem::path outbox, RunLoop* loop);

    bool messageComposerExists() override { return true; }
    bool canSendText() override { return true; }
    void composeMessage(const Message& message, std::function<void(Result)> done) override;
    bool canSendMail() override { return true; }
    void composeMail(const Mail& mail, std::function<void(Result)> done) override;

    std::function<void(const std::filesystem::path&)> written;

    // The .eml text of a mail (exposed for tests).
    static std::string emlText(const Mail& mail, const std::string& boundary);

private:
    std::filesystem::path nextFile(const std::string& extension);
    void finish(bool ok, const std::filesystem::path& file, std::function<void(Result)> done);
    std::filesystem::path outbox_;
    RunLoop* loop_;
};

} // namespace morvane
