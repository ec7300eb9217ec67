/*
 * Returns the stored device identifier, or makes a random UUID, stores it and synchronizes at once
 * so every later call returns it.
 */
#include "services/GUIDCreat.h"

#include "platform/Environment.h"
#include "platform/Uuid.h"

namespace morvane {

std::string GUIDCreat::stringWithUUID() {
    return randomUuid();
}

std::string GUIDCreat::guid() {
    Preferences& prefs = env().preferences();
    std::string id = prefs.getString(kKey);
    if (id.empty()) {
        id = stringWithUUID();
        prefs.set(kKey, id);
        prefs.synchronize();
    }
    return id;
}

} // namespace morvane
