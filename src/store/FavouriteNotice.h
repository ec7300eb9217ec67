#pragma once
#include <string>

namespace morvane {

// How a favourites insert ended.
enum class FavouriteOutcome { Added, Duplicate, Failed };

// The favourites insert tells the user its outcome itself ("收藏成功",
// "不能重复收藏信息", or "收藏失败" with the reason the row could not be written);
// callers only read the returned flag.
void showFavouriteNotice(FavouriteOutcome outcome, const std::string& reason = "");

} // namespace morvane
