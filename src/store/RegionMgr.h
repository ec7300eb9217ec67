#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// One region of the read-only region tree of the resource database, with its parent's name.
class RegionMgr {
public:
    int64_t region_id = 0;
    std::string region_name;
    int64_t parent_id = 0;
    std::string parent_name;

    // The children of region `parentId`, each with the parent's name; empty when there
    // are none or the resource database cannot be read.
    static std::vector<RegionMgr> findChildByPID(int64_t parentId);

    // The region whose children are the top-level list.
    static constexpr int64_t kTopLevelParent = 2;
};

} // namespace morvane
