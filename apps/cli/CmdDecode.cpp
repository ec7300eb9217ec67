/*
 * Adds the decode command, which takes picture paths from its arguments or from the lines of
 * standard input and hands each to one shared lambda. That lambda calls decodeFile, or
 * decodeAllInFile when --all is given, and passes the outcome to report or reportAll. Both of
 * those start with reportedFirst. With --json and file arguments, the outcomes are gathered into
 * one array that is printed after the last file. With --stdin, each outcome is printed as its own
 * JSON line as soon as it is known. The exit code becomes kFailed when no picture yielded a code.
 */
#include "CliContext.h"
#include "Commands.h"
#include "FileDecode.h"

#include <iostream>

namespace morvane::cli {

namespace {
struct DecodeOptions {
    std::vector<std::string> files;
    int cameraMode = 0;
    bool stdinLines = false;
    bool all = false;
};

// What every outcome does first: its JSON (printed now in batch use, else kept for the
// end), or its error on standard error. False when the human line is still to be written.
template <class Decoded> bool reportedFirst(CliContext& ctx, const Decoded& d, bool batch, nlohmann::json& all) {
    // In JSON mode the outcome is only its JSON, whether or not it failed. Nothing goes to
    // standard error and no human line follows.
    if (ctx.json) {
        if (batch)
            ctx.printJsonLine(d.toJson());
        else
            all.push_back(d.toJson());
        return true;
    }
    if (d.error.empty())
        return false;
    std::cerr << "morvaneqr: " << escapedForTerminal(d.file + ": " + d.error) << "\n";
    return true;
}

// One file's outcome: a JSON object, else a line, or the error on standard error.
void report(CliContext& ctx, const FileDecode& d, bool batch, nlohmann::json& all) {
    if (reportedFirst(ctx, d, batch, all))
        return;
    // An empty text with no error means the picture was read but held no code.
    if (d.text) {
        ctx.out(d.file + ": " + d.codeType + " " + *d.text);
    } else {
        ctx.out(d.file + ": no code found");
    }
}

// Every code of one file: one line per code (format, corners, text), or the error.
void reportAll(CliContext& ctx, const FileCodes& d, bool batch, nlohmann::json& all) {
    if (reportedFirst(ctx, d, batch, all))
        return;
    if (d.codes.empty()) {
        ctx.out(d.file + ": no code found");
    } else {
        for (const auto& c : d.codes) {
            std::string at;
            // Corner coordinates are truncated to whole pixels. For example, (12.7, 40.2) and
            // (88.0, 40.9) give "12,40 88,40".
            for (const auto& [x, y] : c.points)
                at += (at.empty() ? "" : " ") + std::to_string(int(x)) + "," + std::to_string(int(y));
            ctx.out(d.file + ": " + c.codeType + " " + c.format + " [" + at + "] " + c.text);
        }
    }
}
} // namespace

void addDecodeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* cmd = app.add_subcommand("decode", "Decode the QR code or barcode in picture files (PNG or JPEG)");
    // The options live behind a shared_ptr so that the callback, which runs after parsing, still
    // reaches the values CLI11 wrote into them.
    auto opts = std::make_shared<DecodeOptions>();
    cmd->add_option("files", opts->files, "Picture files");
    cmd->add_flag("--stdin", opts->stdinLines,
                  "Read one picture path per line from standard input (one answer per line)");
    // The default 0 is not in the accepted set, so it can only mean that no mode was given.
    cmd->add_option("--camera-mode", opts->cameraMode,
                    "Treat each picture as a camera frame and decode it in this scan mode: 1 H-code, 2 image "
                    "recognition (the partner server, then the service's content), 3 barcode, 4 QR")
        ->check(CLI::IsMember({1, 2, 3, 4}));
    cmd->add_flag("--all", opts->all, "List every code in each picture (format, corners, text)")
        ->excludes("--camera-mode");
    cmd->callback([&ctx, opts] {
        // Exactly one source is allowed. Both sources, or neither, make the two sides equal. For
        // example, no files and no --stdin gives false == false, which is refused as a usage
        // error.
        if (opts->stdinLines == !opts->files.empty()) {
            ctx.fail("give picture files or --stdin (one of them)", kUsage);
            return;
        }
        ctx.openEnvironment();
        nlohmann::json all = nlohmann::json::array();
        bool found = false;
        // found only ever turns true, so one decoded picture among many failures keeps the exit
        // code from becoming kFailed.
        auto one = [&](const std::string& file) {
            if (opts->all) {
                const FileCodes d = decodeAllInFile(file);
                found = found || !d.codes.empty();
                reportAll(ctx, d, opts->stdinLines, all);
                return;
            }
            const FileDecode d = decodeFile(file, opts->cameraMode);
            found = found || d.text.has_value();
            report(ctx, d, opts->stdinLines, all);
        };
        // Empty lines are skipped. With --stdin the batch flag is set, so each outcome is printed
        // at once and all stays empty.
        if (opts->stdinLines) {
            std::string line;
            while (std::getline(std::cin, line))
                if (!line.empty())
                    one(line);
        } else {
            for (const auto& file : opts->files)
                one(file);
            if (ctx.json)
                ctx.printJson(all);
        }
        // Errors written to standard error do not change the exit code here; only the lack of any
        // decoded code sets kFailed.
        if (!found)
            ctx.exitCode = kFailed;
    });
}

} // namespace morvane::cli
