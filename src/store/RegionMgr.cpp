/*
 * Reads the child regions of one parent from the resource database's ecm_region table, taking each
 * parent's name from a correlated subquery.
 */
#include "store/RegionMgr.h"

#include "store/DB.h"

namespace morvane {

std::vector<RegionMgr> RegionMgr::findChildByPID(int64_t parentId) {
    std::vector<RegionMgr> out;
    auto db = DB::openForRes();
    if (!db)
        return out;
    for (const Row& row :
         db->query("SELECT *,(select region_name from ecm_region where region_id=a.parent_id) as parent_name "
                   "FROM ecm_region as a WHERE parent_id = ?",
                   {parentId})) {
        RegionMgr r;
        r.region_id = row.integer("region_id");
        r.region_name = row.text("region_name");
        r.parent_id = row.integer("parent_id");
        r.parent_name = row.text("parent_name");
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace morvane
