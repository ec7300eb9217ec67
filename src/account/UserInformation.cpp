/*
 * Moves the user profile between three forms: a JSON map from the service or a screen, a database
 * row, and the bound parameters of the insert and update statements on Userinfo. Each database
 * call works on a database it is given or else opens the per-user one, so the login can write a
 * profile before it switches to that user.
 */
#include "account/UserInformation.h"

#include "platform/JsonText.h"
#include "store/DB.h"

namespace morvane {

namespace {

// The value of `key`, else of the lower-case `alt` when `key` is absent.
std::string field(const nlohmann::json& map, const char* key, const char* alt = nullptr) {
    // A present key wins even when its value is empty; alt is tried only when key is missing.
    if (auto it = map.find(key); it != map.end())
        return jsonText(*it);
    if (alt)
        if (auto it = map.find(alt); it != map.end())
            return jsonText(*it);
    return "";
}

// Absent keys and values that are neither number nor string give 0. A string goes through atoi, so
// "12abc" gives 12 and "abc" gives 0.
int intField(const nlohmann::json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end())
        return 0;
    if (it->is_number())
        return it->get<int>();
    if (it->is_string())
        return std::atoi(it->get<std::string>().c_str());
    return 0;
}

// The order must match the column lists of insert and update, which both bind these 15 values by
// position; gender and marry are widened to int64_t.
SqlParams params(const UserInformation& i) {
    return {i.displaySignature, i.brithday,   i.email,           i.constellation, i.hobby,
            i.cardType,         i.cardNum,    int64_t(i.gender), i.nickName,      i.eduType,
            i.jobType,          i.incomeType, int64_t(i.marry),  i.local,         i.addr};
}

} // namespace

UserInformation UserInformation::fromMap(const nlohmann::json& map) {
    UserInformation i;
    // A value that is not an object gives the empty profile, with every field at its default.
    if (!map.is_object())
        return i;
    i.nickName = field(map, "nickname");
    i.gender = intField(map, "sex");
    i.displaySignature = field(map, "displaySignature", "displaysignature");
    i.brithday = field(map, "brithday");
    i.email = field(map, "email");
    i.constellation = field(map, "constellation");
    i.hobby = field(map, "hobby");
    i.cardType = field(map, "cardType", "cardtype");
    i.cardNum = field(map, "cardNum", "cardnum");
    i.eduType = field(map, "eduType", "edutype");
    i.jobType = field(map, "jobType", "jobtype");
    i.incomeType = field(map, "incomeType", "incometype");
    i.marry = intField(map, "marry");
    i.local = field(map, "local");
    i.addr = field(map, "addr");
    return i;
}

UserInformation UserInformation::fromRow(const Row& row) {
    UserInformation i;
    i.m_id = row.integer("id");
    i.nickName = row.textOrEmpty("nickname");
    i.displaySignature = row.textOrEmpty("displaySignature");
    i.brithday = row.textOrEmpty("brithday");
    i.email = row.textOrEmpty("email");
    i.constellation = row.textOrEmpty("constellation");
    i.hobby = row.textOrEmpty("hobby");
    i.cardType = row.textOrEmpty("cardType");
    i.cardNum = row.textOrEmpty("cardNum");
    i.gender = int(row.integer("gender"));
    i.eduType = row.textOrEmpty("eduType");
    i.jobType = row.textOrEmpty("jobType");
    i.incomeType = row.textOrEmpty("incomeType");
    i.marry = int(row.integer("marry"));
    i.local = row.textOrEmpty("local");
    i.addr = row.textOrEmpty("addr");
    i.regTime = row.textOrEmpty("regTime");
    return i;
}

namespace {
std::shared_ptr<Database> userDb(Database* given) {
    // A given database is wrapped with the aliasing constructor over an empty owner, so the
    // returned pointer never deletes it and the caller keeps ownership.
    return given ? std::shared_ptr<Database>(std::shared_ptr<Database>(), given) : UserDB::open();
}
} // namespace

bool UserInformation::insert(const UserInformation& info, Database* given) {
    auto db = userDb(given);
    return db && db->exec("insert into Userinfo (displaySignature,brithday,email,constellation,hobby,cardType,cardNum,"
                          "gender,nickname,eduType,jobType,incomeType,marry,local,addr) "
                          "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                          params(info));
}

bool UserInformation::update(const UserInformation& info, Database* given) {
    auto db = userDb(given);
    return db && db->exec("update Userinfo set displaySignature=?,brithday=?,email=?,constellation=?,hobby=?,"
                          "cardType=?,cardNum=?,gender=?,nickname=?,eduType=?,jobType=?,incomeType=?,marry=?,"
                          "local=?,addr=?",
                          params(info));
}

std::optional<UserInformation> UserInformation::getUserInfo(Database* given) {
    auto db = userDb(given);
    if (!db)
        return std::nullopt;
    // The row with the highest id is the profile; an empty table gives nothing.
    auto row = db->queryOne("select * from Userinfo order by id desc limit 1");
    if (!row)
        return std::nullopt;
    return fromRow(*row);
}

} // namespace morvane
