/*
 * Shows one notice per favourites outcome, all titled 提示. Only a failure adds the caller's reason
 * after the fixed text.
 */
#include "store/FavouriteNotice.h"

#include "platform/Environment.h"

namespace morvane {

void showFavouriteNotice(FavouriteOutcome outcome, const std::string& reason) {
    switch (outcome) {
    case FavouriteOutcome::Added:
        env().ui().notice("提示", "收藏成功");
        break;
    case FavouriteOutcome::Duplicate:
        env().ui().notice("提示", "不能重复收藏信息");
        break;
    case FavouriteOutcome::Failed:
        env().ui().notice("提示", "收藏失败: " + reason);
        break;
    }
}

} // namespace morvane
