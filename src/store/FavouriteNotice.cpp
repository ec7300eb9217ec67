#include "store/FavouriteNotice.h"

#include "platform/Environment.h"

namespace morvane {

void showFavouriteNotice(bool added) {
    env().ui().notice("提示", added ? "收藏成功" : "不能重复收藏信息");
}

} // namespace morvane
