#pragma once
#include "create/QRViewController.h"
#include "platform/JsonText.h"
#include "platform/Ui.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace morvane {

// What the seven content forms share. A form validates its fields and either opens the
// display screen with its content string (normal mode) or writes its fields into the
// editable code's dictionary and hands that to the editable-code saver (editing mode,
// when dvObj is set).
class GenerateQRForm : public Screen {
public:
    using DoviSaver = std::function<void(std::shared_ptr<nlohmann::json>)>;

    std::shared_ptr<nlohmann::json> dvObj; // the editable code's dictionary, editing mode only
    DoviSaver doviSaver;                   // replaces the editable-code saver (DoviView) of editing mode when set

    bool isEditing() const { return dvObj != nullptr; }
    std::string title() const { return isEditing() ? "Dovi编辑" : "生成分享"; }
    std::string actionTitle() const { return isEditing() ? "保存" : "生成"; }

    virtual std::string kindKey() const = 0;
    // Checks the fields in the form's order, showing the first failure; true when all pass.
    virtual bool validate() = 0;
    // The content string of the fields as they stand (call validate first).
    virtual std::string contentString() const = 0;
    // Editing mode: the form's keys written for every non-empty field / read back.
    virtual void storeInto(nlohmann::json& dictionary) const = 0;
    virtual void fillFrom(const nlohmann::json& dictionary) = 0;

    // Called when the form opens: fills the fields from the dictionary in editing mode.
    virtual void viewDidLoad();
    // The action button: validate, then open the display screen or save the dictionary.
    // Returns the display screen it opened, if any.
    std::shared_ptr<QRViewController> generateQRAction();
    void backAction();

protected:
    // A message in the "温馨提示" alert with the single button "确定".
    static void warn(const std::string& message);
    static void putIfNotEmpty(nlohmann::json& dictionary, const std::string& key, const std::string& value);
};

} // namespace morvane
