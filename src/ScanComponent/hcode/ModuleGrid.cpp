/*
 * Finds the four borders of a candidate box in a binary image and samples its modules into a
 * matrix. sampleCandidate builds an edge profile from each side and reduces it to plateau points.
 * It fits each border with a coarse Hough vote, then a fine one, then a least-squares refinement;
 * each later border searches only angles near a border already found. The corners then bound four
 * scan lines just inside the ring, and moduleCentres turns each line into module centres. Every
 * module is read where a column line meets a row line.
 */
#include "ScanComponent/hcode/ModuleGrid.h"

#include "ScanComponent/hcode/HcodeLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace morvane::hcode {
namespace {

const std::array<long, 2 * kMaxAngle + 1>& tangentTable() {
    static const auto table = [] {
        std::array<long, 2 * kMaxAngle + 1> t{};
        for (int a = -kMaxAngle; a <= kMaxAngle; ++a)
            t[a + kMaxAngle] = static_cast<long>(std::tan(a / 10.0 * std::numbers::pi / 180.0) * 131072.0);
        return t;
    }();
    return table;
}

bool dark(const Plane& binary, double x, double y) {
    const long xi = std::lround(x), yi = std::lround(y);
    if (xi < 0 || yi < 0 || xi >= binary.width || yi >= binary.height)
        return false;
    return binary.row(static_cast<int>(yi))[xi] != 0;
}

// Intersection of x = cv + y tv and y = ch + x th.
std::optional<PointF> corner(const BorderLine& vertical, const BorderLine& horizontal) {
    const double tv = vertical.slope, th = horizontal.slope;
    const double den = 1.0 - tv * th;
    // Solving x = cv + (ch + x th) tv gives x (1 - tv th) = cv + ch tv; a near-zero denominator
    // means the lines are almost parallel and have no usable corner.
    if (std::fabs(den) < 1e-6)
        return std::nullopt;
    const double x = (vertical.offset + horizontal.offset * tv) / den;
    return PointF{x, horizontal.offset + x * th};
}

// Intersection of the line through a, b with the line through c, d.
std::optional<PointF> meet(PointF a, PointF b, PointF c, PointF d) {
    const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    if (std::fabs(den) < 1e-9)
        return std::nullopt;
    // t is the parameter along a-b, found from cross products; den near zero means the lines are
    // parallel.
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
    return PointF{a.x + t * rx, a.y + t * ry};
}

// The even number nearest to x (never negative).
int nearestEven(double x) {
    // This also rejects NaN. For example, 2.9 gives 2 * lround(1.45) = 2, and 3.1 gives 2 *
    // lround(1.55) = 4.
    if (!(x > 0) || x > 1e6)
        return 0;
    return 2 * static_cast<int>(std::lround(x / 2.0));
}

std::optional<BorderLine> fitTwice(const std::vector<EdgePoint>& points, int low, int high) {
    // The coarse pass tries every 2 degrees across the range. The fine pass tries every tenth of a
    // degree from 3 degrees below the coarse winner up to one step short of 3 degrees above it.
    auto coarse = houghFit(points, angleRange(low, high, 20));
    if (!coarse)
        return std::nullopt;
    auto fine = houghFit(points, angleRange(coarse->angle - 30, coarse->angle + 30, 1));
    if (!fine)
        return std::nullopt;
    return refineLine(*fine, points);
}

} // namespace

long tangent(int angle) {
    angle = std::clamp(angle, -kMaxAngle, kMaxAngle);
    return tangentTable()[angle + kMaxAngle];
}

std::vector<int> angleRange(int low, int high, int step) {
    std::vector<int> angles;
    if (step <= 0)
        return angles;
    // Adding half a step rounds the count. For example, low -450, high 460, step 20 gives (10 +
    // 910) / 20 = 46 angles, from -450 up to 450.
    const int count = (step / 2 + high - low) / step;
    for (int k = 0; k < count; ++k) {
        const int a = low + k * step;
        // Steeper angles cannot belong to a border of this kind of line.
        if (a >= -kMaxAngle && a <= kMaxAngle)
            angles.push_back(a);
    }
    return angles;
}

