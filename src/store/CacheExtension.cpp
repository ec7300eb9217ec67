/*
 * Reads the stored cache extensions from preferences; the spare one defaults to "tmp".
 */
#include "store/CacheExtension.h"

#include "platform/Environment.h"

namespace morvane {

std::string CacheExtension::main() {
    return env().preferences().getString(kMainKey);
}
std::string CacheExtension::second() {
    return env().preferences().getString(kSecondKey, "tmp");
}

} // namespace morvane
