#pragma once
#include "store/Database.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// The profile of the logged-in user: the one row of the per-user table Userinfo.
class UserInformation {
public:
    int64_t m_id = 0;
    std::string nickName, displaySignature, brithday, email, constellation, hobby, cardType, cardNum, eduType, jobType,
        incomeType, local, addr, regTime;
    int gender = 0;
    int marry = 0;
    int isSync = 0;

    // A profile from a login reply's "userInfo" or the profile screen's map.
    static UserInformation fromMap(const nlohmann::json& map);
    static UserInformation fromRow(const Row& row);

    // Per-user database only: the open one, or `db` (the login writes the new user's
    // profile before it switches to that user).
    static bool insert(const UserInformation& info, Database* db = nullptr);
    // Rewrites every row (the table holds at most one).
    static bool update(const UserInformation& info, Database* db = nullptr);
    // The last row, or nothing when the table is empty.
    static std::optional<UserInformation> getUserInfo(Database* db = nullptr);
};

} // namespace morvane
