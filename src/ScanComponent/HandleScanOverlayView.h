#pragma once
#include "ScanComponent/OverlayView.h"

namespace morvane {

// The camera screen's overlay when a page's "scan" command opened it: no decode from a
// picture, no manual input, no "my" or "more"; a bottom bar holds the light switch
// ("开灯" / "关灯") and "取消" (tag 1007).
class HandleScanOverlayView : public OverlayView {
public:
    explicit HandleScanOverlayView(OverlayViewDelegate* delegate) : OverlayView(delegate, true) {}

    static constexpr const char* kCancelTitle = "取消";
    const bool decodeButtonHidden = true;
    const bool inputButtonHidden = true;
    const bool myButtonHidden = true;
    const bool moreButtonHidden = true;
};

} // namespace morvane
