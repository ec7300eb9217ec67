#include "ResultPageRun.h"

#include "CliEvents.h"

#include "bridge/ScanResultViewController.h"

namespace morvane::cli {

void runResultPage(CliContext& ctx, const ResultPageInput& input, const std::vector<std::string>& answers) {
    ctx.enterClient();
    CliEvents events(ctx, answers);
    events.install();
    auto page = input.typed ? ScanResultViewController::fromManualEntry(input.text)
                            : ScanResultViewController::fromCameraScan(input.text, input.codeType);
    if (input.typed && input.codeType != "qrcode")
        page->codeType = input.codeType;
    page->isFromScan = input.fromScan;
    page->viewDidLoad();
    CliEvents::settle();

    const auto& result = page->result();
    const std::string kind = result && result->type_en ? *result->type_en : "";
    const std::string kindName = result && result->type_ch ? *result->type_ch : "";
    const std::string address = page->loadedUrl.empty() ? page->htmlPath : page->loadedUrl;
    const std::string summary = page->scanData.summary.value_or("");
    // Leaving a scanned page finalises what is stored for it.
    std::string stored = summary;
    if (input.fromScan) {
        page->updateHistorySummary();
        stored = page->scanData.summary.value_or("");
    }
    if (ctx.json) {
        nlohmann::json out = {{"kind", kind},
                              {"kindName", kindName},
                              {"matched", result && !result->notFoundType},
                              {"page", address},
                              {"summary", summary},
                              {"storedSummary", stored},
                              {"historyId", page->scanData.m_id},
                              {"events", events.events()}};
        ctx.printJson(out);
        return;
    }
    ctx.out("kind: " + (kind.empty() ? std::string("(no rule matched)") : kind + " " + kindName));
    ctx.out("page: " + address);
    ctx.out("summary: " + summary);
    if (stored != summary)
        ctx.out("stored summary: " + stored);
    ctx.out("history: " + std::to_string(page->scanData.m_id));
}

} // namespace morvane::cli
