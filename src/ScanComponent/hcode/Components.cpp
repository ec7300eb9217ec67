#include "ScanComponent/hcode/Components.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>

namespace morvane::hcode {
namespace {

struct Run {
    int x0, x1, label;
};

struct Table {
    std::array<Component, kMaxComponents + 1> entries;
    std::array<bool, kMaxComponents + 1> used{};
    int lowestFree = 1;

    int take() {
        while (lowestFree <= kMaxComponents && used[lowestFree])
            ++lowestFree;
        if (lowestFree > kMaxComponents)
            return 0;
        used[lowestFree] = true;
        entries[lowestFree] = Component{};
        return lowestFree;
    }
    void release(int e) {
        used[e] = false;
        lowestFree = std::min(lowestFree, e);
    }
};

void relabel(std::vector<Run>& runs, int from, int to) {
    for (auto& r : runs)
        if (r.label == from)
            r.label = to;
}

} // namespace

std::vector<Component> findComponents(const Plane& binary, bool diagonal) {
    const int reach = diagonal ? 1 : 0;
    auto table = std::make_unique<Table>();
    std::vector<Run> prev, cur;
    prev.reserve(static_cast<size_t>(binary.width / 2 + 1));
    cur.reserve(static_cast<size_t>(binary.width / 2 + 1));
    for (int y = 0; y < binary.height; ++y) {
        const uint8_t* row = binary.row(y);
        cur.clear();
        size_t p = 0; // first previous run that may still touch
        for (int x = 0; x < binary.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int a = x;
            while (x < binary.width && row[x])
                ++x;
            const int b = x - 1;
            // Previous runs overlapping [a, b] or touching it diagonally (when asked).
            while (p < prev.size() && prev[p].x1 < a - reach)
                ++p;
            int label = 0;
            for (size_t q = p; q < prev.size() && prev[q].x0 <= b + reach; ++q) {
                const int other = prev[q].label;
                if (label == 0) {
                    label = other;
                } else if (other != label) {
                    Component& keep = table->entries[label];
                    const Component& gone = table->entries[other];
                    keep.box.x0 = std::min(keep.box.x0, gone.box.x0);
                    keep.box.x1 = std::max(keep.box.x1, gone.box.x1);
                    keep.box.y0 = std::min(keep.box.y0, gone.box.y0);
                    keep.box.y1 = std::max(keep.box.y1, gone.box.y1);
                    keep.pixels += gone.pixels;
                    table->release(other);
                    relabel(prev, other, label);
                    relabel(cur, other, label);
                }
            }
            Component* c;
            if (label == 0) {
                label = table->take();
                if (label == 0)
                    return {}; // too many components: the image yields none
                c = &table->entries[label];
                c->box = Box{a, b, y, y};
            } else {
                c = &table->entries[label];
                c->box.x0 = std::min(c->box.x0, a);
                c->box.x1 = std::max(c->box.x1, b);
                c->box.y1 = y;
            }
            c->pixels += b - a + 1;
            cur.push_back({a, b, label});
        }
        std::swap(prev, cur);
    }
    std::vector<Component> out;
    for (int e = 1; e <= kMaxComponents; ++e)
        if (table->used[e])
            out.push_back(table->entries[e]);
    return out;
}

namespace {
// The smallest code side a candidate's box may have, in pixels. The box of a turned code
// is larger than the code (up to 1.41 times at 45 degrees), so a limit near the size of a
// small code read it turned and refused it upright; the dot rule (modules of 4 pixels
// or more) and the ten-module rule already keep small clusters out.
constexpr int kMinCodeSide = 56;
} // namespace

Candidates findCandidates(const std::vector<Component>& components) {
    Candidates result;
    // Module dots: small, squarish, well-filled components.
    long sum = 0, dots = 0;
    std::vector<char> isDot(components.size(), 0);
    for (size_t i = 0; i < components.size(); ++i) {
        const auto& c = components[i];
        const int w = c.box.width(), h = c.box.height();
        if (w >= 4 && w <= 14 && h >= 4 && h <= 14 && w < 2 * h && h < 2 * w && 2 * c.pixels > w * h) {
            isDot[i] = 1;
            sum += w + h;
            ++dots;
        }
    }
    if (dots < 3)
        return result;
    const int s = static_cast<int>(sum / (2 * dots));
    result.moduleSize = s;

    // Parts of a code: the dots and the dense blobs.
    std::vector<Box> parts;
    for (size_t i = 0; i < components.size(); ++i) {
        const auto& c = components[i];
        const int w = c.box.width(), h = c.box.height();
        if (isDot[i] || ((w > s || h > s) && w < 400 && h < 400 && c.pixels > s * (w + h)))
            parts.push_back(c.box);
    }

    // Clusters: parts closer than 3s/2 belong together.
    std::vector<int> parent(parts.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    const long reach = 3L * s / 2;
    // Swept in order of left edges: once a part starts too far right of part i, every
    // later one does too.
    std::vector<int> byLeft(parts.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) { return parts[a].x0 < parts[b].x0; });
    for (size_t i = 0; i < byLeft.size(); ++i)
        for (size_t j = i + 1; j < byLeft.size(); ++j) {
            const Box& a = parts[byLeft[i]];
            const Box& b = parts[byLeft[j]];
            if (b.x0 - a.x1 >= reach)
                break;
            const long gx = std::max({0, b.x0 - a.x1, a.x0 - b.x1});
            const long gy = std::max({0, b.y0 - a.y1, a.y0 - b.y1});
            if (gx * gx + gy * gy < reach * reach)
                parent[find(byLeft[i])] = find(byLeft[j]);
        }
    std::vector<Box> clusters;
    std::vector<int> clusterOf(parts.size(), -1);
    for (size_t i = 0; i < parts.size(); ++i) {
        const int root = find(static_cast<int>(i));
        if (clusterOf[root] < 0) {
            clusterOf[root] = static_cast<int>(clusters.size());
            clusters.push_back(parts[i]);
        }
        Box& c = clusters[clusterOf[root]];
        c.x0 = std::min(c.x0, parts[i].x0);
        c.x1 = std::max(c.x1, parts[i].x1);
        c.y0 = std::min(c.y0, parts[i].y0);
        c.y1 = std::max(c.y1, parts[i].y1);
    }

    // A code turned by a few degrees falls apart into many pieces, and pieces shaped like
    // a line of modules are neither dots nor dense blobs; without them a cluster's box
    // can miss whole corners of the code. So a cluster also takes in every component that
    // reaches into its box or comes as close to it as two parts may be.
    // Clusters of a few modules do not grow, so a picture full of small pieces costs no
    // more than one of few.
    for (Box& c : clusters) {
        if (c.width() <= 3 * s && c.height() <= 3 * s)
            continue;
        for (int round = 0; round < 16; ++round) {
            bool grown = false;
            for (const auto& comp : components) {
                const Box& b = comp.box;
                if (b.width() >= 400 || b.height() >= 400)
                    continue;
                if (b.x0 >= c.x0 && b.x1 <= c.x1 && b.y0 >= c.y0 && b.y1 <= c.y1)
                    continue;
                const long gx = std::max({0, b.x0 - c.x1, c.x0 - b.x1});
                const long gy = std::max({0, b.y0 - c.y1, c.y0 - b.y1});
                if (gx * gx + gy * gy >= reach * reach)
                    continue;
                c.x0 = std::min(c.x0, b.x0);
                c.x1 = std::max(c.x1, b.x1);
                c.y0 = std::min(c.y0, b.y0);
                c.y1 = std::max(c.y1, b.y1);
                grown = true;
            }
            if (!grown || c.width() >= 400 || c.height() >= 400)
                break;
        }
    }

    // Candidates: big enough, not too big, and not too far from square.
    std::vector<double> ratios;
    for (const Box& c : clusters) {
        const long w = c.width(), h = c.height();
        if (w <= 10 * s || h <= 10 * s || w <= kMinCodeSide || h <= kMinCodeSide || w >= 400 || h >= 400)
            continue;
        if ((w * w + h * h) * 10 >= 24 * w * h)
            continue;
        result.boxes.push_back(c);
        ratios.push_back(static_cast<double>(w * w + h * h) / static_cast<double>(w * h));
        if (result.boxes.size() == 8)
            break;
    }
    if (!result.boxes.empty()) {
        const auto best = std::min_element(ratios.begin(), ratios.end()) - ratios.begin();
        std::rotate(result.boxes.begin(), result.boxes.begin() + best, result.boxes.begin() + best + 1);
    }
    return result;
}

} // namespace morvane::hcode