std::optional<BorderLine> houghFit(const std::vector<EdgePoint>& points, const std::vector<int>& angles) {
    if (points.size() < 3 || angles.empty())
        return std::nullopt;
    // This first pass only finds the intercept range over all angles, so the vote array can be
    // sized exactly.
    long cmin = 0, cmax = 0;
    bool first = true;
    for (int a : angles) {
        const long t = tangent(a);
        for (const auto& p : points) {
            // This is where the point's line at this angle crosses v = 0, in the same fixed point
            // as tangent.
            const long c = p.u - ((static_cast<long>(p.v) * t) >> 17);
            cmin = first ? c : std::min(cmin, c);
            cmax = first ? c : std::max(cmax, c);
            first = false;
        }
    }
    // Two spare bins on each side hold the neighbour votes of the extreme intercepts.
    const long bins = cmax - cmin + 1 + 4;
    std::vector<int> votes(static_cast<size_t>(bins * static_cast<long>(angles.size())), 0);
    for (size_t ai = 0; ai < angles.size(); ++ai) {
        const long t = tangent(angles[ai]);
        int* row = votes.data() + ai * bins;
        for (const auto& p : points) {
            // The offset of 2 puts the lowest intercept in bin 2, so its lower neighbour bin 1
            // stays in range; the highest lands at bins - 3.
            const long bin = p.u - ((static_cast<long>(p.v) * t) >> 17) - cmin + 2;
            ++row[bin - 1];
            ++row[bin];
            ++row[bin + 1];
        }
    }
    int best = 0;
    BorderLine line;
    for (size_t ai = 0; ai < angles.size(); ++ai)
        for (long b = 0; b < bins; ++b)
            if (votes[ai * bins + b] > best) {
                best = votes[ai * bins + b];
                // Bin b maps back to the intercept b + cmin - 2.
                line = {angles[ai], static_cast<int>(b + cmin - 2)};
            }
    if (best < 3)
        return std::nullopt;
    return line;
}

BorderLine refineLine(const BorderLine& line, const std::vector<EdgePoint>& points) {
    BorderLine out = line;
    const double t = static_cast<double>(tangent(line.angle)) / 131072.0;
    out.slope = t;
    out.offset = line.intercept;
    double n = 0, sv = 0, su = 0, svv = 0, svu = 0;
    for (const auto& p : points) {
        if (std::fabs(p.u - (line.intercept + p.v * t)) > 1.5)
            continue;
        n += 1;
        sv += p.v;
        su += p.u;
        svv += static_cast<double>(p.v) * p.v;
        svu += static_cast<double>(p.v) * p.u;
    }
    const double den = n * svv - sv * sv;
    // den is n^2 times the variance of v, so the fit needs the positions along the line to spread
    // with a standard deviation above 2 pixels.
    if (n < 3 || den <= n * n * 4) // too few points, or all on a few rows
        return out;
    const double slope = (n * svu - sv * su) / den;
    // A fit that moves the slope by more than 0.1 from the voted tangent is dropped, and the voted
    // line is kept.
    if (std::fabs(slope - t) > 0.1)
        return out;
    out.slope = slope;
    out.offset = (su - slope * sv) / n;
    // This converts back to tenths of a degree: atan in radians times 1800 / pi.
    out.angle = static_cast<int>(std::lround(std::atan(slope) * 1800.0 / std::numbers::pi));
    return out;
}

std::vector<EdgePoint> plateauPoints(const std::vector<int>& profile, int first, bool minima) {
    std::vector<EdgePoint> points;
    const size_t n = profile.size();
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j + 1 < n && profile[j + 1] == profile[i])
            ++j;
        const int v = profile[i];
        auto beyond = [&](int other) { return minima ? other > v : other < v; };
        // The ends of the profile count as plateau ends.
        const bool before = i == 0 || beyond(profile[i - 1]);
        const bool after = j + 1 == n || beyond(profile[j + 1]);
        // For example, profile 5, 3, 3, 4 with minima: the run of 3s at indices 1 to 2 has larger
        // values on both sides, so one point (3, first + 1) is kept, with the middle index
        // rounding down.
        if (before && after)
            points.push_back({v, first + static_cast<int>((i + j) / 2)});
        i = j + 1;
    }
    return points;
}

