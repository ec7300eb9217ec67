/*
 * Adds the history command, whose subcommands come from addScanListCommand over HistoryDB.
 */
#include "Commands.h"
#include "ScanListCommand.h"

#include "store/HistoryDB.h"

namespace morvane::cli {

void addHistoryCommand(CLI::App& app, CliContext& ctx) {
    addScanListCommand<HistoryDB>(app.add_subcommand("history", "List and delete the scan history"), ctx);
}

} // namespace morvane::cli
