#pragma once
// A small property-test driver: runs generated cases from seeded generators,
// and on a failure shrinks the case to the shortest step list that still fails
// and reports it with its seed. KORVIX_PROPERTY_SEED replays one seed.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace korvix_engine::layout::testing {

// Drops steps while the case keeps failing: first halves, then single steps.
template <class Step>
std::vector<Step> shrink(std::vector<Step> steps,
                         const std::function<std::optional<std::string>(const std::vector<Step>&)>& check) {
    for (std::size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        bool removed = true;
        while (removed) {
            removed = false;
            for (std::size_t start = 0; start + chunk <= steps.size(); ++start) {
                std::vector<Step> shorter = steps;
                shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(start),
                              shorter.begin() + static_cast<std::ptrdiff_t>(start + chunk));
                if (check(shorter)) {
                    steps = std::move(shorter);
                    removed = true;
                    break;
                }
            }
        }
    }
    return steps;
}

// generate(rng) gives a case's steps; check(steps) the failure, if any;
// show(step) one step's text.
template <class Step>
void check_property(int cases, const std::function<std::vector<Step>(std::mt19937_64&)>& generate,
                    const std::function<std::optional<std::string>(const std::vector<Step>&)>& check,
                    const std::function<std::string(const Step&)>& show) {
    std::vector<std::uint64_t> seeds;
    if (const char* fixed = std::getenv("KORVIX_PROPERTY_SEED")) {
        seeds.push_back(std::strtoull(fixed, nullptr, 10));
    } else {
        for (int i = 0; i < cases; ++i) seeds.push_back(0x5eed0000u + static_cast<std::uint64_t>(i));
    }
    for (std::uint64_t seed : seeds) {
        std::mt19937_64 rng(seed);
        std::vector<Step> steps = generate(rng);
        if (!check(steps)) continue;
        steps = shrink(steps, check);
        std::ostringstream text;
        text << "seed " << seed << " (replay with KORVIX_PROPERTY_SEED=" << seed << "): "
             << *check(steps) << "\nshortest failing steps:";
        for (const Step& step : steps) text << "\n  " << show(step);
        ADD_FAILURE() << text.str();
        return;
    }
}

}  // namespace korvix_engine::layout::testing