std::optional<std::vector<PointF>> moduleCentres(const Plane& binary, PointF a, PointF b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    if (!(length >= 10) || length > 4000)
        return std::nullopt;
    const double ux = dx / length, uy = dy / length;
    // The far end lies on the outer edge of the last module: sampled up to, not on it.
    const int samples = static_cast<int>(std::ceil(length));

    struct Run {
        bool isDark;
        int start, length;
    };
    std::vector<Run> runs;
    for (int t = 0; t < samples; ++t) {
        // The line is sampled in one-pixel steps and collapsed into runs of equal darkness.
        const bool d = dark(binary, a.x + t * ux, a.y + t * uy);
        if (runs.empty() || runs.back().isDark != d)
            runs.push_back({d, t, 1});
        else
            ++runs.back().length;
    }
    if (runs.size() < 10)
        return std::nullopt;

    // Module size from the dark-and-light run pairs, with the extremes trimmed.
    std::vector<int> pairs;
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        pairs.push_back(runs[i].length + runs[i + 1].length);
    std::sort(pairs.begin(), pairs.end());
    // For example, 12 runs give 11 pairs; with 3 dropped at each end, 5 are kept.
    const size_t drop = runs.size() >= 20 ? pairs.size() / 5 : 3;
    if (2 * drop >= pairs.size())
        return std::nullopt;
    double sum = 0, sq = 0;
    const size_t kept = pairs.size() - 2 * drop;
    for (size_t i = drop; i < pairs.size() - drop; ++i) {
        sum += pairs[i];
        sq += static_cast<double>(pairs[i]) * pairs[i];
    }
    const double mean = sum / kept;
    // m is the module size; sigma is half the standard deviation of the kept pair lengths, so both
    // are per module.
    const double m = mean / 2;
    const double sigma = std::sqrt(std::max(0.0, sq / kept - mean * mean)) / 2;
    if (m <= 0)
        return std::nullopt;
    // A pair of two modules measures 2m and is accepted from 1.6m - 2 sigma to 2.4m + 2 sigma; a
    // dark run becomes a mark only when both of its pairs fall inside.
    const double lo = 2 * (0.8 * m - sigma), hi = 2 * (1.2 * m + sigma);

    std::vector<double> marks;
    for (size_t i = 1; i + 1 < runs.size(); ++i) {
        if (!runs[i].isDark)
            continue;
        const int before = runs[i - 1].length + runs[i].length;
        const int after = runs[i].length + runs[i + 1].length;
        if (before > lo && before < hi && after > lo && after < hi)
            marks.push_back(runs[i].start + (runs[i].length - 1) / 2.0);
    }
    if (marks.empty())
        return std::nullopt;

    // One mark per module: spread marks towards both ends and into wide gaps.
    std::vector<double> all;
    const double headLength = marks.front();
    // Marks are dark modules of the alternating ring, so the whole modules before the first mark
    // come in even counts. For example, with m 10 and the first mark at 25: head = nearestEven(2)
    // = 2 and the spacing is 25 / 2.5 = 10, which adds centres at 5 and 15.
    const int head = nearestEven(headLength / m - 0.5);
    for (int k = head; k >= 1; --k)
        all.push_back(marks.front() - k * headLength / (head + 0.5));
    for (size_t i = 0; i < marks.size(); ++i) {
        all.push_back(marks[i]);
        if (i + 1 == marks.size())
            break;
        const double gap = marks[i + 1] - marks[i];
        // A gap wider than 4/3 of a module is split into an even number of parts, at least 2. For
        // example, a gap of 40 with m 10 gives 4 parts and centres 10, 20 and 30 past the mark.
        if (gap > 4.0 * m / 3.0) {
            const int parts = std::max(2, nearestEven(gap / m));
            for (int k = 1; k < parts; ++k)
                all.push_back(marks[i] + k * gap / parts);
        }
        // Filling stops with nothing once there are more centres than four times the largest
        // matrix side.
        if (all.size() > 4 * static_cast<size_t>(kMaxMatrix))
            return std::nullopt;
    }
    const double tailLength = length - marks.back();
    const int tail = nearestEven(tailLength / m - 0.5);
    for (int k = 1; k <= tail; ++k)
        all.push_back(marks.back() + k * tailLength / (tail + 0.5));
    // The count must be odd, matching a ring side that starts and ends on a set module.
    if (all.size() % 2 == 0)
        return std::nullopt;

    std::vector<PointF> centres;
    centres.reserve(all.size());
    for (double t : all)
        centres.push_back({a.x + t * ux, a.y + t * uy});
    return centres;
}

