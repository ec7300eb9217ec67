#pragma once
#include "scanresult/CompiledRules.h"
#include "scanresult/RegularContent.h"

#include <memory>
#include <mutex>
#include <vector>

namespace morvane {

// The two in-memory rule lists the root controller holds (QrCode_Array and
// OneDCode_Array). A reload replaces them whole, together with their compiled form and
// the child patterns and replacements read with them; a reader keeps the list it took
// for as long as it needs it, so an update switch never changes a list being walked.
class RuleLists {
public:
    using List = std::shared_ptr<const std::vector<RegularContent>>;
    using Compiled = std::shared_ptr<const CompiledRules>;

    static RuleLists& shared();

    // Reads both lists, the child patterns and the replacements from the main cache.
    void reload();
    // The current lists; loaded on first use.
    List QrCode_Array();
    List OneDCode_Array();
    // The list of a code type; an empty list for any other code type.
    List forCodeType(const std::string& codeType);
    // The list of a code type ready for interpretation; nothing for any other code type.
    Compiled compiledForCodeType(const std::string& codeType);

private:
    struct Snapshot {
        Compiled qr;
        Compiled oned;
    };
    std::shared_ptr<const Snapshot> snapshot();
    std::mutex mutex_;
    std::shared_ptr<const Snapshot> current_;
};

} // namespace morvane
