#pragma once
#include "ScanComponent/hcode/HcodeWriter.h"
#include "platform/CameraFrame.h"

#include <string>

namespace morvane::test {

// Where and how a module matrix is printed into a grey camera picture.
struct Placement {
    int width = 640, height = 480;
    double centreX = 320, centreY = 240;
    double moduleSize = 6; // pixels per module
    double angle = 0;      // degrees, clockwise
    double tiltX = 0;      // perspective: change of scale per module across / down the code
    double tiltY = 0;
    bool blur = false; // one 3 x 3 binomial pass
    int noise = 0;     // uniform noise of +-noise grey levels
    unsigned seed = 1;
    int ink = 30, paper = 230;
};

// The picture, one byte per pixel.
hcode::GreyImage printMatrix(const hcode::ModuleMatrix& matrix, const Placement& placement);
// The picture turned upside down (rows in reverse order).
hcode::GreyImage upsideDown(const hcode::GreyImage& image);
// A BGRA camera frame with these grey values (padding bytes per row when asked).
CameraFrame frameFromGrey(const hcode::GreyImage& image, int rowPadding = 0);

// Decodes a grey picture through the library; the text or nothing, and the message log.
struct LibraryResult {
    int status = -1;
    std::string text;
    int length = 0;
    std::string log;
};
LibraryResult decodeWithLibrary(const hcode::GreyImage& image, int origin = 1, int capacity = 1024);

} // namespace morvane::test
