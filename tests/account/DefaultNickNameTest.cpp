/*
 * Tests default-nickname generation from an injectable random draw, its storage in preferences
 * across a restart, and the Users guard that lets only one message exchange run at a time.
 */
#include "account/DefaultNickName.h"
#include "account/Users.h"
#include "platform/Regex.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using namespace morvane;

// Draws are taken in pairs and joined. 12345 and 67890 give "1234567890", and six digits from the
// third give "345678". A pair joining to fewer than ten digits is drawn again: 10000 and 9999 give
// nine digits, so 54321 and 12345 follow, giving "321123".
TEST(DefaultNickName, TakesSixDigitsFromTheThirdOfTwoFiveDigitNumbers) {
    struct Case {
        std::vector<int> draws;
        std::string name;
    };
    const std::vector<Case> cases = {
        {{12345, 67890}, "Morvane客345678"},
        // Fewer than ten digits: drawn again.
        {{7, 12345, 99999, 10000}, "Morvane客999100"},
        {{10000, 9999, 54321, 12345}, "Morvane客321123"},
    };
    for (const auto& c : cases) {
        size_t next = 0;
        EXPECT_EQ(defaultNickName([&] { return c.draws.at(next++); }), c.name);
        // Every listed draw was used and none beyond them.
        EXPECT_EQ(next, c.draws.size());
    }
    // Called with no argument, the default random source is used, and the result is the fixed
    // prefix plus six digits.
    EXPECT_TRUE(Regex::fullMatch("Morvane客[0-9]{6}", defaultNickName(), false));
}

class NickNameHome : public test::HomeTest {};

TEST_F(NickNameHome, StoredOnceAndKept) {
    EXPECT_FALSE(home.env().preferences().contains(Users::kDefaultNickName));
    // The first call stores the name; after a restart the stored name is returned, with no new
    // draw.
    const std::string first = userDefaultNickName();
    EXPECT_EQ(home.env().preferences().getString(Users::kDefaultNickName), first);
    home.restart();
    EXPECT_EQ(userDefaultNickName(), first);
}

TEST_F(NickNameHome, OneMessageExchangeAtATime) {
    std::vector<std::function<void()>> running;
    // The injected exchange keeps each completion callback without running it, so the test decides
    // when each exchange finishes.
    Users::setMessageExchange([&](std::function<void()> done) { running.push_back(std::move(done)); });
    Users& users = Users::shared();
    users.getUserNewMessage();
    users.getUserNewMessage();
    ASSERT_EQ(running.size(), 1u) << "a second trigger while one runs sends nothing";
    EXPECT_TRUE(users.isMessageDownLoading);
    running[0](); // completed or failed: the same handler
    EXPECT_FALSE(users.isMessageDownLoading);
    users.getUserNewMessage();
    EXPECT_EQ(running.size(), 2u);
}

// No exchange is installed in this test, so getUserNewMessage leaves the downloading flag false.
TEST_F(NickNameHome, NoExchangeWithoutTheSync) {
    Users& users = Users::shared();
    users.getUserNewMessage();
    EXPECT_FALSE(users.isMessageDownLoading);
}
