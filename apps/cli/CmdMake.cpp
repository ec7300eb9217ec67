// make text|url|card|email|tel|sms|event: the content forms without a window. Each kind
// validates exactly as its form does, prints the content, renders the code into the
// shared picture file, and optionally copies it (-o) and saves it into the album (--save).
#include "CliContext.h"
#include "Commands.h"

#include "create/GenerateQRBookmarkURL.h"
#include "create/GenerateQRCard.h"
#include "create/GenerateQRMail.h"
#include "create/GenerateQRSchedule.h"
#include "create/GenerateQRShortMessage.h"
#include "create/GenerateQRTelephone.h"
#include "create/GenerateQRText.h"
#include "create/QRCodeCreat.h"
#include "create/QRViewController.h"
#include "platform/Environment.h"
#include "platform/FileProblem.h"
#include "platform/FileUtil.h"
#include "platform/PhotoLibrary.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string_view>

namespace morvane::cli {

namespace {

// The forms' dialogs without a window: every alert message is kept for the caller.
class MakeUi : public NullUi {
public:
    std::vector<std::string> messages;
    void alert(const std::string&, const std::string& message, const std::optional<std::string>&,
               const std::vector<std::string>&, std::function<void(int)> done) override {
        messages.push_back(message);
        if (done)
            done(0);
    }
};

struct MakeOptions {
    std::string output;
    bool save = false;
    // Form fields (each kind uses its own).
    std::string text, url, name, company, position, tel, email, weibo, address, noteKind, note, message;
    std::string title, startDate, startTime, endDate, endTime, place, description;
    bool allDay = false;
};

void addOutputOptions(CLI::App* cmd, MakeOptions& o) {
    cmd->add_option("-o,--output", o.output, "Also copy the picture to FILE (\"-\": standard output)");
    cmd->add_flag("--save", o.save, "Save the picture into the album \"Morvane二维码\"");
}

// The number written by the `width` characters at `at` in `s`; nothing unless they are
// all ASCII digits.
std::optional<int> digitsAt(std::string_view s, size_t at, size_t width) {
    if (at + width > s.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

// "yyyy-MM-dd", ASCII digits only, a real calendar day.
std::optional<std::chrono::year_month_day> parseDate(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto y = digitsAt(s, 0, 4), m = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    std::chrono::year_month_day date{std::chrono::year(*y), std::chrono::month(unsigned(*m)),
                                     std::chrono::day(unsigned(*d))};
    return date.ok() ? std::optional(date) : std::nullopt;
}

// "H:mm" or "HH:mm", ASCII digits only, within the day.
std::optional<std::pair<int, int>> parseTime(std::string_view s) {
    const size_t colon = s.find(':');
    if (colon != 1 && colon != 2)
        return std::nullopt;
    auto h = digitsAt(s, 0, colon), min = digitsAt(s, colon + 1, 2);
    if (!h || !min || s.size() != colon + 3 || *h > 23 || *min > 59)
        return std::nullopt;
    return std::pair(*h, *min);
}

// Builds the form of `kind` from the options; null after a usage failure.
std::shared_ptr<GenerateQRForm> buildForm(const std::string& kind, const MakeOptions& o, CliContext& ctx) {
    if (kind == "text") {
        auto f = std::make_shared<GenerateQRText>();
        f->text = o.text;
        return f;
    }
    if (kind == "url") {
        auto f = std::make_shared<GenerateQRBookmarkURL>();
        f->url = o.url;
        return f;
    }
    if (kind == "email") {
        auto f = std::make_shared<GenerateQRMail>();
        f->mail.text = o.email;
        return f;
    }
    if (kind == "tel") {
        auto f = std::make_shared<GenerateQRTelephone>();
        f->tel.text = o.tel;
        return f;
    }
    if (kind == "sms") {
        auto f = std::make_shared<GenerateQRShortMessage>();
        f->number.text = o.tel;
        f->message = o.message;
        return f;
    }
    if (kind == "card") {
        auto f = std::make_shared<GenerateQRCard>();
        f->name.text = o.name;
        f->company.text = o.company;
        f->position.text = o.position;
        f->tel.text = o.tel;
        f->email.text = o.email;
        f->weibo.text = o.weibo;
        f->url.text = o.url;
        f->address.text = o.address;
        f->note.text = o.note;
        if (!o.noteKind.empty())
            f->noteKindChosen(o.noteKind == "QQ" ? 1 : o.noteKind == "MSN" ? 2 : 3);
        return f;
    }
    // event
    auto f = std::make_shared<GenerateQRSchedule>();
    f->viewDidLoad();
    const bool timesGiven = !o.startTime.empty() || !o.endTime.empty();
    if (o.allDay && timesGiven) {
        ctx.fail("--all-day takes no --start-time or --end-time", kUsage);
        return nullptr;
    }
    f->setAllDay(!timesGiven);
    f->titleField.text = o.title;
    f->place.text = o.place;
    f->description.text = o.description;
    using F = GenerateQRSchedule::Field;
    for (auto [value, field, option] :
         {std::tuple{o.startDate, F::StartDate, "--start-date"}, std::tuple{o.endDate, F::EndDate, "--end-date"}}) {
        if (value.empty())
            continue;
        auto date = parseDate(value);
        if (!date) {
            ctx.fail(std::string(option) + " takes a date as yyyy-MM-dd, not \"" + value + "\"", kUsage);
            return nullptr;
        }
        f->pickDate(field, *date);
    }
    for (auto [value, field, option] :
         {std::tuple{o.startTime, F::StartTime, "--start-time"}, std::tuple{o.endTime, F::EndTime, "--end-time"}}) {
        if (value.empty())
            continue;
        auto time = parseTime(value);
        if (!time) {
            ctx.fail(std::string(option) + " takes a time as HH:mm, not \"" + value + "\"", kUsage);
            return nullptr;
        }
        f->pickTime(field, std::chrono::hours(time->first), std::chrono::minutes(time->second));
    }
    return f;
}

void runMake(const std::string& kind, const MakeOptions& o, CliContext& ctx) {
    ctx.openEnvironment();
    auto ui = std::make_shared<MakeUi>();
    env().setUi(ui);
    auto form = buildForm(kind, o, ctx);
    if (!form)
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

// Each kind with its form fields as options: the names CLI11 takes ("text,--text" also
// reads the text as a positional), the field they fill and the help line.
struct Field {
    const char* names;
    std::string MakeOptions::*field;
    const char* description;
};
struct Kind {
    const char* name;
    const char* description;
    std::vector<Field> fields;
};

const std::vector<Kind>& kinds() {
    using O = MakeOptions;
    static const std::vector<Kind> list{
        {"text", "A text of at most 200 characters",
         {{"text,--text", &O::text, "The text, exactly as it is to be carried"}}},
        {"url", "A web address (\"http://\" is added when it has no scheme)",
         {{"url,--url", &O::url, "The web address"}}},
        {"card", "A business card (MECARD)",
         {{"--name", &O::name, "Name (required, 20 characters)"},
          {"--tel", &O::tel, "Telephone (required, digits, 18 characters)"},
          {"--company", &O::company, "Organisation (40 characters)"},
          {"--position", &O::position, "Job title (20 characters)"},
          {"--email", &O::email, "E-mail address (40 characters)"},
          {"--weibo", &O::weibo, "Microblog address (50 characters)"},
          {"--url", &O::url, "Web address (50 characters)"},
          {"--address", &O::address, "Address (60 characters)"},
          {"--note-kind", &O::noteKind, "Kind of the note: QQ (digits), MSN (e-mail) or 微信 (default QQ)"},
          {"--note", &O::note, "The note (40 characters)"}}},
        {"email", "An e-mail address (mailto:)", {{"email,--email", &O::email, "The address (40 characters)"}}},
        {"tel", "A telephone number (TEL:)", {{"tel,--tel", &O::tel, "The number (digits, 18 characters)"}}},
        {"sms", "A short message (smsto:)",
         {{"--tel", &O::tel, "The number (digits, 18 characters)"}, {"--message", &O::message, "The message"}}},
        {"event", "A calendar event (VEVENT)",
         {{"--title", &O::title, "Title"},
          {"--start-date", &O::startDate, "Start date, yyyy-MM-dd"},
          {"--start-time", &O::startTime, "Start time, HH:mm (not with --all-day)"},
          {"--end-date", &O::endDate, "End date, yyyy-MM-dd"},
          {"--end-time", &O::endTime, "End time, HH:mm (not with --all-day)"},
          {"--place", &O::place, "Place"},
          {"--description", &O::description, "Description"}}},
    };
    return list;
}

} // namespace

void addMakeCommand(CLI::App& app, CliContext& ctx) {
    CLI::App* parent = app.add_subcommand("make", "Make QR codes");
    parent->require_subcommand(1);
    auto o = std::make_shared<MakeOptions>();
    for (const Kind& kind : kinds()) {
        auto* cmd = parent->add_subcommand(kind.name, kind.description);
        addOutputOptions(cmd, *o);
        for (const Field& f : kind.fields)
            cmd->add_option(f.names, (*o).*f.field, f.description);
        const std::string name = kind.name;
        if (name == "card")
            cmd->get_option("--note-kind")->check(CLI::IsMember({"QQ", "MSN", "微信"}));
        if (name == "event")
            cmd->add_flag("--all-day", o->allDay, "An all-day event (the default when no time is given)");
        cmd->callback([&ctx, o, name] { runMake(name, *o, ctx); });
    }
    addMakeHcodeSubcommand(parent, ctx);
}

} // namespace morvane::cli
