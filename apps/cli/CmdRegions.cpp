// regions [PARENT]: the region tree of the resources, one level at a time.
#include "CliContext.h"
#include "Commands.h"

#include "store/RegionMgr.h"

namespace morvane::cli {

static void fillRegionsCommand(CLI::App* cmd, CliContext& ctx) {
    // The parent starts at RegionMgr::kTopLevelParent and lives in a shared_ptr so that CLI11 can
    // still write to it when parsing happens after registration.
    auto parent = std::make_shared<int64_t>(RegionMgr::kTopLevelParent);
    cmd->add_option("parent", *parent, "The region whose children are listed (default 2: the top level)");
    cmd->callback([&ctx, parent] {
        ctx.openEnvironment();
        const auto regions = RegionMgr::findChildByPID(*parent);
        // In JSON an empty result still prints "[]", and the check below then marks the run as
        // failed.
        if (ctx.json) {
            nlohmann::json out = nlohmann::json::array();
            for (const auto& r : regions)
                out.push_back({{"region_id", r.region_id},
                               {"region_name", r.region_name},
                               {"parent_id", r.parent_id},
                               {"parent_name", r.parent_name}});
            ctx.printJson(out);
        } else if (!regions.empty()) {
            // The header takes the parent's name from the first child, e.g. "Name (2):", so it is
            // printed only when there are children.
            ctx.out(regions.front().parent_name + " (" + std::to_string(*parent) + "):");
            for (const auto& r : regions)
                ctx.out("  " + std::to_string(r.region_id) + "  " + r.region_name);
        }
        // No children is a failure in both output modes, whether the parent is unknown or simply
        // has no children.
        if (regions.empty())
            ctx.fail("no regions below " + std::to_string(*parent));
    });
}

void addRegionsCommand(CLI::App& app, CliContext& ctx) {
    fillRegionsCommand(app.add_subcommand("regions", "List the regions below a region (provinces, cities, districts)"),
                       ctx);
}

} // namespace morvane::cli
