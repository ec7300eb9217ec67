// make text|url|card|email|tel|sms|event: the content forms without a window. Each kind
// validates exactly as its form does, prints the content, renders the code into the
// shared picture file, and optionally copies it (-o) and saves it into the album (--save).
#include "CliUi.h"
#include "Commands.h"
#include "MakeForms.h"

#include "create/MakeQRViewController.h"
#include "create/QRCodeCreat.h"
#include "create/QRViewController.h"
#include "platform/Environment.h"
#include "platform/FileProblem.h"
#include "platform/FileUtil.h"
#include "platform/PhotoLibrary.h"

#include <iostream>
#include <memory>

namespace morvane::cli {

namespace {

void addOutputOptions(CLI::App* cmd, MakeOptions& o) {
    cmd->add_option("-o,--output", o.output, "Also copy the picture to FILE (\"-\": standard output)");
    cmd->add_flag("--save", o.save, "Save the picture into the album \"Morvane二维码\"");
}

void runMake(const std::string& kind, const MakeOptions& o, CliContext& ctx) {
    ctx.openEnvironment();
    auto ui = CliUi::answering();
    env().facilities().ui = ui;
    auto form = MakeQRViewController::makeForm(makeKindRow(kind));
    if (!form)
        return;
    form->viewDidLoad();
    if (!fillForm(*form, kind, o, ctx, false))
        return;
    if (!form->validate()) {
        ctx.fail(ui->messages.empty() ? "the input was refused" : ui->messages.back());
        return;
    }
    // A copy goes only into a folder that exists: a mistyped path is refused, not created.
    if (!o.output.empty() && o.output != "-") {
        if (const std::string why = writeProblem(o.output); !why.empty()) {
            ctx.fail("cannot write " + o.output + ": " + why);
            return;
        }
    }
    const std::string content = form->contentString();
    const int modules = QRCodeCreat::renderShared(content);
    if (modules == 0) {
        ctx.fail("the code cannot be rendered (see the message above)");
        return;
    }
    const std::string file = QRCodeCreat::sharePath().string();
    // The picture's bytes are needed only to copy or save it.
    std::optional<std::string> png;
    if (!o.output.empty() || o.save) {
        png = readFile(file);
        if (!png) {
            ctx.fail("cannot read " + file);
            return;
        }
    }
    const bool toStdout = o.output == "-";
    if (!o.output.empty()) {
        if (toStdout) {
            std::cout.write(png->data(), std::streamsize(png->size()));
            std::cout.flush();
        } else if (!writeFileAtomic(o.output, *png)) {
            const std::string why = writeProblem(o.output);
            ctx.fail("cannot write " + o.output + ": " + (why.empty() ? "write error" : why));
            return;
        }
    }
    std::optional<QRViewController::Feedback> saved;
    if (o.save) {
        int result = -1;
        makePhotoLibrary()->saveImage(*png, QRViewController::kAlbum, [&](int error) { result = error; });
        env().loop().runUntilIdle();
        saved = QRViewController::saveFeedback(result);
        if (result != 0)
            ctx.fail(saved->text);
    }
    if (toStdout)
        return; // standard output holds the picture
    if (ctx.json) {
        nlohmann::json out{{"content", content}, {"kind", form->kindKey()}, {"file", file}, {"modules", modules}};
        if (!o.output.empty())
            out["output"] = o.output;
        if (saved)
            out["saved"] = ctx.exitCode == kOk;
        ctx.printJson(out);
        return;
    }
    // The content exactly as carried (a calendar event already ends with a line break).
    std::cout << content << (content.ends_with('\n') ? "" : "\n");
    ctx.out("picture: " + file + " (" + std::to_string(modules) + "x" + std::to_string(modules) + " modules)");
    if (!o.output.empty())
        ctx.out("copied to: " + o.output);
    if (saved && ctx.exitCode == kOk)
        ctx.out(saved->text);
}

} // namespace

void addMakeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* parent = app.add_subcommand("make", "Make QR codes");
    parent->require_subcommand(1);
    auto o = std::make_shared<MakeOptions>();
    for (const MakeKind& kind : makeKinds()) {
        auto* cmd = parent->add_subcommand(kind.name, kind.description);
        addOutputOptions(cmd, *o);
        addFormOptions(cmd, kind, *o);
        const std::string name = kind.name;
        cmd->callback([&ctx, o, name] { runMake(name, *o, ctx); });
    }
    addMakeHcodeSubcommand(parent, ctx);
}

} // namespace morvane::cli
