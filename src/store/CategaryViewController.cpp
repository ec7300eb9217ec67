/*
 * Drives both the history and the favourites list screens from one class. The family picks
 * HistoryDB or CollectionDB for every count, fetch and delete, while view_, currentKind_ and
 * search_ decide the query. Every change of view, kind or search goes through reload, which takes
 * a fresh count into paging_, clears sections_ and appends page 0. loadNextPage appends later
 * pages, and append joins a page's first section onto the last one when they continue each other.
 * A sync-complete note resets to the time view and reloads.
 */
#include "store/CategaryViewController.h"

#include "platform/Environment.h"
#include "store/CollectionDB.h"
#include "store/HistoryDB.h"

namespace morvane {

CategaryViewController::CategaryViewController(Family family, std::vector<std::string> kindNames)
    : family_(family), kinds_(std::move(kindNames)) {
    if (!kinds_.empty())
        currentKind_ = kinds_.front();
    const char* note = family_ == Family::History ? "kSYNCUserHisotryComplete" : "kSYNCUserFavComplete";
    // The weak pointer expires when alive_ is destroyed with the controller, so a note that
    // arrives late returns at once instead of touching freed members.
    syncToken_ = env().notifications().addObserver(note, [this, alive = std::weak_ptr<bool>(alive_)](auto&) {
        if (alive.expired())
            return;
        env().ui().toast("同步完成,正在重新载入...");
        view_ = ByTime;
        reload();
    });
}

CategaryViewController::~CategaryViewController() {
    *alive_ = false;
    env().notifications().removeObserver(syncToken_);
}

std::string CategaryViewController::screenName() const {
    return family_ == Family::History ? "MyHistoryViewController" : "MyCollectionViewController";
}

std::string CategaryViewController::title() const {
    return family_ == Family::History ? "我的历史" : "我的收藏";
}

void CategaryViewController::viewDidLoad() {
    view_ = ByTime;
    reload();
    if (onCheckNetwork)
        onCheckNetwork();
}

void CategaryViewController::selectKind(size_t index) {
    if (index >= kinds_.size())
        return;
    currentKind_ = kinds_[index];
    reload();
}

void CategaryViewController::setTableViewSelect(int view) {
    view_ = view == ByKind ? ByKind : ByTime;
    reload();
}

void CategaryViewController::searchTextChanged(const std::string& text) {
    search_ = text;
    reload();
}

void CategaryViewController::searchButtonClicked() {
    reload();
}

void CategaryViewController::searchCancelled() {
    search_.clear();
    reload();
}

// An empty search shows every record, those without a summary too.
std::optional<std::string> CategaryViewController::key() const {
    return search_.empty() ? std::nullopt : std::optional<std::string>(search_);
}

int CategaryViewController::count() const {
    // The time view counts every kind and the kind view only currentKind_. Both use the same
    // search key as fetch, so the paging matches the rows returned.
    const std::optional<std::string> kind = view_ == ByKind ? std::optional<std::string>(currentKind_) : std::nullopt;
    return family_ == Family::History ? HistoryDB::getCountWithType(kind, key())
                                      : CollectionDB::getCountWithType(kind, key());
}

std::vector<CategaryViewController::Section> CategaryViewController::fetch(DBRange range) const {
    std::vector<Section> out;
    if (view_ == ByTime) {
        // Each group holds the records of one date. Its first record's scanDate titles the section
        // ("" when that record has none), and an empty group makes no section.
        auto groups = family_ == Family::History ? HistoryDB::getDataArrayWithTime(key(), range)
                                                 : CollectionDB::getDataArrayWithTime(key(), range);
        for (auto& g : groups) {
            if (g.empty())
                continue;
            std::string date = g.front().scanDate.value_or("");
            out.push_back({std::move(date), std::move(g)});
        }
    } else {
        auto rows = family_ == Family::History ? HistoryDB::getDataArrayWithType(currentKind_, key(), range)
                                               : CollectionDB::getDataArrayWithType(currentKind_, key(), range);
        if (!rows.empty())
            out.push_back({currentKind_, std::move(rows)});
    }
    return out;
}

void CategaryViewController::append(std::vector<Section> page) {
    auto it = page.begin();
    // A date split across two pages continues its section.
    if (view_ == ByTime && it != page.end() && !sections_.empty() && sections_.back().title == it->title) {
        auto& last = sections_.back().records;
        last.insert(last.end(), it->records.begin(), it->records.end());
        ++it;
    } else if (view_ == ByKind && it != page.end() && !sections_.empty()) {
        auto& last = sections_.back().records;
        last.insert(last.end(), it->records.begin(), it->records.end());
        ++it;
    }
    // The remaining sections are moved in as new ones. E.g. a page of dates B and C after a list
    // ending in B adds B's rows to the last section and appends C.
    for (; it != page.end(); ++it)
        sections_.push_back(std::move(*it));
}

void CategaryViewController::reload() {
    sections_.clear();
    // A new count is taken on every reload, so paging restarts at page 0 over the rows that the
    // current view and search now match.
    paging_ = DBPageControl(count());
    append(fetch(paging_.loadPage(0)));
}

bool CategaryViewController::loadNextPage() {
    if (!paging_.hasNext())
        return false;
    append(fetch(paging_.loadPage(paging_.currentPage() + 1)));
    return true;
}

size_t CategaryViewController::recordCount() const {
    size_t n = 0;
    for (const auto& s : sections_)
        n += s.records.size();
    return n;
}

void CategaryViewController::deleteRecord(size_t section, size_t row) {
    if (section >= sections_.size() || row >= sections_[section].records.size())
        return;
    const ScanData record = sections_[section].records[row];
    if (family_ == Family::History)
        HistoryDB::delWithHistoryData(record);
    else
        CollectionDB::delWithCollectionData(record);
    // recount keeps the pages already shown, trimmed to the pages that are left, and returns one
    // range from row 0 over all of them. The list is rebuilt in one fetch without jumping back to
    // page 0. E.g. three pages shown and 20 rows left gives rows 0 to 19.
    DBRange shown = paging_.recount(count());
    sections_.clear();
    append(fetch(shown));
}

bool CategaryViewController::deleteShown() {
    if (recordCount() == 0)
        return false;
    // The time view removes every record of the family, and the kind view every record of the
    // current kind. The search text plays no part here.
    if (view_ == ByTime)
        family_ == Family::History ? HistoryDB::delALL() : CollectionDB::delALL();
    else
        family_ == Family::History ? HistoryDB::delWithType(currentKind_) : CollectionDB::delWithType(currentKind_);
    sections_.clear();
    // A zero count leaves no pages, so loadNextPage returns false until the next reload.
    paging_ = DBPageControl(0);
    return true;
}

void CategaryViewController::backButtonTapped() {
    if (!editing_) {
        env().ui().pop();
        return;
    }
    env().ui().alert("温馨提示", "您确定全部删除吗?", std::string("取消"), {"确定"},
                     [this, alive = std::weak_ptr<bool>(alive_)](int index) {
                         // Only answer index 1 deletes. Any other index, or a controller already
                         // destroyed, leaves the records and edit mode as they are.
                         if (alive.expired() || index != 1)
                             return;
                         deleteShown();
                         editing_ = false;
                     });
}

void CategaryViewController::selectRecord(size_t section, size_t row) {
    if (section >= sections_.size() || row >= sections_[section].records.size())
        return;
    if (onOpenRecord)
        onOpenRecord(sections_[section].records[row]);
}

std::shared_ptr<CategaryViewController> MyHistoryViewController(std::vector<std::string> kindNames) {
    return std::make_shared<CategaryViewController>(CategaryViewController::Family::History, std::move(kindNames));
}

std::shared_ptr<CategaryViewController> MyCollectionViewController(std::vector<std::string> kindNames) {
    // The favourites have no shopping kind: the third menu entry goes.
    if (kindNames.size() > 2)
        kindNames.erase(kindNames.begin() + 2);
    return std::make_shared<CategaryViewController>(CategaryViewController::Family::Favourites, std::move(kindNames));
}

} // namespace morvane
