#pragma once
#include "platform/Ui.h"
#include "store/MessageData.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The message screen: the messages of the store in use, grouped by date (newest first),
// with deletion in edit mode; opening a message shows its page (the service's address, or
// a local page made from its text) and marks it read. Also the personal screen's
// new-message indicator.
class MyMessageViewController : public Screen {
public:
    std::string screenName() const override { return "MyMessageViewController"; }

    // Loads the date groups; each group's messages are newest first.
    void loadData();
    const std::vector<std::vector<MessageData>>& sections() const { return sections_; }
    bool isEditing() const { return editing_; }
    // The edit button: hidden with no message; its title is "编辑", or "确定" while editing.
    bool editButtonHidden() const { return sections_.empty(); }
    std::string editButtonTitle() const { return editing_ ? "确定" : "编辑"; }
    void toggleEditing();

    // Deletes message `row` of group `section` ("删除"): the row goes, an emptied group
    // goes, and editing ends once no message is left. False when there is no such row or
    // the store refused.
    bool deleteMessage(size_t section, size_t row);
    // Opens message `row` of group `section` in the in-app browser titled "我的消息", then
    // marks it read and sends the action event 50. False when there is no such row or its
    // page could not be made (the reason is shown).
    bool openMessage(size_t section, size_t row);

    // Where a message opens: its own address (percent-encoded when it holds Chinese
    // characters), else the local page written from its text; nothing when that page
    // cannot be written (`problem` says why).
    static std::optional<std::string> pageAddress(const MessageData& m, std::string* problem = nullptr);
    // The local page of a message text. The text comes from the service or a push, so it
    // is escaped: markup in it shows as text and runs nothing.
    static std::string detailHtml(const std::string& content);
    // Writes the local page to documents/"temp.html"; the file, or nothing with `problem` set.
    static std::optional<std::filesystem::path> WriteToHtmlFile(const std::string& content, std::string* problem);

    // The personal screen's message entry: "我的新消息.png" while a message is unread,
    // else "我的消息.png".
    static std::string newMessageImage();

    static constexpr const char* kTitle = "我的消息";
    static constexpr int kOpenAction = 50;

    // How a page opens (the front end's in-app browser); set once by the application.
    using PageOpener = std::function<void(const std::string& address, const std::string& title)>;
    static void setPageOpener(PageOpener opener);

private:
    std::vector<std::vector<MessageData>> sections_;
    bool editing_ = false;
};

} // namespace morvane
