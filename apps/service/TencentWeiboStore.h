#pragma once
#include "store/Database.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace morvane::service {

// What the test authorisation server hands out and receives: authorisation codes (each
// used once), access and refresh tokens, and the pictures posted, in the service's
// SQLite file.
class TencentWeiboStore {
public:
    struct Token {
        std::string accessToken, refreshToken, openid;
        int expiresIn = 0;
    };
    struct Post {
        std::string openid, content, clientip, syncflag, jing, wei, picType;
        int64_t picBytes = 0;
    };
    static std::unique_ptr<TencentWeiboStore> open(const std::filesystem::path& file);

    // A new code for the redirect address and the open id it goes with.
    std::string issueCode(const std::string& redirectUri, const std::string& openid);
    // The code's token, once: nothing for an unknown or used code or another redirect address.
    std::optional<Token> redeemCode(const std::string& code, const std::string& redirectUri);
    // A new access token in place of the one the refresh token belongs to.
    std::optional<Token> refresh(const std::string& refreshToken);
    // The open id of a valid access token.
    std::optional<std::string> openidOf(const std::string& accessToken);
    // Makes every access token invalid (a test of the refresh).
    bool expireAll();
    bool addPost(const Post& post);
    std::vector<Post> posts();

private:
    std::optional<Token> newToken(const std::string& openid);
    std::shared_ptr<Database> db_;
};

} // namespace morvane::service
