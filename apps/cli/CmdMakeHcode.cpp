// morvaneqr make hcode TEXT [--size WxH] [--module N] -o FILE
#include "CliContext.h"
#include "Commands.h"

#include "platform/FileProblem.h"

#include "ScanComponent/hcode/GreyPng.h"
#include "ScanComponent/hcode/HcodeLayout.h"
#include "ScanComponent/hcode/HcodeText.h"
#include "ScanComponent/hcode/HcodeWriter.h"

#include <cstdio>

namespace morvane::cli {

namespace {

struct HcodeOptions {
    std::string text;
    std::string size;
    int module = 8;
    std::string output;
};

// Maps each text mode to the name shown in both the JSON and the text report; any mode not listed
// here is reported as "bytes".
const char* modeName(hcode::TextMode mode) {
    switch (mode) {
    case hcode::TextMode::Digits:
        return "digits";
    case hcode::TextMode::Set45:
        return "45-character set";
    case hcode::TextMode::Set64:
        return "64-character set";
    case hcode::TextMode::Ascii7:
        return "7-bit characters";
    default:
        return "bytes";
    }
}

void runMakeHcode(const HcodeOptions& o, CliContext& ctx) {
    hcode::HcodeWriter::Options options;
    if (!o.size.empty()) {
        int w = 0, h = 0;
        char end = 0;
        // The trailing %c makes a clean "WxH" return exactly 2: "21x21" gives 2, "21x21px" gives 3
        // and "21" gives 1, and both of those are rejected as a usage error, as is a zero or
        // negative side.
        if (std::sscanf(o.size.c_str(), "%dx%d%c", &w, &h, &end) != 2 || w <= 0 || h <= 0) {
            ctx.fail("--size takes the inner size as WxH, for example 21x21", kUsage);
            return;
        }
        // A size that parses but for which capacityFor yields nothing is unsupported by the
        // layout; this exits with kFailed rather than kUsage, since the syntax was right.
        if (!hcode::capacityFor(w, h)) {
            ctx.fail("the inner size must be odd on both sides, from 13 to 400", kFailed);
            return;
        }
        // Without --size the writer options keep their defaults, which the option help describes
        // as the smallest size that fits.
        options.innerWidth = w;
        options.innerHeight = h;
    }
    // The mode and bit vector found here feed only the report below; the matrix itself is built by
    // encode from the text.
    const auto [mode, bits] = hcode::encodeTextBest(o.text);
    // encode yields nothing when the text does not fit, and the message then depends on whether
    // the size was fixed by --size.
    auto matrix = hcode::HcodeWriter::encode(o.text, options);
    if (!matrix) {
        ctx.fail(o.size.empty() ? "the text does not fit the largest H-code"
                                : "the text does not fit an H-code of inner size " + o.size,
                 kFailed);
        return;
    }
    // The output path is checked before rendering, so an unwritable path is reported with its
    // reason; an empty reason means writing may go ahead.
    if (const std::string why = writeProblem(o.output); !why.empty()) {
        ctx.fail("cannot write " + o.output + ": " + why);
        return;
    }
    // render scales each module to o.module pixels, which the option check keeps between 1 and 64;
    // a false return from the PNG writer is reported only as a write error.
    if (!hcode::writeGreyPng(hcode::HcodeWriter::render(*matrix, o.module), o.output)) {
        ctx.fail("cannot write " + o.output + ": write error");
        return;
    }
    // The matrix is two modules wider and taller than the inner size, so a 23x23 matrix reports
    // inner 21x21. Dereferencing assumes capacityFor accepts the inner size of any matrix that
    // encode produced.
    const auto cap = *hcode::capacityFor(matrix->width - 2, matrix->height - 2);
    const std::string inner = std::to_string(matrix->width - 2) + "x" + std::to_string(matrix->height - 2);
    // In JSON mode a single object is printed and the text line is skipped; the mode appears both
    // as its integer enum value and as its name.
    if (ctx.json) {
        ctx.printJson({{"file", o.output},
                       {"innerSize", inner},
                       {"modules", {matrix->width, matrix->height}},
                       {"mode", static_cast<int>(mode)},
                       {"modeName", modeName(mode)},
                       {"symbolBits", cap.symbolBits},
                       {"blocks", cap.blocks},
                       {"dataBits", cap.dataBits()},
                       {"usedBits", bits.size()}});
        return;
    }
    ctx.out("picture: " + o.output + " (inner " + inner + " modules, " + modeName(mode) + ", " +
            std::to_string(cap.symbolBits) + "-bit codewords, " + std::to_string(bits.size()) + " of " +
            std::to_string(cap.dataBits()) + " data bits)");
}

} // namespace

void addMakeHcodeSubcommand(CLI::App* parent, CliContext& ctx) {
    auto o = std::make_shared<HcodeOptions>();
    auto* cmd = parent->add_subcommand("hcode", "An H-code picture (8-bit grey PNG)");
    cmd->add_option("text", o->text, "The text to carry")->required();
    cmd->add_option("--size", o->size, "Inner size WxH, odd sides from 13 to 400 (default: the smallest that fits)");
    cmd->add_option("--module", o->module, "Pixels per module (default 8)")->check(CLI::Range(1, 64));
    cmd->add_option("-o,--output", o->output, "The PNG file to write")->required();
    cmd->callback([&ctx, o] { runMakeHcode(*o, ctx); });
}

} // namespace morvane::cli
