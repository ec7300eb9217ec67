/*
 * Tests DBPageControl's paging arithmetic and the list screens built by MyHistoryViewController
 * and MyCollectionViewController: date sections across pages, the kind view, search, deleting one
 * record, delete-all after a confirmation, and reloading on a sync notification. addHistory writes
 * rows into the shared store with set times, so the order is known. FakeUi supplies scripted
 * answers to alerts and records toasts.
 */
#include "platform/Environment.h"
#include "store/CategaryViewController.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/DBPageControl.h"
#include "store/HistoryDB.h"
#include "support/FakeUi.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

TEST(DBPageControl, PagingAndTheRecountAfterADeletion) {
    // The page size is 10. Example: 25 rows with pages 0 to 2 shown, recounted to 24, still gives
    // 3 pages and stays on page 2 with no next page, re-reading {0, 30}. 11 rows recounted to 10
    // give one page and drop back to page 0. 1 row recounted to 0 leaves no page, current -1 and
    // range {0, 0}.
    struct Case {
        int count, shownPage, newCount;
        int pages, pagesAfter, pageAfter;
        bool nextAfter;
        DBRange refetch;
    } cases[] = {
        {25, 2, 24, 3, 3, 2, false, {0, 30}}, {20, 1, 19, 2, 2, 1, false, {0, 20}}, {25, 0, 24, 3, 3, 0, true, {0, 10}},
        {11, 1, 10, 2, 1, 0, false, {0, 10}}, {1, 0, 0, 1, 0, -1, false, {0, 0}},
    };
    for (const auto& c : cases) {
        DBPageControl p(c.count);
        EXPECT_EQ(p.pageCount(), c.pages);
        // Nothing is loaded before the first loadPage.
        EXPECT_EQ(p.currentPage(), -1);
        EXPECT_FALSE(p.hasNext());
        for (int n = 0; n <= c.shownPage; ++n) {
            EXPECT_EQ(p.loadPage(n), (DBRange{n * 10, 10}));
            EXPECT_EQ(p.hasNext(), n + 1 < c.pages);
        }
        // recount returns the range to read again: from offset 0 through the shown pages that
        // still exist.
        EXPECT_EQ(p.recount(c.newCount), c.refetch) << c.count;
        EXPECT_EQ(p.pageCount(), c.pagesAfter) << c.count;
        EXPECT_EQ(p.currentPage(), c.pageAfter) << c.count;
        EXPECT_EQ(p.hasNext(), c.nextAfter) << c.count;
    }
}

namespace {

// The favourites screen shows this menu without "购物", as the favourites test checks.
const std::vector<std::string> kMenu = {"商品", "网址", "购物", "抽奖", "文本"};

class ListScreen : public test::HomeTest {
protected:
    void SetUp() override {
        ui = std::make_shared<test::FakeUi>();
        home.env().facilities().ui = ui;
    }
    // `n` history rows of one kind, one per minute of the given day, oldest first.
    void addHistory(int n, const std::string& kind, const std::string& day, int firstMinute = 0) {
        for (int i = 0; i < n; ++i) {
            ScanData d;
            d.scanCode = kind + day + std::to_string(i);
            d.summary = d.scanCode;
            d.scanType_ch = kind;
            int64_t id = HistoryDB::insertWithHistoryData(d);
            char time[32];
            std::snprintf(time, sizeof time, "%s %02d:%02d:00", day.c_str(), (firstMinute + i) / 60,
                          (firstMinute + i) % 60);
            // The date is set from day directly, so each section title is exactly day.
            DB::open()->exec("UPDATE History SET scanTime = ?, scanDate = ? WHERE id = ?", {time, day, id});
        }
    }
    std::shared_ptr<test::FakeUi> ui;
};

} // namespace

// 12 rows: the first page of 10 holds the 8 rows of 01-02 and the 2 newest of 01-01.
TEST_F(ListScreen, PagesContinueADateSplitAcrossThem) {
    addHistory(4, "网址", "2024-01-01");
    addHistory(8, "网址", "2024-01-02");
    auto screen = MyHistoryViewController(kMenu);
    bool checked = false;
    screen->onCheckNetwork = [&] { checked = true; };
    screen->viewDidLoad();
    EXPECT_TRUE(checked);
    EXPECT_EQ(screen->title(), "我的历史");
    ASSERT_EQ(screen->sections().size(), 2u);
    EXPECT_EQ(screen->sections()[1].records.size(), 2u);
    EXPECT_TRUE(screen->loadNextPage());
    ASSERT_EQ(screen->sections().size(), 2u);
    EXPECT_EQ(screen->sections()[0].title, "2024-01-02");
    EXPECT_EQ(screen->sections()[1].title, "2024-01-01");
    // The next page's 2 rows join the existing 01-01 section instead of opening a third.
    EXPECT_EQ(screen->sections()[1].records.size(), 4u);
    EXPECT_FALSE(screen->loadNextPage());
}

