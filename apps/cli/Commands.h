#pragma once
#include "CliContext.h"

// The commands of the client, each added to the application by the file that implements
// it. main() calls them in the order of the help listing.
namespace morvane::cli {

void addVersionCommand(CLI::App& app, CliContext& ctx);
void addSettingsCommand(CLI::App& app, CliContext& ctx);
void addRulesCommand(CLI::App& app, CliContext& ctx);
void addDecodeCommand(CLI::App& app, CliContext& ctx);
void addInterpretCommand(CLI::App& app, CliContext& ctx);
void addOpenCommand(CLI::App& app, CliContext& ctx);
void addOpenUrlCommand(CLI::App& app, CliContext& ctx);
void addScanCommand(CLI::App& app, CliContext& ctx);
void addInputCommand(CLI::App& app, CliContext& ctx);
void addCameraCommand(CLI::App& app, CliContext& ctx);
void addBridgeCommand(CLI::App& app, CliContext& ctx);
void addShareCommand(CLI::App& app, CliContext& ctx);
void addHistoryCommand(CLI::App& app, CliContext& ctx);
void addFavouritesCommand(CLI::App& app, CliContext& ctx);
void addMakeCommand(CLI::App& app, CliContext& ctx);
// `make hcode`, below the make command.
void addMakeHcodeSubcommand(CLI::App* make, CliContext& ctx);
void addEditCodeCommand(CLI::App& app, CliContext& ctx);
void addCardCommand(CLI::App& app, CliContext& ctx);
void addMessagesCommand(CLI::App& app, CliContext& ctx);
void addFeedbackCommand(CLI::App& app, CliContext& ctx);
void addListenCommand(CLI::App& app, CliContext& ctx);
void addRegionsCommand(CLI::App& app, CliContext& ctx);
void addStartCommand(CLI::App& app, CliContext& ctx);
void addShellCommand(CLI::App& app, CliContext& ctx);
void addInstallCommand(CLI::App& app, CliContext& ctx);
void addUpdateCommand(CLI::App& app, CliContext& ctx);
void addStatusCommand(CLI::App& app, CliContext& ctx);
void addAccountCommand(CLI::App& app, CliContext& ctx);
void addSyncCommand(CLI::App& app, CliContext& ctx);

} // namespace morvane::cli
