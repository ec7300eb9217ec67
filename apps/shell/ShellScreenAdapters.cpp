/*
 * Builds, on first use, one static table from controller types to their screen adapters, and keeps
 * the order in which they were registered. of and find look up the exact type typeid reports, so a
 * subclass of a registered controller is not matched. A type with no entry falls back, in of, to a
 * shared adapter of kind "other". all gives the adapters in registration order.
 */
#include "shell/ShellScreenAdapters.h"

#include "ScanComponent/AVCamViewController.h"
#include "ScanComponent/DecodeImageViewController.h"
#include "ScanComponent/HelpViewController.h"
#include "ScanComponent/InputViewController.h"
#include "bridge/AudioView.h"
#include "bridge/CommonWebViewController.h"
#include "bridge/ScanResultViewController.h"
#include "create/MakeCardViewController.h"
#include "create/MyCardViewController.h"
#include "create/QRViewController.h"
#include "platform/linux/LinuxAddressBook.h"
#include "services/FeedbackEditViewController.h"
#include "services/FeedbackViewController.h"
#include "services/MyMessageViewController.h"
#include "share/QQWeiBoAuthPage.h"
#include "share/SendViewController.h"
#include "shell/ShellScreens.h"
#include "shop/ShopViewController.h"
#include "store/CategaryViewController.h"

#include <map>

namespace morvane {

namespace {

// A controller without a drawing of its own: its name over an empty screen.
class OtherScreen : public ShellScreenAdapter {
public:
    std::string kind() const override { return "other"; }
    // The description is empty, so the page draws only the fields the session adds, such as the
    // name.
    nlohmann::json describe(const std::shared_ptr<Screen>&, const ShellScreenContext&) const override {
        return nlohmann::json::object();
    }
};

struct Table {
    std::map<std::type_index, std::unique_ptr<ShellScreenAdapter>> byType;
    std::vector<const ShellScreenAdapter*> inOrder;
    // The pointer is read before the move, because adapter is empty afterwards. byType owns each
    // adapter, and inOrder points at the same objects in call order.
    template <class Controller> void add(std::unique_ptr<ShellScreenAdapter> adapter) {
        inOrder.push_back(adapter.get());
        byType.emplace(typeid(Controller), std::move(adapter));
    }
};

const Table& table() {
    // The C++ language initialises this static once, on the first call, even with concurrent
    // callers. The order of the add calls here is the order all() returns, starting with the
    // camera.
    static const Table t = [] {
        Table t;
        t.add<AVCamViewController>(shellscreens::camera());
        t.add<InputViewController>(shellscreens::manualEntry());
        t.add<DecodeImageViewController>(shellscreens::pictureDecode());
        t.add<HelpViewController>(shellscreens::help());
        t.add<ScanResultViewController>(shellscreens::resultPage());
        t.add<CommonWebViewController>(shellscreens::webPage());
        t.add<CategaryViewController>(shellscreens::records());
        t.add<QRViewController>(shellscreens::code());
        t.add<MyCardViewController>(shellscreens::card());
        t.add<MakeCardViewController>(shellscreens::cardEditor());
        t.add<MyMessageViewController>(shellscreens::messages());
        t.add<FeedbackViewController>(shellscreens::feedback());
        t.add<FeedbackEditViewController>(shellscreens::feedbackEdit());
        t.add<SendViewController>(shellscreens::send());
        t.add<QQWeiBoAuthPage>(shellscreens::auth());
        t.add<ShopViewController>(shellscreens::orders());
        t.add<AudioView>(shellscreens::audioPanel());
        t.add<NewPersonViewController>(shellscreens::contact());
        return t;
    }();
    return t;
}

} // namespace

// One static fallback serves every type that has no adapter.
const ShellScreenAdapter& ShellScreenAdapters::of(const Screen& screen) {
    static const OtherScreen other;
    const ShellScreenAdapter* adapter = find(typeid(screen));
    return adapter ? *adapter : other;
}

const ShellScreenAdapter* ShellScreenAdapters::find(std::type_index type) {
    auto it = table().byType.find(type);
    return it == table().byType.end() ? nullptr : it->second.get();
}

const std::vector<const ShellScreenAdapter*>& ShellScreenAdapters::all() {
    return table().inOrder;
}

} // namespace morvane
