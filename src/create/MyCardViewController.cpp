/*
 * Runs the personal card screen. On load it registers two observers: a saved card reloads the
 * stored cards, and leaving the scan editor closes this screen. It then pulls the card from the
 * account and shows the first stored card, or opens the editor when none is stored. Deleting asks
 * for confirmation, removes the card from CardDB, pushes a sync and then pops. Every callback
 * holds only a weak pointer, so one that arrives after the screen is gone does nothing.
 */
#include "create/MyCardViewController.h"

#include "account/Sync.h"
#include "create/MakeCardViewController.h"
#include "platform/Environment.h"
#include "scanresult/NameCard.h"
#include "services/Statistics.h"
#include "store/CardDB.h"

namespace morvane {

namespace {
constexpr const char* kTitle = "温馨提示";
constexpr const char* kNoCard = "您还没有创建自己的二维码名片，赶快点击新建名片吧!";

// An absent field reads as "", so the labels can join fields without checking each one.
std::string field(const std::optional<std::string>& v) {
    return v.value_or("");
}
} // namespace

// Clearing both callbacks means a sync still running reports nowhere. The observers are removed
// only while an Environment is current, because env() needs one.
MyCardViewController::~MyCardViewController() {
    if (sync_) {
        sync_->callBack = nullptr;
        sync_->errBack = nullptr;
    }
    if (Environment::hasCurrent()) {
        env().notifications().removeObserver(savedToken_);
        env().notifications().removeObserver(scanLeftToken_);
    }
}

void MyCardViewController::listen() {
    // A nonzero saved token means the observers are already registered. clickBack zeroes both
    // tokens, so a later call registers again.
    if (savedToken_)
        return;
    // If the screen is not owned by a shared_ptr, the weak pointer never locks and both
    // notifications are ignored.
    std::weak_ptr<MyCardViewController> weak = weak_from_this();
    savedToken_ = env().notifications().addObserver(MakeCardViewController::kSavedNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->loadDBData();
    });
    scanLeftToken_ = env().notifications().addObserver(MakeCardViewController::kScanLeftNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->clickBack();
    });
}

void MyCardViewController::startSync(bool pull, std::function<void()> done) {
    // One synchronisation at a time: the one it replaces no longer reports here.
    if (sync_) {
        sync_->callBack = nullptr;
        sync_->errBack = nullptr;
    }
    // Success and error both run `done`, so the stored cards load whichever way the pull ends.
    sync_ = std::make_shared<Sync>();
    sync_->callBack = [done](const std::string&) { done(); };
    sync_->errBack = done;
    if (pull)
        sync_->pullNameCard();
    else
        sync_->syncNameCard();
}

void MyCardViewController::viewDidLoad() {
    listen();
    // With a scanned card there is no pull: the editor opens at once with that card. The observers
    // are registered first so that the editor's save and leave notifications still reach this
    // screen.
    if (isFromScan && cardMessageRoot)
        return editClick();
    std::weak_ptr<MyCardViewController> weak = weak_from_this();
    startSync(true, [weak] {
        if (auto self = weak.lock())
            self->loadDBData();
    });
}

void MyCardViewController::loadDBData() {
    messageArray = CardDB::getDataArray();
    // With no stored card, the shown card is cleared and the editor for a new card opens.
    if (messageArray.empty()) {
        cardMessageRoot.reset();
        return toSelecteModel();
    }
    cardMessageRoot = messageArray.front();
}

void MyCardViewController::toSelecteModel() {
    Statistics::shared().PostActionStat(36);
    env().ui().push(std::make_shared<MakeCardViewController>());
}

void MyCardViewController::editClick() {
    Statistics::shared().PostActionStat(35);
    env().ui().push(std::make_shared<MakeCardViewController>(cardMessageRoot, true, isFromScan));
}

