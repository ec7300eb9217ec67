#pragma once
#include "platform/WebView.h"

#include <string>

namespace morvane {

// A web view that can load an address with a POST request. A front end whose view can
// post implements it beside WebView; load() falls back to a plain load on one that
// cannot (the address still carries the same query).
class PostingWebView {
public:
    virtual ~PostingWebView() = default;
    // Loads `url` by POST with `body` (form-encoded UTF-8) as the request body.
    virtual void loadPostRequest(const std::string& url, const std::string& body) = 0;

    static void load(WebView& view, const std::string& url, const std::string& body) {
        if (auto* posting = dynamic_cast<PostingWebView*>(&view))
            posting->loadPostRequest(url, body);
        else
            view.loadRequest(url, true);
    }
};

} // namespace morvane
