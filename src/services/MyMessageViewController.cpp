/*
 * Keeps the store's messages as date groups for display; editing, deletion and opening act on both
 * these groups and the store. Opening turns a message into an address, either its own or a page
 * written to a local file. That address goes to the page opener, which is set once per
 * environment. The message is then marked read and the action is reported.
 */
#include "services/MyMessageViewController.h"

#include "platform/Environment.h"
#include "platform/FileUtil.h"
#include "platform/Text.h"
#include "services/Statistics.h"
#include "store/MessageDB.h"

namespace morvane {

namespace {

// Held as an environment service, so the static setter and every screen instance share one opener.
struct PageOpenerHolder {
    MyMessageViewController::PageOpener opener;
};

bool holdsChinese(const std::string& s) {
    // The text is scanned as UTF-16 units, and any unit between the two bounding ideographs
    // counts.
    for (char16_t unit : text::toUtf16(s))
        if (unit >= u'一' && unit <= u'龥')
            return true;
    return false;
}

// Non-ASCII bytes and blanks as %XX; the address's own separators stay.
std::string escapeAddress(const std::string& s) {
    // Bytes from 0x21 to 0x7F stay as they are. A blank becomes %20, and each byte of a multibyte
    // character gets its own %XX.
    return text::percentEncode(s, [](unsigned char c) { return c > 0x20 && c < 0x80; });
}

} // namespace

void MyMessageViewController::setPageOpener(PageOpener opener) {
    env().service<PageOpenerHolder>().opener = std::move(opener);
}

void MyMessageViewController::loadData() {
    sections_.clear();
    for (auto& group : MessageDB::getDataArrayWithTime())
        if (!group.empty())
            sections_.push_back(std::move(group));
    if (sections_.empty())
        editing_ = false;
}

void MyMessageViewController::toggleEditing() {
    // Editing can only start while a group exists; pressing again ends it.
    editing_ = !editing_ && !sections_.empty();
}

bool MyMessageViewController::deleteMessage(size_t section, size_t row) {
    if (section >= sections_.size() || row >= sections_[section].size())
        return false;
    // The store goes first, so the displayed groups change only once the store has accepted the
    // deletion.
    if (!MessageDB::delWithMessage(sections_[section][row]))
        return false;
    auto& group = sections_[section];
    group.erase(group.begin() + std::ptrdiff_t(row));
    if (group.empty())
        sections_.erase(sections_.begin() + std::ptrdiff_t(section));
    if (sections_.empty())
        editing_ = false;
    return true;
}

std::string MyMessageViewController::detailHtml(const std::string& content) {
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"><meta "
           "name=\"viewport\" content=\"width=device-width, initial-scale=1\"></head><body "
           "style=\"background-color:#1e1e1e; width:310px; height:460px;color:#ffffff;padding:0px 10px 0px 5px\">" +
           text::htmlEscapedString(content) + "</body></html>";
}

std::optional<std::filesystem::path> MyMessageViewController::WriteToHtmlFile(const std::string& content,
                                                                              std::string* problem) {
    const auto file = env().paths().documents / "temp.html";
    // Every call writes the same file, so the page of the previously opened message is
    // overwritten.
    if (!writeFileAtomic(file, detailHtml(content))) {
        if (problem)
            *problem = "the message page could not be written to " + file.string();
        return std::nullopt;
    }
    return file;
}

std::optional<std::string> MyMessageViewController::pageAddress(const MessageData& m, std::string* problem) {
    const std::string address = m._htmlurl.value_or("");
    // "(null)" counts as no address, just like an empty one.
    if (!address.empty() && address != "(null)")
        return holdsChinese(address) ? escapeAddress(address) : address;
    auto file = WriteToHtmlFile(m._content.value_or(""), problem);
    if (!file)
        return std::nullopt;
    return "file://" + file->string();
}

bool MyMessageViewController::openMessage(size_t section, size_t row) {
    if (section >= sections_.size() || row >= sections_[section].size())
        return false;
    MessageData& m = sections_[section][row];
    std::string problem;
    const auto address = pageAddress(m, &problem);
    if (!address) {
        env().ui().notice("提示", problem);
        return false;
    }
    if (const auto& opener = env().service<PageOpenerHolder>().opener)
        opener(*address, kTitle);
    // m refers into the groups, so the shown row turns read too. The read mark and the action
    // event follow even when no page opener was set.
    m._isreaded = 1;
    MessageDB::updataWithMessage(m); // a store failure is not the reader's concern
    Statistics::shared().PostActionStat(kOpenAction);
    return true;
}

std::string MyMessageViewController::newMessageImage() {
    return MessageDB::NewMessageCount() > 0 ? "我的新消息.png" : "我的消息.png";
}

} // namespace morvane
