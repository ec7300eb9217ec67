/*
 * Checks the fixed scan-type catalogue, and how KMSType reads a service code out of scanned text
 * and maps it to an English and Chinese kind.
 */
#include "scanresult/ScanType.h"
#include "scanresult/KMSType.h"

#include <gtest/gtest.h>

using namespace morvane;

// The catalogue has 22 entries with product first. Shop removal takes out exactly one entry, edits
// the passed list in place and keeps the order of the rest.
TEST(ScanType, CatalogueAndShopRemoval) {
    auto all = ScanType::allTypes();
    ASSERT_EQ(all.size(), 22u);
    EXPECT_EQ(*all[0].type_en, "product");
    EXPECT_EQ(*all[12].type_ch, "Dovi");
    EXPECT_EQ(*all[21].type_en, "map");
    auto fav = ScanType::allTypes();
    ScanType::removeShopType(fav);
    ASSERT_EQ(fav.size(), 21u);
    EXPECT_EQ(*fav[0].type_en, "product");
    EXPECT_EQ(*fav[1].type_en, "http");
    EXPECT_EQ(*fav[2].type_en, "kms");
    EXPECT_EQ(ScanType::allTypes().size(), 22u); // each call is a fresh list
}

// The code is the two characters after "ZQ_M_", found anywhere and in either case. They need not
// be digits, but only known codes map to a kind. "ZQ_M_11" has nothing after the code, so it
// yields no code at all.
TEST(KMSType, ServiceCodes) {
    struct Case {
        std::string in;
        std::optional<std::string> code, en, ch;
    } cases[] = {
        {"ZQ_M_11ABCDEF", "11", "http", "网址"},
        {"ZQ_M_10X", "10", "ticket", "凭证"},
        {"ZQ_M_60X", "60", "kms", "抽奖"},
        {"ZQ_M_65X", "65", "activity", "活动"},
        {"ZQ_M_12X", "12", "map", "地图"},
        {"zq_m_62xyz", "62", "http", "网址"},
        {"prefix ZQ_M_67abc suffix", "67", "ticket", "凭证"},
        {"ZQ_M_11", std::nullopt, std::nullopt, std::nullopt},
        {"ZQ_M_99X", "99", std::nullopt, std::nullopt},
        {"ZQ_M_1XY", "1X", std::nullopt, std::nullopt},
        {"ZQ_M_5X0", "5X", std::nullopt, std::nullopt},
        {"ZQ_M_01X", "01", std::nullopt, std::nullopt},
        {"nothing here", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        KMSType k(c.in);
        EXPECT_EQ(k.serviceCode, c.code) << c.in;
        EXPECT_EQ(k.type_en, c.en) << c.in;
        EXPECT_EQ(k.type_ch, c.ch) << c.in;
    }
}
