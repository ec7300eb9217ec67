#pragma once
#include "shell/ShellScreenAdapter.h"

#include <typeindex>
#include <vector>

namespace morvane {

// The one table of screen adapters, keyed by controller type. A controller of a type
// without an adapter is drawn as "other" (its name and, where it has one, nothing else):
// every controller a screen, a page or a tab can show has an adapter, and the shell's
// tests fail on one that has none.
class ShellScreenAdapters {
public:
    // The adapter of `screen`'s controller type, or the "other" one.
    static const ShellScreenAdapter& of(const Screen& screen);
    // The adapter registered for a controller type; null when there is none.
    static const ShellScreenAdapter* find(std::type_index type);
    // Every registered adapter, in the table's order (the order tabs' entries are tried in).
    static const std::vector<const ShellScreenAdapter*>& all();
};

} // namespace morvane
