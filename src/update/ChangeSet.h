#pragma once
#include "scanresult/ChildRegex.h"
#include "scanresult/InsteadRegular.h"
#include "scanresult/RegularContent.h"
#include "update/BaseSrcManager.h"

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// One resource of a change set: its index record (baseUrl = the set's "resBaseUrl")
// and whether it is delivered as a zip archive.
struct ChangeSetResource {
    BaseSrcManager record;
    bool iszip = false;
    // resBaseUrl + type + "/" + filename, + ".zip" for an archive.
    std::string address() const;
};

// The change set the service sends for an update: rules, child patterns, replacements
// and resources to insert or update. Integer and boolean members accept numbers and
// numeric strings; anything else of the wrong kind refuses the whole set.
struct ChangeSet {
    std::vector<RegularContent> regularContentList;
    std::vector<ChildRegex> childRegexList;
    std::vector<InsteadRegular> insteadRegularList;
    bool hasRes = false; // "res" has any member
    std::string resBaseUrl;
    std::vector<ChangeSetResource> baseResList;

    // Nothing when the text is not a JSON object or a member has the wrong type.
    static std::optional<ChangeSet> parse(const std::string& text, std::string* error = nullptr);
};

} // namespace morvane
