#pragma once
#include "CliContext.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace morvane::cli {

class CliEvents;

// How a text reaches the result page from the command line.
struct ResultPageInput {
    std::string text;
    std::string codeType = "qrcode";
    bool fromScan = false; // records history and the scan report, finalises on leaving
    bool typed = false;    // typed by hand (manual barcode entry)
};

// Runs the result page for a text without a window, with `events` installed, and returns
// what it showed: kind, kindName, matched, the final page address, the summary after
// loading, the stored summary after leaving, the history row id (with "historyError"
// when a scanned text's record could not be written) and the events raised.
nlohmann::json openResultPage(CliContext& ctx, const ResultPageInput& input, CliEvents& events);

// The human lines of an outcome: kind, page, summary (and the stored one when it
// differs), history row id.
void printResultPage(CliContext& ctx, const nlohmann::json& outcome);
// The code ("code: TYPE TEXT" from the outcome's "codeType" and "text"), then its page.
void printScannedPage(CliContext& ctx, const nlohmann::json& outcome);

// A scanned text whose history record could not be written fails the command with the
// reason (exit 1); false then.
bool reportHistoryWrite(CliContext& ctx, const nlohmann::json& outcome);

// Runs the result page and prints its outcome (JSON with --json). Dialogs the page shows
// are answered from `answers`, else cancelled.
void runResultPage(CliContext& ctx, const ResultPageInput& input, const std::vector<std::string>& answers = {});

} // namespace morvane::cli
