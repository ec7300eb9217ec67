// The history and favourites lists in the browser, opened from "My".
#include "app/MorvaneQRAppDelegate.h"
#include "bridge/ScanResultViewController.h"
#include "platform/Environment.h"
#include "platform/JsonText.h"
#include "scanresult/ScanType.h"
#include "shell/ShellIo.h"
#include "shell/ShellScreens.h"
#include "shell/WebUi.h"
#include "store/CategaryViewController.h"

namespace morvane::shellscreens {

namespace {

using shellio::intOf;
using shellio::refused;

// Gives one name per ScanType in allTypes order, empty where type_ch is absent.
std::vector<std::string> kindNames() {
    std::vector<std::string> names;
    for (const auto& kind : ScanType::allTypes())
        names.push_back(kind.type_ch.value_or(""));
    return names;
}

// Absent optionals become empty strings, so every record carries every key.
nlohmann::json record(const ScanData& d) {
    return {{"id", d.m_id},
            {"kind", d.scanType_ch.value_or("")},
            {"summary", d.summary.value_or("")},
            {"code", d.scanCode.value_or("")},
            {"date", d.scanDate.value_or("")},
            {"time", d.scanTime.value_or("")}};
}

// Opened by {"type": "my", "open": "history" | "favourites"}; its inputs are
// {"type": "list", "action": "kind" (index) | "view" (view) | "search" (text) | "more" |
//  "delete" | "open" (section, row) | "edit" | "back"}.
class Records : public ShellScreenAdapter {
public:
    std::string kind() const override { return "list"; }

    // Sections keep the list's own order; paging gives whether more records can be loaded and the
    // count so far.
    nlohmann::json describe(const std::shared_ptr<Screen>& screen, const ShellScreenContext&) const override {
        const auto list = as<CategaryViewController>(screen);
        nlohmann::json sections = nlohmann::json::array();
        for (const auto& section : list->sections()) {
            nlohmann::json records = nlohmann::json::array();
            for (const auto& r : section.records)
                records.push_back(record(r));
            sections.push_back({{"title", section.title}, {"records", records}});
        }
        return {{"title", list->title()},
                {"kinds", list->kinds()},
                {"currentKind", list->currentKind()},
                {"view", list->tableViewSelect()},
                {"search", list->searchText()},
                {"editing", list->isEditing()},
                {"hasNext", list->paging().hasNext()},
                {"count", list->paging().count()},
                {"sections", sections}};
    }

    std::optional<nlohmann::json> open(const nlohmann::json& in, ShellScreenContext& context) const override {
        if (jsonTextOf(in, "type") != "my")
            return std::nullopt;
        // Any open value other than "favourites" opens the history list.
        auto list = jsonTextOf(in, "open") == "favourites" ? MyCollectionViewController(kindNames())
                                                           : MyHistoryViewController(kindNames());
        // Choosing a record pushes its result screen through the environment's UI.
        list->onOpenRecord = [](const ScanData& record) {
            env().ui().push(ScanResultViewController::fromHistory(record)); // onto the list
        };
        list->onCheckNetwork = MorvaneQRAppDelegate::postNetworkStatus;
        // The list is loaded before it is presented.
        list->viewDidLoad();
        context.ui().present(list);
        return nlohmann::json{{"ok", true}};
    }

    std::optional<nlohmann::json> input(const std::shared_ptr<Screen>& screen, const nlohmann::json& in,
                                        ShellScreenContext&) const override {
        if (jsonTextOf(in, "type") != "list")
            return std::nullopt;
        const auto list = as<CategaryViewController>(screen);
        const std::string action = jsonTextOf(in, "action");
        // Both default to -1 when absent, so "delete" or "open" without them falls through to the
        // refused answer.
        const int section = intOf(in, "section"), row = intOf(in, "row");
        // A negative index is clamped to the first kind.
        if (action == "kind")
            list->selectKind(size_t(std::max(0, intOf(in, "index", 0))));
        else if (action == "view")
            list->setTableViewSelect(intOf(in, "view", 0));
        else if (action == "search")
            list->searchTextChanged(jsonTextOf(in, "text"));
        else if (action == "more")
            return nlohmann::json{{"ok", list->loadNextPage()}};
        else if (action == "delete" && section >= 0 && row >= 0)
            list->deleteRecord(size_t(section), size_t(row));
        else if (action == "open" && section >= 0 && row >= 0)
            list->selectRecord(size_t(section), size_t(row));
        else if (action == "edit")
            list->setEditing(!list->isEditing());
        else if (action == "back")
            list->backButtonTapped();
        else
            return refused("unknown list action");
        return nlohmann::json{{"ok", true}};
    }

    // Closing dismisses the presented list through the context's UI.
    void close(const std::shared_ptr<Screen>&, ShellScreenContext& context) const override { context.ui().dismiss(); }
};

} // namespace

std::unique_ptr<ShellScreenAdapter> records() {
    return std::make_unique<Records>();
}

} // namespace morvane::shellscreens
