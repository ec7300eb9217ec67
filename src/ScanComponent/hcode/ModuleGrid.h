#pragma once
#include "ScanComponent/hcode/Binarizer.h"
#include "ScanComponent/hcode/Components.h"
#include "ScanComponent/hcode/HcodeLog.h"
#include "ScanComponent/hcode/ModuleMatrix.h"

#include <optional>
#include <vector>

namespace morvane::hcode {

struct PointF {
    double x = 0, y = 0;
};

// A border line found by the Hough vote. A near-vertical line is x = c + y tan(angle),
// a near-horizontal one y = c + x tan(angle); the angle is in tenths of a degree.
struct BorderLine {
    int angle = 0;
    int intercept = 0;
    // The same line refined by a least-squares fit of the points that voted for it:
    // u = offset + v * slope.
    double slope = 0;
    double offset = 0;
};

// tan(angle / 10 degrees) * 2^17, truncated; angles beyond +-85 degrees are refused.
constexpr int kMaxAngle = 850;
long tangent(int angle);

// One edge point: u is the coordinate across the line, v the one along it.
struct EdgePoint {
    int u = 0, v = 0;
};

// The angles low + k * step, k = 0 up to (step / 2 + high - low) / step - 1.
std::vector<int> angleRange(int low, int high, int step);
// The first maximum of the Hough vote over the angles (each point votes for its
// intercept bin and both neighbours); nothing with fewer than 3 votes.
std::optional<BorderLine> houghFit(const std::vector<EdgePoint>& points, const std::vector<int>& angles);

// Refines the winning line of a vote with a least-squares fit of the points within 1.5
// pixels of it: the vote's first maximum leans towards the lowest of several equally
// voted angles, which is a degree or two off over a short border.
BorderLine refineLine(const BorderLine& line, const std::vector<EdgePoint>& points);

// Edge points of a profile (one value per row or column of the box, index = offset
// from `first`): the middle of every plateau that is a local minimum (or maximum).
std::vector<EdgePoint> plateauPoints(const std::vector<int>& profile, int first, bool minima);

// The module centres along a scan line from a to b in the binary image: an odd count,
// one per module, or nothing.
std::optional<std::vector<PointF>> moduleCentres(const Plane& binary, PointF a, PointF b);

// Samples one candidate box of the binary image into a module matrix (rows reversed when
// origin is 0). Failures add their message to the log.
std::optional<ModuleMatrix> sampleCandidate(const Plane& binary, const Box& box, int origin, HcodeLog& log);

} // namespace morvane::hcode
