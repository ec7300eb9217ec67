/*
 * Implements the history and favourites commands, written once as templates over the store class
 * (HistoryDB or CollectionDB). The List<Store> traits supply the kind menu family, the wording and
 * the single-record delete. addScanListCommand registers list, delete and export on one command.
 * All list and delete options write into one shared ListOptions, and listing is the default when
 * no subcommand is given. Each run validates its options, opens the store, then queries it.
 */
#include "ScanListCommand.h"

#include "account/Users.h"
#include "platform/Environment.h"
#include "platform/FileProblem.h"
#include "platform/FileUtil.h"
#include "scanresult/ScanType.h"
#include "store/CollectionDB.h"
#include "store/DB.h"
#include "store/DBPageControl.h"
#include "store/HistoryDB.h"
#include "store/ScanExport.h"

#include <cstdio>

namespace morvane::cli {

namespace {

enum class ScanFamily { History, Favourites };

// Filled by parsing and shared by the parent command and its list and delete subcommands; page
// counts from 1.
struct ListOptions {
    std::string by = "time";
    std::string kind;
    std::string search;
    // Set by the --search option's callback; a given but empty search still filters nothing.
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

// Summaries and contents longer than this are cut in the human listing (JSON keeps them whole).
constexpr size_t kListedChars = 60;

std::string recordLine(const ScanData& d) {
    std::string time = d.scanTime.value_or("");
    // A time longer than 11 characters is shown from its twelfth character on; shorter ones are
    // kept whole.
    if (time.size() > 11)
        time = time.substr(11);
    std::string line = "  #" + std::to_string(d.m_id) + "  " + time + "  " + d.scanType_ch.value_or("?") + "  " +
                       cutForListing(d.summary.value_or(""), kListedChars);
    // The content is added in brackets only when it differs from the summary, which includes a
    // missing summary.
    if (d.scanCode && d.scanCode != d.summary)
        line += "  [" + cutForListing(*d.scanCode, kListedChars) + "]";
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
    // Accepts either the display name or the key, but returns the display name, which is what the
    // store queries below receive.
    for (const auto& k : menu(family))
        if (k.type_ch == given || k.type_en == given)
            return k.type_ch;
    return std::nullopt;
}

// Builds "key (name), …" for the unknown-kind error message.
std::string kindList(ScanFamily family) {
    std::string out;
    for (const auto& k : menu(family))
        out += (out.empty() ? "" : ", ") + k.type_en.value_or("") + " (" + k.type_ch.value_or("") + ")";
    return out;
}

// The words of one list, as its screen names it.
struct ListWords {
    const char* noun;    // "history", "favourites" (JSON)
    const char* records; // "history records", "favourites"
    const char* record;  // "history record", "favourite"
    const char* title;   // the screen's title
    const char* deletedAll;
};
constexpr ListWords kHistoryWords{"history", "history records", "history record", "我的历史",
                                  "Deleted the whole history."};
constexpr ListWords kFavouriteWords{"favourites", "favourites", "favourite", "我的收藏", "Deleted all favourites."};

// Per-store traits, so runList, runDelete and runExport share one body for both stores.
template <class Store> struct List;
template <> struct List<HistoryDB> {
    static constexpr ScanFamily family = ScanFamily::History;
    static constexpr const ListWords& words = kHistoryWords;
    static bool remove(const ScanData& d) { return HistoryDB::delWithHistoryData(d); }
};
template <> struct List<CollectionDB> {
    static constexpr ScanFamily family = ScanFamily::Favourites;
    static constexpr const ListWords& words = kFavouriteWords;
    static bool remove(const ScanData& d) { return CollectionDB::delWithCollectionData(d); }
};

// Checked before the store is opened, so a bad page fails as a usage error.
bool checkPage(CliContext& ctx, int page) {
    if (page >= 1)
        return true;
    ctx.fail("--page must be 1 or more", kUsage);
    return false;
}

// One titled group of records, as the list screen shows it: a date or a kind.
using Groups = std::vector<std::pair<std::string, std::vector<ScanData>>>;

template <class Store> void runList(CliContext& ctx, const ListOptions& o) {
    constexpr ScanFamily family = List<Store>::family;
    const ListWords& words = List<Store>::words;
    if (!checkPage(ctx, o.page) || !ctx.openStore())
        return;
    std::optional<std::string> kind;
    // Naming a kind implies the kind view even with the default --by time.
    const bool byKind = o.by == "kind" || !o.kind.empty();
    if (!o.kind.empty()) {
        kind = kindName(family, o.kind);
        if (!kind) {
            ctx.fail("unknown kind \"" + o.kind + "\"; kinds are: " + kindList(family));
            return;
        }
    }
    std::optional<std::string> key;
    // An empty --search is treated as no search.
    if (o.searchGiven && !o.search.empty())
        key = o.search;
    // The kind view without a kind lists every kind, each with its own pages.
    std::vector<std::string> kinds;
    if (kind)
        kinds.push_back(*kind);
    else if (byKind)
        for (const auto& k : menu(family))
            kinds.push_back(k.type_ch.value_or(""));

    // Counts one kind, or every record when no kind was named; this is the count shown in totals.
    const int count = Store::getCountWithType(kind, key);
    // In the kind view each kind pages separately, so pageCount becomes the largest per-kind page
    // count. With 3 pages and 1 page, pageCount is 3, and page 2 shows only the first kind.
    int pageCount = DBPageControl(count).pageCount(); // the kind view counts its kinds' pages
    bool hasNext = false;
    Groups groups;
    if (byKind) {
        pageCount = 0;
        for (const auto& k : kinds) {
            DBPageControl paging(Store::getCountWithType(k, key));
            pageCount = std::max(pageCount, paging.pageCount());
            // Kinds with fewer pages than requested simply drop out of this page.
            if (o.page > paging.pageCount())
                continue;
            const DBRange range = paging.loadPage(o.page - 1);
            // More follows if any listed kind has a later page.
            hasNext = hasNext || paging.hasNext();
            auto rows = Store::getDataArrayWithType(k, key, range);
            if (!rows.empty())
                groups.emplace_back(k, std::move(rows));
        }
    } else if (o.page <= pageCount) {
        DBPageControl paging(count);
        const DBRange range = paging.loadPage(o.page - 1);
        hasNext = paging.hasNext();
        // The time view gets records already grouped; each non-empty group is titled by its first
        // record's date.
        for (auto& g : Store::getDataArrayWithTime(key, range))
            if (!g.empty())
                groups.emplace_back(g.front().scanDate.value_or(""), std::move(g));
    }
    // max(…, 1) keeps page 1 valid on an empty list, which then reports no records.
    if (o.page > std::max(pageCount, 1)) {
        ctx.fail("page " + std::to_string(o.page) + " is out of range: there " +
                 (pageCount == 1 ? "is 1 page" : "are " + std::to_string(pageCount) + " pages"));
        return;
    }
    // JSON is printed even when nothing matched, with empty groups.
    if (ctx.json) {
        nlohmann::json out = {{"list", words.noun},
                              {"view", byKind ? "kind" : "time"},
                              {"kind", optionalText(kind)},
                              {"search", optionalText(key)},
                              {"count", count},
                              {"page", o.page},
                              {"pageCount", pageCount},
                              {"hasNext", hasNext},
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
        ctx.out(std::string("No ") + words.records + (key ? " matching \"" + *key + "\"" : "") +
                (kind ? " of kind " + *kind : "") + ".");
        return;
    }
    ctx.out(std::string(words.title) + " — " +
            (kind     ? "kind " + *kind
             : byKind ? "by kind"
                      : "by time") +
            (key ? ", search \"" + *key + "\"" : "") + " — page " + std::to_string(o.page) + " of " +
            std::to_string(pageCount) + " (" + std::to_string(count) + " records)");
    for (const auto& [title, rows] : groups) {
        ctx.out(title);
        for (const auto& r : rows)
            ctx.out(recordLine(r));
    }
    if (hasNext)
        ctx.out("more: --page " + std::to_string(o.page + 1));
}

// Deletes one record by id, one kind, or everything, each with its own message.
template <class Store> void runDelete(CliContext& ctx, const ListOptions& o) {
    constexpr ScanFamily family = List<Store>::family;
    const ListWords& words = List<Store>::words;
    // Counts the selectors given; none or two or more is a usage failure, checked before the store
    // opens.
    const int given = int(!o.id.empty()) + int(o.all) + int(!o.kind.empty());
    if (given != 1) {
        ctx.fail("delete needs exactly one of: ID, --all, --kind NAME", kUsage);
        return;
    }
    if (!ctx.openStore())
        return;
    if (o.all) {
        if (!Store::delALL()) {
            ctx.fail(std::string("the ") + words.records + " could not be deleted");
            return;
        }
        ctx.out(words.deletedAll);
        return;
    }
    if (!o.kind.empty()) {
        auto kind = kindName(family, o.kind);
        if (!kind) {
            ctx.fail("unknown kind \"" + o.kind + "\"; kinds are: " + kindList(family));
            return;
        }
        // Counted before deleting, since the message reports how many went.
        const int n = Store::getCountWithType(kind, std::nullopt);
        if (!Store::delWithType(*kind)) {
            ctx.fail("the records of kind " + *kind + " could not be deleted");
            return;
        }
        ctx.out("Deleted " + std::to_string(n) + " record(s) of kind " + *kind + ".");
        return;
    }
    char* end = nullptr;
    const long long id = std::strtoll(o.id.c_str(), &end, 10);
    // Trailing characters ("12a"), zero and negative ids are rejected; the id cannot be empty
    // here, since it was the one selector given.
    if (*end != '\0' || id <= 0) {
        ctx.fail("\"" + o.id + "\" is not a record id (a positive number)", kUsage);
        return;
    }
    // Checked first, so a missing record is told apart from a failed delete.
    if (!Store::isLive(id)) {
        ctx.fail(std::string("no ") + words.record + " with id " + o.id);
        return;
    }
    // Only the id is set; the store's delete receives just that.
    ScanData d;
    d.m_id = id;
    if (!List<Store>::remove(d)) {
        ctx.fail("#" + o.id + " could not be deleted");
        return;
    }
    ctx.out("Deleted #" + o.id + ".");
}

struct ExportOptions {
    std::string format = "csv";
    std::string output;
};

// Every record, newest first, as a spreadsheet or JSON, to standard output or a file.
template <class Store> void runExport(CliContext& ctx, const ExportOptions& o) {
    const ListWords& words = List<Store>::words;
    if (!ctx.openStore())
        return;
    // The full count is used as the range, so one query returns every record.
    const int count = Store::getCountWithType(std::nullopt, std::nullopt);
    std::vector<ScanData> records;
    for (auto& group : Store::getDataArrayWithTime(std::nullopt, DBRange{0, count}))
        records.insert(records.end(), group.begin(), group.end());
    const std::string text = o.format == "json" ? ScanExport::json(records).dump(2) + "\n" : ScanExport::csv(records);
    // Empty or "-" means standard output, with no confirmation line, so the output stays pure
    // data.
    if (o.output.empty() || o.output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return;
    }
    if (!writeFileAtomic(o.output, text)) {
        const std::string why = writeProblem(o.output);
        // Uses writeProblem's reason when it has one, else a generic one.
        ctx.fail("the " + std::string(words.records) + " could not be written to " + o.output + ": " +
                 (why.empty() ? "the write failed" : why));
        return;
    }
    if (ctx.json)
        ctx.printJson({{"list", words.noun}, {"format", o.format}, {"file", o.output}, {"count", records.size()}});
    else
        ctx.out("Exported " + std::to_string(records.size()) + " " + words.records + " to " + o.output + ".");
}

// Added to both the parent and "list", so `history --page 2` and `history list --page 2` fill the
// same options.
void addListOptions(CLI::App* cmd, const std::shared_ptr<ListOptions>& o) {
    cmd->add_option("--by", o->by, "time (date groups, default) or kind")->check(CLI::IsMember({"time", "kind"}));
    cmd->add_option("--kind", o->kind, "Kind to list, by name or key (implies --by kind)");
    cmd->add_option("--search", o->search, "Show records whose summary contains this text")
        ->each([o](const std::string&) { o->searchGiven = true; });
    cmd->add_option("--page", o->page, "Page of 10 records, from 1");
}

} // namespace

template <class Store> void addScanListCommand(CLI::App* cmd, CliContext& ctx) {
    auto opts = std::make_shared<ListOptions>();
    // At most one subcommand; none means list.
    cmd->require_subcommand(0, 1);
    addListOptions(cmd, opts);
    auto* list = cmd->add_subcommand("list", "List records (the default)");
    addListOptions(list, opts);
    list->callback([&ctx, opts] { runList<Store>(ctx, *opts); });

    auto* del = cmd->add_subcommand("delete", "Delete one record by id, all records, or one kind");
    // A positional, so `delete 12` names record 12.
    del->add_option("id", opts->id, "Record id as listed");
    del->add_flag("--all", opts->all, "Delete every record");
    del->add_option("--kind", opts->kind, "Delete every record of this kind");
    del->callback([&ctx, opts] { runDelete<Store>(ctx, *opts); });

    auto exportOpts = std::make_shared<ExportOptions>();
    auto* out = cmd->add_subcommand("export", "Write every record (newest first) as CSV for spreadsheets or as JSON");
    out->add_option("--format", exportOpts->format, "csv (default) or json")->check(CLI::IsMember({"csv", "json"}));
    out->add_option("-o,--output", exportOpts->output, "File to write (default: standard output)");
    out->callback([&ctx, exportOpts] { runExport<Store>(ctx, *exportOpts); });

    // Lists only when no subcommand ran, so list is not run twice.
    cmd->callback([&ctx, opts, cmd] {
        if (cmd->get_subcommands().empty())
            runList<Store>(ctx, *opts);
    });
}
// Both stores are instantiated here, since the template's body is only in this file.
template void addScanListCommand<HistoryDB>(CLI::App* cmd, CliContext& ctx);
template void addScanListCommand<CollectionDB>(CLI::App* cmd, CliContext& ctx);

} // namespace morvane::cli
