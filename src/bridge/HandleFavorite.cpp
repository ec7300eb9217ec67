/*
 * Stores a favourite from a scan-result page and reports it to the statistics service when the
 * store accepts it.
 */
#include "bridge/HandleFavorite.h"

#include "bridge/ScanResultViewController.h"
#include "platform/Text.h"
#include "services/Statistics.h"
#include "store/CollectionDB.h"

namespace morvane {

void HandleFavorite::performActionWithController(HostController* host, bool) {
    setHost(host);
    auto* page = dynamic_cast<ScanResultViewController*>(host);
    // Any other host type, or no host, does nothing.
    if (!page)
        return;
    const std::string text = text::htmlUnescapedString(content);
    ScanData record;
    // The comparison uses the HTML-unescaped content, so an escaped copy of the page's text still
    // matches.
    if (text == page->scanResult) {
        // A copy: the page keeps its own record's "$title$" for the page's title.
        record = page->scanData;
        if (record.summary)
            record.summary = text::replaceAll(*record.summary, "$title$", record.scanType_ch.value_or("") + ":");
    } else {
        ScanResult result(text, page->codeType);
        result.ReplaceHTMLString();
        record.scanCode = page->scanResult;
        record.scanType = result.type_en;
        record.scanType_ch = result.type_ch;
        record.summary = text::replaceAll(result.summary, "$title$", result.type_ch.value_or("") + ":");
        record.codeType = page->codeType;
    }
    // A failed insert skips the report.
    if (!CollectionDB::insertWithCollectionData(record))
        return;
    // The reported type is always the page record's type, even when a different text was stored.
    Statistics::shared().postFavCodeType(text::encodeURL(page->scanData.scanType_ch.value_or("")),
                                         text::encodeURL(text));
}

} // namespace morvane
