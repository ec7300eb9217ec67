/*
 * Splits a row count into fixed-size pages and hands out the LIMIT window of each page, tracking
 * the current page and whether another follows.
 */
#include "store/DBPageControl.h"

#include <algorithm>

namespace morvane {

static int pagesFor(int count, int size) {
    // Ceiling division: 25 rows in pages of 10 give 3 pages, and zero rows give none.
    return count <= 0 ? 0 : (count + size - 1) / size;
}

DBPageControl::DBPageControl(int count, int pageSize)
    : count_(std::max(count, 0)), pageSize_(pageSize > 0 ? pageSize : kPageSize),
      pageCount_(pagesFor(count_, pageSize_)) {}

DBRange DBPageControl::loadPage(int n) {
    currentPage_ = n;
    hasNext_ = n + 1 < pageCount_;
    return {n * pageSize_, pageSize_};
}

DBRange DBPageControl::recount(int newCount) {
    count_ = std::max(newCount, 0);
    pageCount_ = pagesFor(count_, pageSize_);
    const int last = pageCount_ - 1;
    if (currentPage_ >= last) {
        currentPage_ = last;
        hasNext_ = false;
    } else {
        hasNext_ = true;
    }
    // E.g. pages 0 to 2 shown and 20 rows left gives pageCount 2, current page 1 and window {0,
    // 20}. An empty result gives page -1 and {0, 0}.
    return {0, pageSize_ * (currentPage_ + 1)};
}

} // namespace morvane
