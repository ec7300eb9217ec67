#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace morvane::test {

// The median time in milliseconds of `count` requests sent one after another (on one
// kept-alive connection when `request` reuses its client); -1 when one of them failed.
// A server that leaves a reply waiting for the peer's delayed acknowledgement takes some
// 40 ms a request; one that replies at once takes well under one.
inline double medianMs(const std::function<bool()>& request, int count = 50) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!request())
            return -1;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[count / 2];
}

} // namespace morvane::test
