#pragma once
// How long a test waits for another process or thread before it gives up.
// A wait returns as soon as what it waits for holds, so its deadline only
// bounds a failing run: the deadlines are made for a sanitizer build on a
// loaded two-core machine, and KORVIX_TEST_PATIENCE (a factor, 1 when unset)
// stretches every one of them for a slower machine still. Tests never time
// what they wait for.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace korvix::testing {

// The deadline of a wait for what is bound to come (a program's answer, its
// window, its end), before the patience stretches it.
constexpr std::chrono::milliseconds kBoundToCome = std::chrono::minutes(2);

// The factor KORVIX_TEST_PATIENCE names; 1 when it is unset or no positive number.
inline double patience_factor() {
    const char* given = std::getenv("KORVIX_TEST_PATIENCE");
    if (given == nullptr) return 1;
    char* end = nullptr;
    const double factor = std::strtod(given, &end);
    return end != given && *end == '\0' && factor > 0 ? factor : 1;
}

// `limit` stretched by the patience.
inline std::chrono::milliseconds patient(std::chrono::milliseconds limit) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(double(limit.count()) * patience_factor()));
}

// kBoundToCome stretched: what a time-out given to the code under test is
// when the test expects no time-out.
inline std::chrono::milliseconds give_up_after() { return patient(kBoundToCome); }

// Looks at `condition` until it holds or `limit` (stretched by the patience)
// has passed; its last answer. The pauses between looks start at `step` and
// grow to a quarter of a second, so a long wait keeps the machine no busier
// than a short one.
inline bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = kBoundToCome,
                       std::chrono::microseconds step = std::chrono::milliseconds(1)) {
    const auto deadline = std::chrono::steady_clock::now() + patient(limit);
    const std::chrono::microseconds longest = std::max<std::chrono::microseconds>(step, std::chrono::milliseconds(250));
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(step);
        step = std::min(longest, step + step / 2 + std::chrono::microseconds(1));
    }
    return condition();
}

}  // namespace korvix::testing
