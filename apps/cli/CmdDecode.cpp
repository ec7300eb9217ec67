#include "CliContext.h"
#include "FileDecode.h"

#include <iostream>

namespace morvane::cli {

namespace {
struct DecodeOptions {
    std::vector<std::string> files;
    int cameraMode = 0;
};
} // namespace

static Registrar decodeCommand(30, "decode", "Decode the QR code or EAN barcode in picture files (PNG or JPEG)", [](CLI::App* cmd, CliContext& ctx) {
    auto opts = std::make_shared<DecodeOptions>();
    cmd->add_option("files", opts->files, "Picture files")->required();
    cmd->add_option("--camera-mode", opts->cameraMode,
                    "Treat each picture as a camera frame and decode it in this scan mode: 1 H-code, 3 barcode, 4 QR")
        ->check(CLI::IsMember({1, 3, 4}));
    cmd->callback([&ctx, opts] {
        ctx.openEnvironment();
        nlohmann::json all = nlohmann::json::array();
        bool found = false;
        for (const auto& file : opts->files) {
            FileDecode d = decodeFile(file, opts->cameraMode);
            found = found || d.text.has_value();
            if (ctx.json) {
                all.push_back(d.toJson());
                continue;
            }
            if (!d.error.empty())
                std::cerr << "morvaneqr: " << d.file << ": " << d.error << "\n";
            else if (d.text)
                ctx.out(d.file + ": " + d.codeType + " " + *d.text);
            else
                ctx.out(d.file + ": no code found");
        }
        if (ctx.json)
            ctx.printJson(all);
        if (!found)
            ctx.exitCode = kFailed;
    });
});

} // namespace morvane::cli
