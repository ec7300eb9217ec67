// morvaneqr completion: the bash completion of every command and option, written from the
// command list itself so that it cannot drift from the program (the package installs its
// output; `eval "$(morvaneqr completion)"` uses it at once). Not listed in the help.
#include "CmdCompletion.h"
#include "CliContext.h"

#include <iostream>
#include <sstream>

namespace morvane::cli {

namespace {

struct Node {
    std::string path;               // the command words, e.g. "history list"
    std::vector<std::string> subs;  // its commands
    std::vector<std::string> opts;  // its options (long and short names)
    std::vector<std::string> takes; // those that take a value
};

void collect(const CLI::App& app, const std::string& path, std::vector<Node>& nodes) {
    Node node{path, {}, {}, {}};
    const auto subs = app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); });
    for (const CLI::App* sub : subs)
        node.subs.push_back(sub->get_name());
    for (const CLI::Option* opt : app.get_options()) {
        if (!opt->nonpositional())
            continue;
        std::vector<std::string> names;
        for (const auto& l : opt->get_lnames())
            names.push_back("--" + l);
        for (const auto& s : opt->get_snames())
            names.push_back("-" + s);
        node.opts.insert(node.opts.end(), names.begin(), names.end());
        if (opt->get_expected_min() > 0)
            node.takes.insert(node.takes.end(), names.begin(), names.end());
    }
    nodes.push_back(std::move(node));
    for (const CLI::App* sub : subs)
        collect(*sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), nodes);
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string script(const CLI::App& app) {
    std::vector<Node> nodes;
    collect(app, "", nodes);
    // The global options that every command does not have already (its help options).
    const Node& root = nodes.front();
    std::vector<std::string> global;
    for (const auto& o : root.opts)
        if (o != "-h" && o != "--help" && o != "--help-all")
            global.push_back(o);
    std::ostringstream s;
    s << "# bash completion for morvaneqr, written by \"morvaneqr completion\" from its command list.\n"
      << "_morvaneqr_node() {\n"
      << "    # The global options hold after any command.\n"
      << "    local global='" << joined(global) << "' globalTakes='" << joined(root.takes) << "'\n"
      << "    case \"$1\" in\n";
    for (const Node& n : nodes)
        s << "    '" << n.path << "') subs='" << joined(n.subs) << "'; opts='" << joined(n.opts) << "'; takes='"
          << joined(n.takes) << "' ;;\n";
    s << "    *) subs=''; opts=''; takes='' ;;\n"
      << "    esac\n"
      << "    if [ -n \"$1\" ]; then opts=\"$opts $global\"; takes=\"$takes $globalTakes\"; fi\n"
      << "}\n"
      << "_morvaneqr() {\n"
      << "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" path='' i w subs opts takes\n"
      << "    _morvaneqr_node ''\n"
      << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "        w=\"${COMP_WORDS[i]}\"\n"
      << "        if [[ \" $takes \" == *\" $w \"* ]]; then ((i++)); continue; fi\n"
      << "        if [[ \" $subs \" == *\" $w \"* ]]; then path=\"${path:+$path }$w\"; _morvaneqr_node \"$path\"; fi\n"
      << "    done\n"
      << "    local prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      << "    if ((COMP_CWORD > 1)) && [[ \" $takes \" == *\" $prev \"* ]]; then\n"
      << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      << "    elif [[ \"$cur\" == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$opts\" -- \"$cur\"))\n"
      << "    else\n"
      << "        COMPREPLY=($(compgen -W \"$subs\" -- \"$cur\"))\n"
      << "        if [ ${#COMPREPLY[@]} -eq 0 ]; then COMPREPLY=($(compgen -f -- \"$cur\")); fi\n"
      << "    fi\n"
      << "}\n"
      << "complete -F _morvaneqr morvaneqr\n";
    return s.str();
}

} // namespace

void addCompletionCommand(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("completion", "Print the bash completion of every command and option");
    cmd->group(""); // not listed in the help
    const CLI::App* root = &app;
    cmd->callback([root] { std::cout << script(*root); });
}

} // namespace morvane::cli
