/*
 * Writes outgoing text messages and mails as files in an outbox folder. Each compose call picks a
 * fresh name stamped in milliseconds with nextFile and writes the content with writeFileAtomic.
 * finish then calls the written hook on success and delivers Sent or Failed to done, through the
 * run loop when one was given. Mails become MIME text built by emlText, with base64 bodies and
 * header values passed through headerValue.
 */
#include "platform/linux/LinuxComposer.h"

#include "platform/FileUtil.h"
#include "platform/RunLoop.h"
#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <system_error>

namespace morvane {

namespace {
// base64 in lines of 76 characters, as mail carries it.
std::string base64Lines(const std::string& data) {
    const std::string out = text::base64(data);
    std::string wrapped;
    // Every line, the last one included, ends in CRLF; empty data gives an empty string.
    for (size_t i = 0; i < out.size(); i += 76)
        wrapped += out.substr(i, 76) + "\r\n";
    return wrapped;
}

// Header values may carry any text; line breaks would start new headers, so they go,
// and non-ASCII text is sent as an RFC 2047 encoded word.
std::string headerValue(const std::string& v) {
    std::string clean;
    bool ascii = true;
    for (char c : v) {
        if (c == '\r' || c == '\n')
            continue;
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        clean += c;
    }
    // Any byte at 0x80 or above turns the whole value into one encoded word, with the base64 line
    // breaks removed.
    if (ascii)
        return clean;
    std::string enc = base64Lines(clean);
    std::string flat;
    for (char c : enc)
        if (c != '\r' && c != '\n')
            flat += c;
    return "=?UTF-8?B?" + flat + "?=";
}

std::string join(const std::vector<std::string>& list, const std::string& sep) {
    std::string out;
    for (const auto& s : list) {
        // The separator goes in only once something has been added, so a leading empty entry adds
        // none.
        if (!out.empty())
            out += sep;
        out += headerValue(s);
    }
    return out;
}
} // namespace

LinuxComposer::LinuxComposer(std::filesystem::path outbox, RunLoop* loop) : outbox_(std::move(outbox)), loop_(loop) {}

std::filesystem::path LinuxComposer::nextFile(const std::string& extension) {
    std::error_code ec;
    std::filesystem::create_directories(outbox_, ec);
    auto stamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Example: if <stamp>.eml exists, <stamp>-1.eml is tried next, then <stamp>-2.eml. An error
    // from exists counts as a free name.
    for (int i = 0;; ++i) {
        auto file = outbox_ / (std::to_string(stamp) + (i ? "-" + std::to_string(i) : "") + extension);
        if (!std::filesystem::exists(file, ec))
            return file;
    }
}

void LinuxComposer::finish(bool ok, const std::filesystem::path& file, std::function<void(Result)> done) {
    // written runs right away on the calling thread; only done waits for the loop.
    if (ok && written)
        written(file);
    Result result = ok ? Result::Sent : Result::Failed;
    if (!done)
        return;
    if (loop_)
        loop_->post([done, result] { done(result); });
    else
        done(result);
}

void LinuxComposer::composeMessage(const Message& message, std::function<void(Result)> done) {
    // Message files use plain LF line ends, unlike the CRLF of .eml files.
    std::string text = "To: " + join(message.recipients, ", ") + "\n\n" + message.body + "\n";
    auto file = nextFile(".txt");
    finish(writeFileAtomic(file, text, 0600), file, std::move(done));
}

std::string LinuxComposer::emlText(const Mail& mail, const std::string& boundary) {
    std::string type = mail.bodyIsHtml ? "text/html" : "text/plain";
    std::string out;
    out += "To: " + join(mail.to, ", ") + "\r\n";
    out += "Subject: " + headerValue(mail.subject) + "\r\n";
    out += "X-Unsent: 1\r\n";
    out += "MIME-Version: 1.0\r\n";
    std::string body = "Content-Type: " + type + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       base64Lines(mail.body);
    if (!mail.attachment) {
        out += body;
        return out;
    }
    const auto& a = *mail.attachment;
    // Boundary lines start with "--", which base64 output never does, so no encoded line can be
    // mistaken for a boundary.
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + body;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + headerValue(a.mimeType) + "; name=\"" + headerValue(a.fileName) + "\"\r\n";
    out += "Content-Disposition: attachment; filename=\"" + headerValue(a.fileName) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n" + base64Lines(a.data);
    out += "--" + boundary + "--\r\n";
    return out;
}

void LinuxComposer::composeMail(const Mail& mail, std::function<void(Result)> done) {
    auto file = nextFile(".eml");
    // The boundary follows the file stem, for example morvane-<stamp>-1 for <stamp>-1.eml.
    std::string boundary = "morvane-" + file.stem().string();
    finish(writeFileAtomic(file, emlText(mail, boundary), 0600), file, std::move(done));
}

} // namespace morvane