TEST_F(ListScreen, KindViewSearchAndDeletingOne) {
    addHistory(25, "网址", "2024-02-01");
    addHistory(3, "文本", "2024-02-01", 100);
    auto screen = MyHistoryViewController(kMenu);
    screen->viewDidLoad();
    // Index 1 of kMenu is "网址".
    screen->selectKind(1);
    screen->setTableViewSelect(CategaryViewController::ByKind);
    EXPECT_EQ(screen->currentKind(), "网址");
    // 25 rows of that kind make 3 pages of 10.
    EXPECT_EQ(screen->paging().pageCount(), 3);
    screen->loadNextPage();
    screen->loadNextPage();
    EXPECT_EQ(screen->recordCount(), 25u);
    // Row 24 of the newest-first list is the oldest record.
    screen->deleteRecord(0, 24);
    EXPECT_EQ(screen->recordCount(), 24u);
    EXPECT_EQ(screen->paging().currentPage(), 2);
    EXPECT_FALSE(screen->paging().hasNext());

    // The oldest record (网址2024-02-010) was deleted; 网址2024-02-011 and 网址2024-02-0110..19 match.
    screen->searchTextChanged("2024-02-011");
    // "文本2024-02-011" also holds the key, but it is not counted, so the search stays inside the
    // current kind.
    EXPECT_EQ(screen->paging().count(), 11);
    screen->searchCancelled();
    EXPECT_EQ(screen->paging().count(), 24);
}

TEST_F(ListScreen, DeleteAllAsksAndEndsEditMode) {
    addHistory(3, "网址", "2024-03-01");
    addHistory(2, "文本", "2024-03-01", 10);
    auto screen = MyHistoryViewController(kMenu);
    screen->viewDidLoad();
    EXPECT_EQ(screen->backButtonTitle(), "返回");
    screen->setEditing(true);
    EXPECT_EQ(screen->editButtonTitle(), "完成");
    EXPECT_EQ(screen->backButtonTitle(), "全部删除");

    // Scripts the answer to the alert that comes next.
    ui->answer("取消");
    screen->backButtonTapped();
    // After cancelling, edit mode stays on and nothing is deleted.
    EXPECT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->recordCount(), 5u);
    auto alert = ui->lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "温馨提示");
    EXPECT_EQ(alert->message, "您确定全部删除吗?");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"取消", "确定"}));

    // In the kind view only that kind goes.
    screen->selectKind(4);
    screen->setTableViewSelect(CategaryViewController::ByKind);
    ui->answer("确定");
    screen->backButtonTapped();
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(screen->recordCount(), 0u);
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 3);

    // An empty list deletes nothing, but edit mode still ends.
    screen->setEditing(true);
    ui->answer("确定");
    screen->backButtonTapped();
    EXPECT_FALSE(screen->isEditing());
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 3);

    // In the time view every record goes.
    screen->setTableViewSelect(CategaryViewController::ByTime);
    screen->setEditing(true);
    ui->answer("确定");
    screen->backButtonTapped();
    EXPECT_EQ(HistoryDB::getCountWithType(std::nullopt, std::nullopt), 0);
}

TEST_F(ListScreen, FavouritesMenuSyncReloadAndOpeningARecord) {
    auto screen = MyCollectionViewController(kMenu);
    EXPECT_EQ(screen->title(), "我的收藏");
    // The favourites menu drops "购物".
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"商品", "网址", "抽奖", "文本"}));
    screen->viewDidLoad();
    EXPECT_EQ(screen->recordCount(), 0u);

    ScanData d;
    d.scanCode = "fav";
    d.scanType_ch = "文本";
    d.summary = "fav";
    CollectionDB::insertWithCollectionData(d);
    screen->setTableViewSelect(CategaryViewController::ByKind);
    // Handling is queued on the loop; running it until idle makes sure the check below sees any
    // reaction.
    home.env().notifications().post("kSYNCUserHisotryComplete"); // the history's, not ours
    home.env().loop().runUntilIdle();
    EXPECT_EQ(screen->tableViewSelect(), CategaryViewController::ByKind);
    home.env().notifications().post("kSYNCUserFavComplete");
    home.env().loop().runUntilIdle();
    // The favourites notification switches back to the time view and reloads, and the new
    // favourite appears.
    EXPECT_EQ(screen->tableViewSelect(), CategaryViewController::ByTime);
    ASSERT_EQ(screen->recordCount(), 1u);
    ASSERT_FALSE(ui->of("toast").empty());
    EXPECT_EQ(ui->of("toast").back().title, "同步完成,正在重新载入...");

    std::optional<ScanData> opened;
    screen->onOpenRecord = [&](const ScanData& r) { opened = r; };
    // Section 0, row 0 is passed to onOpenRecord.
    screen->selectRecord(0, 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->scanCode, "fav");
}
