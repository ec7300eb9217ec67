#pragma once
#include "platform/NotificationCenter.h"
#include "platform/Ui.h"
#include "store/DBPageControl.h"
#include "store/ScanData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The list screen shared by the history ("我的历史") and the favourites ("我的收藏"): a
// kind menu, a view by time (groups of one date) and a view by kind, a search over the
// summaries, pages of 10 loaded as the user pulls up, deletion of one record or of
// everything shown. A controller without drawing: the front end shows sections(),
// titles and prompts, and calls the actions.
class CategaryViewController : public Screen {
public:
    enum class Family { History, Favourites };
    enum View { ByTime = 0, ByKind = 1 };

    struct Section {
        std::string title; // the date in the time view, the kind name in the kind view
        std::vector<ScanData> records;
    };

    // `kindNames`: the display names of the kind menu, in menu order.
    CategaryViewController(Family family, std::vector<std::string> kindNames);
    ~CategaryViewController() override;

    std::string screenName() const override;
    std::string title() const;

    // Opening the screen: the time view, then the network check.
    void viewDidLoad();

    const std::vector<std::string>& kinds() const { return kinds_; }
    const std::string& currentKind() const { return currentKind_; }
    void selectKind(size_t index);
    int tableViewSelect() const { return view_; }
    void setTableViewSelect(int view);

    // Search: reloads at every change of the text and on the search button; cancelling
    // reloads with the empty text.
    void searchTextChanged(const std::string& text);
    void searchButtonClicked();
    void searchCancelled();
    const std::string& searchText() const { return search_; }

    const std::vector<Section>& sections() const { return sections_; }
    size_t recordCount() const;
    const DBPageControl& paging() const { return paging_; }
    // Pulling up at the end of the list: loads the next page; false when there is none.
    bool loadNextPage();

    void deleteRecord(size_t section, size_t row);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { editing_ = editing; }
    std::string editButtonTitle() const { return editing_ ? "完成" : "编辑"; }
    std::string backButtonTitle() const { return editing_ ? "全部删除" : "返回"; }
    // In edit mode asks to delete everything shown; otherwise leaves the screen.
    void backButtonTapped();

    // Opens the record's result page (the front end supplies how).
    void selectRecord(size_t section, size_t row);
    std::function<void(const ScanData&)> onOpenRecord;
    // Has the network watcher look at the network again (the sync chains).
    std::function<void()> onCheckNetwork;

    static constexpr const char* kSearchPlaceholder = "  搜索其实很简单^_^！";
    static constexpr const char* kPullPrompt = "上拉即可显示更多...";
    static constexpr const char* kReleasePrompt = "松开即可显示更多...";

private:
    void reload();
    int count() const;
    std::vector<Section> fetch(DBRange range) const;
    void append(std::vector<Section> page);
    bool deleteShown();
    std::optional<std::string> key() const;

    Family family_;
    std::vector<std::string> kinds_;
    std::string currentKind_;
    int view_ = ByTime;
    std::string search_;
    std::vector<Section> sections_;
    DBPageControl paging_{0};
    bool editing_ = false;
    NotificationCenter::Token syncToken_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The history screen and the favourites screen (whose menu has no shopping kind).
std::shared_ptr<CategaryViewController> MyHistoryViewController(std::vector<std::string> kindNames);
std::shared_ptr<CategaryViewController> MyCollectionViewController(std::vector<std::string> kindNames);

} // namespace morvane
