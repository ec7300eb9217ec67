#include "CliContext.h"

#include "platform/Environment.h"

#include <iostream>

namespace morvane::cli {

std::vector<std::pair<int, CommandSetup>>& commands() {
    static std::vector<std::pair<int, CommandSetup>> list;
    return list;
}

CLI::App* subcommand(CLI::App& parent, const std::string& name, const std::string& description) {
    for (auto* existing : parent.get_subcommands([&](CLI::App* a) { return a->get_name() == name; }))
        return existing;
    return parent.add_subcommand(name, description);
}

Registrar::Registrar(int order, CommandSetup setup) { commands().emplace_back(order, std::move(setup)); }

void CliContext::openEnvironment() {
    if (Environment::hasCurrent())
        return;
    Paths paths = Paths::resolve(home.empty() ? std::nullopt : std::optional<std::string>(home));
    Environment::install(std::make_unique<Environment>(paths, std::make_shared<SteadyClock>()));
}

void CliContext::enterClient() { openEnvironment(); }

void CliContext::printJson(const nlohmann::json& value) const {
    std::cout << value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

void CliContext::out(const std::string& line) const { std::cout << line << "\n"; }

void CliContext::fail(const std::string& message, int code) {
    std::cerr << "morvaneqr: " << message << "\n";
    exitCode = code;
}

} // namespace morvane::cli
