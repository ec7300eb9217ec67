/*
 * Runs the result page for a text with no window. openResultPage builds the page for manual entry
 * or for a camera scan, loads it and settles its events. For scans it then updates the stored
 * summary, as leaving the page would. It returns kind, page, summaries, history id or error, and
 * the events raised during the run, as JSON. runResultPage installs the events with dialog
 * answers, prints the outcome, then fails the command through reportHistoryWrite when history was
 * not written.
 */
#include "ResultPageRun.h"

#include "CliEvents.h"

#include "bridge/ScanResultViewController.h"

namespace morvane::cli {

nlohmann::json openResultPage(CliContext& ctx, const ResultPageInput& input, CliEvents& events) {
    ctx.enterClient();
    // Events already recorded are skipped: with 3 before and 5 after, `raised` holds entries 3 and
    // 4.
    const size_t before = events.events().size();
    auto page = input.typed ? ScanResultViewController::fromManualEntry(input.text)
                            : ScanResultViewController::fromCameraScan(input.text, input.codeType);
    // A manual entry's code type overrides the page's only when it is not the default "qrcode".
    if (input.typed && input.codeType != "qrcode")
        page->codeType = input.codeType;
    page->isFromScan = input.fromScan;
    page->viewDidLoad();
    // Lets the page's pending work finish before its result and summary are read.
    CliEvents::settle();

    const auto& result = page->result();
    const std::string summary = page->scanData.summary.value_or("");
    // Leaving a scanned page finalises what is stored for it.
    std::string stored = summary;
    // The summary may change here, and the human listing shows the stored one only when it
    // differs.
    if (input.fromScan) {
        page->updateHistorySummary();
        stored = page->scanData.summary.value_or("");
    }
    const auto& all = events.events();
    nlohmann::json raised = nlohmann::json::array();
    for (size_t i = before; i < all.size(); ++i)
        raised.push_back(all[i]);
    // Without a result, kind and kindName are empty and matched is false.
    return {{"kind", result && result->type_en ? *result->type_en : ""},
            {"kindName", result && result->type_ch ? *result->type_ch : ""},
            {"matched", result && !result->notFoundType},
            {"page", page->loadedUrl.empty() ? page->htmlPath : page->loadedUrl},
            {"summary", summary},
            {"storedSummary", stored},
            {"historyId", page->scanData.m_id},
            {"historyError",
             input.fromScan && !page->scanData.m_id ? nlohmann::json(page->historyWriteError) : nlohmann::json()},
            {"events", raised}};
}

void printResultPage(CliContext& ctx, const nlohmann::json& outcome) {
    const std::string kind = outcome["kind"];
    const std::string summary = outcome["summary"], stored = outcome["storedSummary"];
    ctx.out("kind: " +
            (kind.empty() ? std::string("(no rule matched)") : kind + " " + outcome["kindName"].get<std::string>()));
    ctx.out("page: " + outcome["page"].get<std::string>());
    ctx.out("summary: " + summary);
    if (stored != summary)
        ctx.out("stored summary: " + stored);
    if (outcome["historyError"].is_string())
        ctx.out("history: not recorded (" + outcome["historyError"].get<std::string>() + ")");
    else
        ctx.out("history: " + std::to_string(outcome["historyId"].get<int64_t>()));
}

void runResultPage(CliContext& ctx, const ResultPageInput& input, const std::vector<std::string>& answers) {
    ctx.enterClient();
    CliEvents events(ctx, answers);
    events.install();
    const nlohmann::json outcome = openResultPage(ctx, input, events);
    if (ctx.json)
        ctx.printJson(outcome);
    else
        printResultPage(ctx, outcome);
    // Checked after printing, so the outcome is shown even when the command then fails.
    reportHistoryWrite(ctx, outcome);
}

bool reportHistoryWrite(CliContext& ctx, const nlohmann::json& outcome) {
    if (!outcome["historyError"].is_string())
        return true;
    ctx.fail("the history record could not be written: " + outcome["historyError"].get<std::string>());
    return false;
}

void printScannedPage(CliContext& ctx, const nlohmann::json& outcome) {
    ctx.out("code: " + outcome["codeType"].get<std::string>() + " " + outcome["text"].get<std::string>());
    printResultPage(ctx, outcome);
}

} // namespace morvane::cli
