#include "ScanListCommand.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "scanresult/ScanType.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/DBPageControl.h"
#include "store/HistoryDB.h"
#include "store/UserCollection.h"
#include "store/UserHistroy.h"

namespace morvane::cli {

namespace {

struct ListOptions {
    std::string by = "time";
    std::string kind;
    std::string search;
    bool searchGiven = false;
    int page = 1;
    std::string id;
    bool all = false;
};

nlohmann::json recordJson(const ScanData& d) {
    return {{"id", d.m_id},
            {"scanCode", optionalText(d.scanCode)},
            {"scanType", optionalText(d.scanType)},
            {"scanType_ch", optionalText(d.scanType_ch)},
            {"summary", optionalText(d.summary)},
            {"scanTime", optionalText(d.scanTime)},
            {"scanDate", optionalText(d.scanDate)},
            {"codeType", optionalText(d.codeType)}};
}

std::string recordLine(const ScanData& d) {
    std::string time = d.scanTime.value_or("");
    if (time.size() > 11)
        time = time.substr(11);
    std::string line = "  #" + std::to_string(d.m_id) + "  " + time + "  " + d.scanType_ch.value_or("?") + "  " +
                       d.summary.value_or("");
    if (d.scanCode && d.scanCode != d.summary)
        line += "  [" + *d.scanCode + "]";
    return line;
}

// The kind menu of the list screen: the catalogue, without the shopping kind for favourites.
std::vector<ScanType> menu(ScanFamily family) {
    auto kinds = ScanType::allTypes();
    if (family == ScanFamily::Favourites)
        ScanType::removeShopType(kinds);
    return kinds;
}

// A kind given by its display name or its key; nothing when unknown.
std::optional<std::string> kindName(ScanFamily family, const std::string& given) {
    for (const auto& k : menu(family))
        if (k.type_ch == given || k.type_en == given)
            return k.type_ch;
    return std::nullopt;
}

std::string kindList(ScanFamily family) {
    std::string out;
    for (const auto& k : menu(family))
        out += (out.empty() ? "" : ", ") + k.type_en.value_or("") + " (" + k.type_ch.value_or("") + ")";
    return out;
}

bool openStores(CliContext& ctx) {
    ctx.enterClient();
    if (!DB::open()) {
        ctx.fail("the shared database cannot be opened in " + env().paths().documents.string());
        return false;
    }
    Users::shared(); // the account state chooses the store
    return true;
}

void runList(CliContext& ctx, ScanFamily family, const ListOptions& o) {
    if (!openStores(ctx))
        return;
    const bool history = family == ScanFamily::History;
    const char* noun = history ? "history" : "favourites";
    std::optional<std::string> kind;
    bool byKind = o.by == "kind" || !o.kind.empty();
    if (byKind) {
        kind = o.kind.empty() ? menu(family).front().type_ch : kindName(family, o.kind);
        if (!kind) {
            ctx.fail("unknown kind \"" + o.kind + "\"; kinds are: " + kindList(family));
            return;
        }
    }
    std::optional<std::string> key;
    if (o.searchGiven && !o.search.empty())
        key = o.search;
    const int count = history ? HistoryDB::getCountWithType(kind, key) : CollectionDB::getCountWithType(kind, key);
    DBPageControl paging(count);
    if (o.page > std::max(paging.pageCount(), 1)) {
        ctx.fail("page " + std::to_string(o.page) + " is out of range: there " +
                 (paging.pageCount() == 1 ? "is 1 page" : "are " + std::to_string(paging.pageCount()) + " pages"));
        return;
    }
    DBRange range = paging.loadPage(o.page - 1);
    std::vector<std::pair<std::string, std::vector<ScanData>>> groups;
    if (byKind) {
        auto rows = history ? HistoryDB::getDataArrayWithType(*kind, key, range)
                            : CollectionDB::getDataArrayWithType(*kind, key, range);
        if (!rows.empty())
            groups.emplace_back(*kind, std::move(rows));
    } else {
        for (auto& g :
             history ? HistoryDB::getDataArrayWithTime(key, range) : CollectionDB::getDataArrayWithTime(key, range))
            if (!g.empty())
                groups.emplace_back(g.front().scanDate.value_or(""), std::move(g));
    }
    if (ctx.json) {
        nlohmann::json out = {{"list", noun},
                              {"view", byKind ? "kind" : "time"},
                              {"kind", optionalText(kind)},
                              {"search", optionalText(key)},
                              {"count", count},
                              {"page", o.page},
                              {"pageCount", paging.pageCount()},
                              {"hasNext", paging.hasNext()},
                              {"groups", nlohmann::json::array()}};
        for (const auto& [title, rows] : groups) {
            nlohmann::json records = nlohmann::json::array();
            for (const auto& r : rows)
                records.push_back(recordJson(r));
            out["groups"].push_back({{byKind ? "kind" : "date", title}, {"records", records}});
        }
        ctx.printJson(out);
        return;
    }
    if (count == 0) {
        ctx.out(std::string("No ") + (history ? "history records" : "favourites") +
                (key ? " matching \"" + *key + "\"" : "") + (kind ? " of kind " + *kind : "") + ".");
        return;
    }
    ctx.out(std::string(history ? "我的历史" : "我的收藏") + " — " + (byKind ? "kind " + *kind : "by time") +
            (key ? ", search \"" + *key + "\"" : "") + " — page " + std::to_string(o.page) + " of " +
            std::to_string(paging.pageCount()) + " (" + std::to_string(count) + " records)");
    for (const auto& [title, rows] : groups) {
        ctx.out(title);
        for (const auto& r : rows)
            ctx.out(recordLine(r));
    }
    if (paging.hasNext())
        ctx.out("more: --page " + std::to_string(o.page + 1));
}

// Whether a live record with this id is in the store in use.
bool exists(ScanFamily family, int64_t id) {
    const bool perUser = DbManager::useClass() == DbManager::StoreClass::PerUser;
    if (family == ScanFamily::History) {
        if (perUser) {
            auto rows = UserHistroy::getHistoryByID(id);
            return !rows.empty() && rows.front().isdel != -1;
        }
        return !HistoryDB::getHistoryByID(id).empty();
    }
    if (perUser) {
        auto rows = UserCollection::getCollectionByID(id);
        return !rows.empty() && rows.front().isdel != -1;
    }
    return !CollectionDB::getCollectionByID(id).empty();
}

void runDelete(CliContext& ctx, ScanFamily family, const ListOptions& o) {
    const int given = int(!o.id.empty()) + int(o.all) + int(!o.kind.empty());
    if (given != 1) {
        ctx.fail("delete needs exactly one of: ID, --all, --kind NAME", kUsage);
        return;
    }
    if (!openStores(ctx))
        return;
    const bool history = family == ScanFamily::History;
    if (o.all) {
        history ? HistoryDB::delALL() : CollectionDB::delALL();
        ctx.out(history ? "Deleted the whole history." : "Deleted all favourites.");
        return;
    }
    if (!o.kind.empty()) {
        auto kind = kindName(family, o.kind);
        if (!kind) {
            ctx.fail("unknown kind \"" + o.kind + "\"; kinds are: " + kindList(family));
            return;
        }
        const int n = history ? HistoryDB::getCountWithType(kind, std::nullopt)
                              : CollectionDB::getCountWithType(kind, std::nullopt);
        history ? HistoryDB::delWithType(*kind) : CollectionDB::delWithType(*kind);
        ctx.out("Deleted " + std::to_string(n) + " record(s) of kind " + *kind + ".");
        return;
    }
    char* end = nullptr;
    const long long id = std::strtoll(o.id.c_str(), &end, 10);
    if (*end != '\0' || id <= 0) {
        ctx.fail("\"" + o.id + "\" is not a record id (a positive number)", kUsage);
        return;
    }
    if (!exists(family, id)) {
        ctx.fail(std::string("no ") + (history ? "history record" : "favourite") + " with id " + o.id);
        return;
    }
    ScanData d;
    d.m_id = id;
    history ? HistoryDB::delWithHistoryData(d) : CollectionDB::delWithCollectionData(d);
    ctx.out("Deleted #" + o.id + ".");
}

void addListOptions(CLI::App* cmd, const std::shared_ptr<ListOptions>& o) {
    cmd->add_option("--by", o->by, "time (date groups, default) or kind")->check(CLI::IsMember({"time", "kind"}));
    cmd->add_option("--kind", o->kind, "Kind to list, by name or key (implies --by kind)");
    cmd->add_option("--search", o->search, "Show records whose summary contains this text")
        ->each([o](const std::string&) { o->searchGiven = true; });
    cmd->add_option("--page", o->page, "Page of 10 records, from 1")->check(CLI::PositiveNumber);
}

} // namespace

void addScanListCommand(CLI::App* cmd, CliContext& ctx, ScanFamily family) {
    auto opts = std::make_shared<ListOptions>();
    cmd->require_subcommand(0, 1);
    addListOptions(cmd, opts);
    auto* list = cmd->add_subcommand("list", "List records (the default)");
    addListOptions(list, opts);
    list->callback([&ctx, family, opts] { runList(ctx, family, *opts); });

    auto* del = cmd->add_subcommand("delete", "Delete one record by id, all records, or one kind");
    del->add_option("id", opts->id, "Record id as listed");
    del->add_flag("--all", opts->all, "Delete every record");
    del->add_option("--kind", opts->kind, "Delete every record of this kind");
    del->callback([&ctx, family, opts] { runDelete(ctx, family, *opts); });

    cmd->callback([&ctx, family, opts, cmd] {
        if (cmd->get_subcommands().empty())
            runList(ctx, family, *opts);
    });
}

} // namespace morvane::cli
