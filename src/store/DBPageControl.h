#pragma once

namespace morvane {

// A row window of a list query: offset and row count of its LIMIT.
struct DBRange {
    int location = 0;
    int length = 0;
    bool operator==(const DBRange&) const = default;
};

// Paging of the list screens: pages of a fixed size over a count taken once.
class DBPageControl {
public:
    explicit DBPageControl(int count, int pageSize = kPageSize);

    static constexpr int kPageSize = 10;

    int count() const { return count_; }
    int pageCount() const { return pageCount_; }
    int currentPage() const { return currentPage_; } // -1 before the first load
    bool hasNext() const { return hasNext_; }
    int pageSize() const { return pageSize_; }

    // Makes page n current and returns its rows.
    DBRange loadPage(int n);
    // After a deletion: takes the new count, keeps the current page inside the pages that
    // are left, and returns the rows of every page up to the current one (to redraw
    // everything shown).
    DBRange recount(int newCount);

private:
    int count_;
    int pageSize_;
    int pageCount_;
    int currentPage_ = -1;
    bool hasNext_ = false;
};

} // namespace morvane
