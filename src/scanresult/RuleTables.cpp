#include "scanresult/RuleTables.h"

#include "store/CacheExtension.h"
#include "store/DB.h"

namespace morvane::ruletables {

std::shared_ptr<Database> connection(Database* given) {
    if (given) // not owned: the caller keeps it alive for the call
        return std::shared_ptr<Database>(std::shared_ptr<Database>(), given);
    return DB::open();
}

std::optional<std::string> table(const char* base, const std::string& ext) {
    return CacheExtension::table(base, ext);
}

} // namespace morvane::ruletables
