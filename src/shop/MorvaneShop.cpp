/*
 * Forwards the shop's install resources to ShopResources. addMoreAndAction registers the shop's
 * two page commands and installs a factory that builds a ZQShopView on a scan result page.
 */
#include "shop/MorvaneShop.h"

#include "bridge/ScanResultViewController.h"
#include "shop/HandlePaycommit.h"
#include "shop/HandlePromptBox.h"
#include "shop/ZQShopView.h"
#include "update/ShopResources.h"

namespace morvane {

nlohmann::json MorvaneShop::loadResPlist() {
    return ShopResources::loadResPlist();
}

RegularContent MorvaneShop::createRegularContent() {
    return ShopResources::createRegularContent();
}

InsteadRegular MorvaneShop::createInsteadRegular() {
    return ShopResources::createInsteadRegular();
}

void MorvaneShop::addMoreAndAction() {
    HandlePaycommit::registerClass();
    HandlePromptBox::registerClass();
    ScanResultViewController::setShopViewFactory(
        [](ScanResultViewController& page) { return std::make_unique<ZQShopView>(&page); });
}

} // namespace morvane
