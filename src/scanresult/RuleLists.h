#pragma once
#include "scanresult/RegularContent.h"

#include <memory>
#include <mutex>
#include <vector>

namespace morvane {

// The two in-memory rule lists the root controller holds (QrCode_Array and
// OneDCode_Array). A reload replaces them whole; a reader keeps the list it took for
// as long as it needs it, so an update switch never changes a list being walked.
class RuleLists {
public:
    using List = std::shared_ptr<const std::vector<RegularContent>>;

    static RuleLists& shared();

    // Reads both lists from the main cache (findAllQrCode / findAllOneDCode).
    void reload();
    // The current lists; loaded on first use.
    List QrCode_Array();
    List OneDCode_Array();
    // The list of a code type; an empty list for any other code type.
    List forCodeType(const std::string& codeType);

private:
    void ensureLoaded();
    std::mutex mutex_;
    bool loaded_ = false;
    List qr_ = std::make_shared<const std::vector<RegularContent>>();
    List oned_ = std::make_shared<const std::vector<RegularContent>>();
};

} // namespace morvane
