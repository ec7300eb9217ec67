#include "ScanListCommand.h"

namespace morvane::cli {

static Registrar history(40, "history", "List and delete the scan history",
                         [](CLI::App* cmd, CliContext& ctx) { addScanListCommand(cmd, ctx, ScanFamily::History); });

} // namespace morvane::cli
