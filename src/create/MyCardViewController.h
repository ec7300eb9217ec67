#pragma once
#include "platform/NotificationCenter.h"
#include "platform/Ui.h"
#include "store/CardMessage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

class Sync;

// The personal card screen: shows the stored card with its code and offers edit and
// delete; with no card it opens the editor for a new one. Opened for a scanned card, it
// goes straight into the editor with that card.
class MyCardViewController : public Screen, public std::enable_shared_from_this<MyCardViewController> {
public:
    MyCardViewController() = default;
    ~MyCardViewController() override;
    MyCardViewController(const MyCardViewController&) = delete;
    MyCardViewController& operator=(const MyCardViewController&) = delete;
    std::string screenName() const override { return "MyCardViewController"; }

    std::optional<CardMessage> cardMessageRoot;
    std::vector<CardMessage> messageArray;
    bool isFromScan = false;

    // Opens the screen: pulls the card from the account first (either outcome loads the
    // stored cards), or for a scanned card opens the editor at once.
    void viewDidLoad();
    void loadDBData();
    void editClick();
    void delCell();
    void toSelecteModel();
    void clickBack();

    // What the screen shows of the card.
    std::string firstLabel() const;
    std::string secondLabel() const;
    std::string thirdLabel() const;
    // The code content of the shown card ("" without one).
    std::string qrContent() const;

    // The result page's "生成" on a scanned card: parses the text and presents the screen
    // for it. False when the rules hold no card reader.
    static bool openForScannedText(const std::string& text);

private:
    void listen();
    void startSync(bool pull, std::function<void()> done);
    std::shared_ptr<Sync> sync_;
    NotificationCenter::Token savedToken_ = 0, scanLeftToken_ = 0;
};

} // namespace morvane