std::optional<ModuleMatrix> sampleCandidate(const Plane& binary, const Box& box, int origin, HcodeLog& log) {
    const int xc = (box.x0 + box.x1) / 2, yc = (box.y0 + box.y1) / 2;
    auto isDark = [&](int x, int y) { return binary.row(y)[x] != 0; };

    // Edge profiles: the first dark pixel from each side of the box towards its centre.
    std::vector<int> left, right, top, bottom;
    for (int y = box.y0; y <= box.y1; ++y) {
        int l = xc, r = xc;
        for (int x = box.x0; x <= xc; ++x)
            if (isDark(x, y)) {
                l = x;
                break;
            }
        for (int x = box.x1; x >= xc; --x)
            if (isDark(x, y)) {
                r = x;
                break;
            }
        // A row with no dark pixel from a side records the centre coordinate.
        left.push_back(l);
        right.push_back(r);
    }
    for (int x = box.x0; x <= box.x1; ++x) {
        int t = yc, b = yc;
        for (int y = box.y0; y <= yc; ++y)
            if (isDark(x, y)) {
                t = y;
                break;
            }
        for (int y = box.y1; y >= yc; --y)
            if (isDark(x, y)) {
                b = y;
                break;
            }
        top.push_back(t);
        bottom.push_back(b);
    }

    // The left line may lean up to 45 degrees either way, and the right line is searched within 20
    // degrees of it. Leftmost edge points are profile minima and rightmost ones are maxima.
    auto leftLine = fitTwice(plateauPoints(left, box.y0, true), -450, 460);
    std::optional<BorderLine> rightLine, topLine, bottomLine;
    if (leftLine)
        rightLine = fitTwice(plateauPoints(right, box.y0, false), leftLine->angle - 200, leftLine->angle + 200);
    if (rightLine) {
        // A vertical line's angle measures x per y and a horizontal one's measures y per x, so one
        // rotation gives them opposite signs; the top search therefore centres on minus the mean
        // of left and right.
        const int a = -(leftLine->angle + rightLine->angle) / 2;
        topLine = fitTwice(plateauPoints(top, box.x0, true), a - 250, a + 250);
    }
    if (topLine)
        bottomLine = fitTwice(plateauPoints(bottom, box.x0, false), topLine->angle - 200, topLine->angle + 200);
    if (!bottomLine) {
        log.add(HcodeLog::kNoBorder);
        return std::nullopt;
    }

    auto tl = corner(*leftLine, *topLine), tr = corner(*rightLine, *topLine);
    auto bl = corner(*leftLine, *bottomLine), br = corner(*rightLine, *bottomLine);
    auto inside = [&](const std::optional<PointF>& p) {
        // Each corner must lie at least 6 pixels from every image edge.
        return p && p->x >= 6 && p->x <= binary.width - 7 && p->y >= 6 && p->y <= binary.height - 7;
    };
    if (!inside(tl) || !inside(tr) || !inside(bl) || !inside(br)) {
        log.add(HcodeLog::kNoBorder);
        return std::nullopt;
    }

    // Scan lines 2 pixels inside each border.
    auto moved = [](PointF p, double dx, double dy) { return PointF{p.x + dx, p.y + dy}; };
    const double al = std::atan(leftLine->slope), ar = std::atan(rightLine->slope);
    const double at = std::atan(topLine->slope), ab = std::atan(bottomLine->slope);
    // Each scan line joins two corners shifted 2 pixels along the border's inward normal: (cos,
    // -sin) of the left line's angle points towards +x, and the right line uses the opposite sign.
    auto rowsLeft = moduleCentres(binary, moved(*tl, 2 * std::cos(al), -2 * std::sin(al)),
                                  moved(*bl, 2 * std::cos(al), -2 * std::sin(al)));
    auto rowsRight = moduleCentres(binary, moved(*tr, -2 * std::cos(ar), 2 * std::sin(ar)),
                                   moved(*br, -2 * std::cos(ar), 2 * std::sin(ar)));
    auto colsTop = moduleCentres(binary, moved(*tl, -2 * std::sin(at), 2 * std::cos(at)),
                                 moved(*tr, -2 * std::sin(at), 2 * std::cos(at)));
    auto colsBottom = moduleCentres(binary, moved(*bl, 2 * std::sin(ab), -2 * std::cos(ab)),
                                    moved(*br, 2 * std::sin(ab), -2 * std::cos(ab)));
    // Opposite sides must agree on the module count, or rows and columns cannot be paired.
    if (!rowsLeft || !rowsRight || !colsTop || !colsBottom || rowsLeft->size() != rowsRight->size() ||
        colsTop->size() != colsBottom->size()) {
        log.add(HcodeLog::kNotSeparated);
        return std::nullopt;
    }
    const int rows = static_cast<int>(rowsLeft->size()), cols = static_cast<int>(colsTop->size());
    if (rows > kMaxMatrix || cols > kMaxMatrix) {
        log.add(HcodeLog::kSizeLimit);
        return std::nullopt;
    }

    ModuleMatrix m(cols, rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            // Column i joins the i-th centres of top and bottom, and row j joins the j-th centres
            // of left and right; the module is read where they cross.
            auto p = meet((*colsTop)[i], (*colsBottom)[i], (*rowsLeft)[j], (*rowsRight)[j]);
            if (!p)
                continue;
            const double px = p->x + 0.5, py = p->y + 0.5;
            if (px < 0 || py < 0 || px >= binary.width || py >= binary.height)
                continue;
            // When origin is 0, the scan's last row is stored first.
            const int row = origin == 0 ? rows - 1 - j : j;
            m.set(row, i, binary.row(static_cast<int>(py))[static_cast<int>(px)] != 0);
        }
    return m;
}

} // namespace morvane::hcode