void MyCardViewController::delCell() {
    std::weak_ptr<MyCardViewController> weak = weak_from_this();
    // Only button index 1 ("新建") opens the editor; any other answer just closes the alert.
    if (!cardMessageRoot) {
        env().ui().alert(kTitle, kNoCard, std::string("取消"), {"新建"}, [weak](int index) {
            if (auto self = weak.lock(); self && index == 1)
                self->toSelecteModel();
        });
        return;
    }
    env().ui().alert(kTitle, "您真的要删除此名片吗？", std::string("取消"), {"确定"}, [weak](int index) {
        auto self = weak.lock();
        // The card is checked again because it may have been cleared while the alert was open.
        if (!self || index != 1 || !self->cardMessageRoot)
            return;
        // If the local delete fails, the user is told and no sync starts.
        if (!CardDB::delWithCardMessage(*self->cardMessageRoot)) {
            env().ui().notice(kTitle, "名片删除失败");
            return;
        }
        // Whether the push succeeds or fails, the first cached card is dropped, the shown card is
        // cleared and the screen pops.
        self->startSync(false, [weak] {
            auto me = weak.lock();
            if (!me)
                return;
            if (!me->messageArray.empty())
                me->messageArray.erase(me->messageArray.begin());
            me->cardMessageRoot.reset();
            env().ui().pop();
        });
    });
}

// Zeroing the tokens lets listen() register again if the screen is reused. A scan-opened screen
// was presented, so it is dismissed rather than popped.
void MyCardViewController::clickBack() {
    env().notifications().removeObserver(savedToken_);
    env().notifications().removeObserver(scanLeftToken_);
    savedToken_ = scanLeftToken_ = 0;
    if (isFromScan)
        env().ui().dismiss();
    else
        env().ui().pop();
}

std::string MyCardViewController::firstLabel() const {
    if (!cardMessageRoot)
        return "";
    // Name and job are joined by three spaces, e.g. "Li" and "Engineer" give "Li   Engineer".
    return field(cardMessageRoot->nameCard) + "   " + field(cardMessageRoot->jobCard);
}

std::string MyCardViewController::secondLabel() const {
    if (!cardMessageRoot)
        return "";
    const std::string company = field(cardMessageRoot->companyCard);
    // Only the part after the first ':' is shown: "公司:ABC" gives "ABC", and a company with no
    // colon gives "".
    const size_t at = company.find(':');
    return at == std::string::npos ? "" : company.substr(at + 1);
}

std::string MyCardViewController::thirdLabel() const {
    if (!cardMessageRoot)
        return "";
    const CardMessage& c = *cardMessageRoot;
    // Each non-empty field adds a prefixed line; the non-empty check guarantees the optional holds
    // a value before it is dereferenced. QQ is shown whole, and only when it contains ':'.
    std::string s;
    if (!field(c.phoneNumCard).empty())
        s += "电话:" + *c.phoneNumCard;
    if (!field(c.emailCard).empty())
        s += "\n邮箱:" + *c.emailCard;
    if (field(c.qqCard).find(':') != std::string::npos)
        s += "\n" + *c.qqCard;
    if (!field(c.weiboCard).empty())
        s += "\n微博:" + *c.weiboCard;
    if (!field(c.URLCard).empty())
        s += "\n网址:" + *c.URLCard;
    if (!field(c.addressCard).empty())
        s += "\n地址:" + *c.addressCard;
    return s;
}

std::string MyCardViewController::qrContent() const {
    return cardMessageRoot ? MakeCardViewController::storedContent(*cardMessageRoot) : "";
}

// The screen is made with make_shared so its weak pointers work. viewDidLoad is called directly
// after presenting and, with isFromScan set, goes straight to the editor.
bool MyCardViewController::openForScannedText(const std::string& text) {
    auto card = NameCard::nameCard(text);
    if (!card)
        return false;
    auto screen = std::make_shared<MyCardViewController>();
    screen->isFromScan = true;
    screen->cardMessageRoot = *card;
    env().ui().present(screen);
    screen->viewDidLoad();
    return true;
}

} // namespace morvane
