#pragma once

namespace morvane {

// The focus marker: a square outline with four ticks (one from the middle of each side
// inwards, a tenth of the side long), drawn in white with line width 2. The screen moves
// and shows it; a front end draws it where it says.
struct FocusView {
    double x = 0; // the square's origin and side, in view points
    double y = 0;
    double side = 0;
    double alpha = 0;
    bool hidden = true;

    // Centred on a point with a side.
    void place(double cx, double cy, double s) {
        x = cx - s / 2;
        y = cy - s / 2;
        side = s;
    }
};

} // namespace morvane
