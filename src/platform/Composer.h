#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The message and mail composers. A composer is shown over the current screen and
// reports how it ended; the answer may come later, on the run loop.
class Composer {
public:
    enum class Result { Sent, Saved, Cancelled, Failed };

    struct Message {
        std::vector<std::string> recipients;
        std::string body;
    };
    struct Attachment {
        std::string data;
        std::string mimeType;
        std::string fileName;
    };
    struct Mail {
        std::string windowTitle;
        std::vector<std::string> to;
        std::string subject;
        std::string body;
        bool bodyIsHtml = false;
        std::optional<Attachment> attachment;
    };

    virtual ~Composer() = default;

    // The message composer exists at all / can send a text now.
    virtual bool messageComposerExists() = 0;
    virtual bool canSendText() = 0;
    virtual void composeMessage(const Message& message, std::function<void(Result)> done) = 0;

    // The mail composer exists and a mail account can send.
    virtual bool canSendMail() = 0;
    virtual void composeMail(const Mail& mail, std::function<void(Result)> done) = 0;
};

} // namespace morvane
