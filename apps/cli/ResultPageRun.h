#pragma once
#include "CliContext.h"

#include <string>

namespace morvane::cli {

// How a text reaches the result page from the command line.
struct ResultPageInput {
    std::string text;
    std::string codeType = "qrcode";
    bool fromScan = false; // records history and the scan report, finalises on leaving
    bool typed = false;    // typed by hand (manual barcode entry)
};

// Runs the result page for a text without a window and prints the kind, the final page
// address, the summary after loading and the history row id (JSON with --json).
// Dialogs the page shows are answered from `answers`, else cancelled.
void runResultPage(CliContext& ctx, const ResultPageInput& input, const std::vector<std::string>& answers = {});

} // namespace morvane::cli
