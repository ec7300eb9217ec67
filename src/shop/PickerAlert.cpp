/*
 * Fills and drives a picker dialog for three kinds of prompt: numbers from a JSON range, payment
 * choices from a JSON list, and an address picked as a province and then one of its cities from
 * the region tree. initWithPickerView resets every column and selection, builds the rows and
 * preselects the first row, so value() gives a result before the user turns anything. show() asks
 * the Ui for the first column and, for addresses, chains a second pick over the chosen province's
 * cities. Each answer goes through didSelectRow, which sets selectValue or selectNum for value()
 * to format.
 */
#include "shop/PickerAlert.h"

#include "platform/Environment.h"
#include "platform/JsonText.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

namespace morvane {

namespace {
// The provinces are read from the region tree once per client.
struct Provinces {
    std::once_flag once;
    std::vector<RegionMgr> list;
};
// The once_flag lives in a per-client service, so each client reads the top-level regions once and
// later calls share that list.
const std::vector<RegionMgr>& provinces() {
    auto& p = env().service<Provinces>();
    std::call_once(p.once, [&p] { p.list = RegionMgr::findChildByPID(RegionMgr::kTopLevelParent); });
    return p.list;
}

} // namespace

void PickerAlert::initWithPickerView(int picktype, const std::string& oldValue) {
    picktype_ = picktype;
    // Everything is cleared first, so a re-init for another kind keeps nothing from the last one,
    // and a value that fails to parse below leaves an empty picker whose value() is "".
    pickerContent.clear();
    paymentValues_.clear();
    provinceArray.clear();
    cityArray.clear();
    selectValue.reset();
    selectNum.clear();
    if (picktype == Address) {
        provinceArray = provinces();
        if (!provinceArray.empty())
            chooseProvince(0);
        return;
    }
    if (picktype == Payment) {
        // The brackets are added back here: '{"name":"A","value":"1"},{"name":"B","value":"2"}'
        // parses as a two-item array. Non-object items are skipped, which keeps pickerContent and
        // paymentValues_ index-aligned.
        auto list = nlohmann::json::parse("[" + oldValue + "]", nullptr, false);
        if (list.is_discarded() || !list.is_array())
            return;
        for (const auto& item : list) {
            if (!item.is_object())
                continue;
            pickerContent.push_back(jsonText(item.value("name", nlohmann::json())));
            paymentValues_.push_back(jsonText(item.value("value", nlohmann::json())));
        }
    } else {
        auto range = nlohmann::json::parse(oldValue, nullptr, false);
        if (range.is_discarded() || !range.is_object() || !range["min"].is_number_integer() ||
            !range["max"].is_number_integer())
            return;
        const long long min = range["min"].get<long long>();
        // Only max is capped. With min 3 and max 50 the rows are 3..10; with min 12 and max 20
        // there are no rows.
        const long long max = std::min<long long>(range["max"].get<long long>(), 10);
        for (long long n = min; n <= max; ++n)
            pickerContent.push_back(std::to_string(n));
    }
    if (!pickerContent.empty())
        didSelectRow(0, 0);
}

std::vector<std::string> PickerAlert::rowsInComponent(int component) const {
    if (picktype_ != Address)
        return pickerContent;
    std::vector<std::string> rows;
    // Any component other than 0 reads the city list.
    for (const auto& r : component == 0 ? provinceArray : cityArray)
        rows.push_back(r.region_name);
    return rows;
}

void PickerAlert::chooseProvince(size_t row) {
    // The caller must pass a row below provinceArray.size(); both callers check this.
    const RegionMgr& province = provinceArray[row];
    cityArray = RegionMgr::findChildByPID(province.region_id);
    if (cityArray.empty()) {
        // A province without cities (a municipality) stands for itself.
        RegionMgr only;
        only.region_id = province.region_id;
        only.region_name = "";
        only.parent_id = 0;
        only.parent_name = province.region_name;
        cityArray.push_back(only);
    }
    // Picking a province also selects its first city, so value() has a city even if the second
    // column is never turned.
    selectValue = cityArray.front();
}

void PickerAlert::didSelectRow(int row, int component) {
    // Negative or out-of-range rows are ignored and keep the current selection.
    if (row < 0)
        return;
    const size_t r = size_t(row);
    if (picktype_ == Address) {
        if (component == 0 && r < provinceArray.size())
            chooseProvince(r);
        else if (component == 1 && r < cityArray.size())
            selectValue = cityArray[r];
        return;
    }
    if (r >= pickerContent.size())
        return;
    // A payment row is returned as name and value joined by "_": the name "Card" with the value
    // "7" gives "Card_7".
    selectNum = picktype_ == Payment ? pickerContent[r] + "_" + paymentValues_[r] : pickerContent[r];
}

std::string PickerAlert::value() const {
    if (picktype_ == Address)
        return selectValue
                   ? selectValue->parent_name + selectValue->region_name + "_" + std::to_string(selectValue->region_id)
                   : "";
    return selectNum;
}

void PickerAlert::show(const std::string& title, std::function<void(bool)> done) {
    auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    // Both callbacks capture this. The first answer selects the province, which refills cityArray
    // before the second pick reads rowsInComponent(1). A cancel at the second step reports false
    // but keeps the province and first city already chosen.
    env().ui().pick(title, rowsInComponent(0), 0, [this, answer, title](std::optional<int> row) {
        if (!row)
            return answer(false);
        didSelectRow(*row, 0);
        if (numberOfComponents() == 1)
            return answer(true);
        env().ui().pick(title, rowsInComponent(1), 0, [this, answer](std::optional<int> city) {
            if (!city)
                return answer(false);
            didSelectRow(*city, 1);
            answer(true);
        });
    });
}

} // namespace morvane
