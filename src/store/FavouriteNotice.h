#pragma once

namespace morvane {

// The favourites insert tells the user its outcome itself ("收藏成功" or
// "不能重复收藏信息"); callers only read the returned flag.
void showFavouriteNotice(bool added);

} // namespace morvane
