// morvaneqr manpage: the manual page of every command and option, written from the
// command list itself (the package installs its output as morvaneqr(1)). Not listed in
// the help.
#include "CmdCompletion.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace morvane::cli {

namespace {

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

std::string optionNames(const CLI::Option& opt) {
    std::string names;
    for (const auto& s : opt.get_snames())
        names += (names.empty() ? "" : ", ") + ("\\fB\\-" + s + "\\fR");
    for (const auto& l : opt.get_lnames())
        names += (names.empty() ? "" : ", ") + ("\\fB" + roff("--" + l) + "\\fR");
    if (opt.get_expected_min() > 0)
        names += " \\fI" + roff(opt.get_type_name().empty() ? "VALUE" : opt.get_type_name()) + "\\fR";
    return names;
}

void options(const CLI::App& app, std::ostringstream& s) {
    for (const CLI::Option* opt : app.get_options()) {
        const bool help = opt->get_name() == "--help" || opt->get_name() == "--help-all" ||
                          opt->get_lnames() == std::vector<std::string>{"help"};
        if (help && app.get_parent())
            continue; // every command has them: said once, at the top
        s << ".TP\n"
          << (opt->nonpositional() ? optionNames(*opt) : "\\fI" + roff(opt->get_name()) + "\\fR") << "\n"
          << roff(opt->get_description()) << "\n";
    }
}

void commands(const CLI::App& app, const std::string& path, std::ostringstream& s) {
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); })) {
        const std::string name = path.empty() ? sub->get_name() : path + " " + sub->get_name();
        s << ".SS \"" << roff(name) << "\"\n" << roff(sub->get_description()) << "\n";
        options(*sub, s);
        commands(*sub, name, s);
    }
}

// The sections of an include file: "[NAME]" lines open a section, the rest is roff.
std::string included(const std::string& file) {
    std::ifstream in(file);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']')
            out += ".SH " + line.substr(1, line.size() - 2) + "\n";
        else
            out += line + "\n";
    }
    return out;
}

std::string page(const CLI::App& app, const std::string& version, const std::string& include) {
    std::ostringstream s;
    s << ".TH MORVANEQR 1 \"\" \"morvaneqr " << version << "\" \"User Commands\"\n"
      << ".SH NAME\nmorvaneqr \\- scan, recognise and make QR codes and barcodes\n"
      << ".SH SYNOPSIS\n\\fBmorvaneqr\\fR [\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n"
      << ".SH DESCRIPTION\n"
      << roff(app.get_description()) << "\n"
      << ".PP\nThe options below come before the command (they are also taken after it).\n"
      << ".SH OPTIONS\n";
    options(app, s);
    s << ".SH COMMANDS\n";
    commands(app, "", s);
    if (!include.empty())
        s << included(include);
    return s.str();
}

} // namespace

void addManPageCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("manpage", "Print the manual page of every command and option");
    cmd->group(""); // not listed in the help
    auto version = std::make_shared<std::string>();
    auto include = std::make_shared<std::string>();
    cmd->add_option("--version-text", *version, "The version the page names");
    cmd->add_option("--include", *include, "A file of further sections: [NAME] lines, then roff");
    const CLI::App* root = &app;
    cmd->callback([root, version, include] { std::cout << page(*root, *version, *include); });
}

} // namespace morvane::cli
