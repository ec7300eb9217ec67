#pragma once
#include "store/RegionMgr.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

// A dialog with a picker, for the shop's value prompts: a number from a range, an
// address (province, then city, from the region tree) or a payment choice.
class PickerAlert {
public:
    enum PickType { Number = 1, Address = 2, Payment = 3 };

    std::vector<std::string> pickerContent; // rows of a one-column picker
    std::vector<RegionMgr> provinceArray, cityArray;
    std::optional<RegionMgr> selectValue; // the chosen city (address)
    std::string selectNum;                // the chosen row (number, payment)

    // Prepares the columns for `picktype` from the page's old value: for numbers a JSON
    // object {"min","max"} (rows min..max, max no more than 10); for payments the text of
    // a JSON list of {"name","value"} without its brackets; addresses ignore it. A value
    // that does not parse leaves the picker empty.
    void initWithPickerView(int picktype, const std::string& oldValue);

    int picktype() const { return picktype_; }
    int numberOfComponents() const { return picktype_ == Address ? 2 : 1; }
    std::vector<std::string> rowsInComponent(int component) const;
    // The user turned column `component` to `row`.
    void didSelectRow(int row, int component);
    // What "确定" hands to the page: "<parent name><name>_<id>" for an address, else the
    // chosen row's text ("" when nothing is chosen).
    std::string value() const;

    // Shows the picker on the current Ui with `title` (an address asks for the province
    // and then its city); `done` gets true on "确定", false on "取消". The alert must
    // outlive the dialog (the prompt handler, which owns it, lives for the whole client).
    void show(const std::string& title, std::function<void(bool)> done);

private:
    void chooseProvince(size_t row);
    int picktype_ = Number;
    std::vector<std::string> paymentValues_;
};

} // namespace morvane
