#include "ScanListCommand.h"

namespace morvane::cli {

static Registrar history(40, [](CLI::App& app, CliContext& ctx) { addScanListCommand(app, ctx, ScanFamily::History); });

} // namespace morvane::cli
