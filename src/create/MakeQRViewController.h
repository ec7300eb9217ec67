#pragma once
#include "create/GenerateQRForm.h"
#include "create/MakeQRCellData.h"
#include "platform/NotificationCenter.h"

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// The list of the seven kinds of content a user can make a code of. In editing mode
// (dvobj set) it edits a service-held editable code: the chosen form starts from the
// code's dictionary and saves it back instead of rendering.
class MakeQRViewController : public Screen {
public:
    struct Kind {
        const char* title;
        const char* key; // the kind key travelling with the content
        int typeNumber;  // "type" of an editable code
        int statistics;  // action posted by the display screen
    };
    static const std::array<Kind, 7>& kinds();
    // A new form for row `row` (0..6), or null.
    static std::shared_ptr<GenerateQRForm> makeForm(int row);
    // The row of a kind key ("text", "http", ...), or -1.
    static int rowForKey(const std::string& key);

    std::vector<MakeQRCellData> cellDataArray;
    std::shared_ptr<nlohmann::json> dvobj; // editing mode only
    std::string uuid;
    bool isNavigation = false;
    bool success = false;
    GenerateQRForm::DoviSaver doviSaver; // handed to the forms in editing mode

    std::string screenName() const override { return "MakeQRViewController"; }
    bool isEditing() const { return dvobj != nullptr; }
    std::string title() const { return isEditing() ? "Dovi类型" : "生成二维码"; }

    MakeQRViewController() = default;
    MakeQRViewController(const MakeQRViewController&) = delete;
    MakeQRViewController& operator=(const MakeQRViewController&) = delete;
    ~MakeQRViewController() override;

    // Builds the rows; in editing mode it also starts listening for "doviEditSuccess",
    // which sets the success flag and runs the back action.
    void viewDidLoad();
    // The back button. After a saved edit it closes every editing screen: a modal list is
    // dismissed and the result page behind it told to close too ("结果页面也退出"); a
    // pushed list pops back to the root. Otherwise it dismisses the list or pops one level.
    void backAction();
    // Opens the form of row `row` (pushed); in editing mode a different kind first empties
    // the dictionary and sets its "type", and "uuid" is always set. Returns the form.
    std::shared_ptr<GenerateQRForm> didSelectRow(int row);

private:
    std::optional<NotificationCenter::Token> successObserver_;
};

} // namespace morvane
