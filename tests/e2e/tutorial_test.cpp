// The five-move tutorial on the korvix-sim desktop, after a first launch: the
// coach steps on the very key press that makes each move, while the view
// scrolls and columns park at the display's edges, and a press that only
// moves the focus counts for no other move.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/korvix_engine_state.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using Tutorial = KorvixDesktopTest;

// The engine's strip in view as its status lists it: the columns in order
// (each by its first window), and the focused window (0 when none).
struct EngineStrip {
    std::vector<std::uint64_t> order;
    std::uint64_t focused = 0;
    std::uint64_t revision = 0;
};

EngineStrip engineStrip(DesktopDaemon& desktop) {
    EngineStrip strip;
    const auto state = korvix_engine_state(desktop);
    if (!state) return strip;
    strip.revision = std::uint64_t(KorvixOnDesktop::number(*state, "revision"));
    for (double id : column_fronts(*state)) strip.order.push_back(std::uint64_t(id));
    strip.focused = std::uint64_t(focused_window(*state));
    return strip;
}

// "order 107 106 105, focus 106", to say where a press went wrong.
std::string describedStrip(const EngineStrip& strip) {
    std::string text = "order";
    for (std::uint64_t id : strip.order) text += " " + std::to_string(id);
    return text + ", focus " + std::to_string(strip.focused);
}

// "Step N of 5" as the coach says it; empty when the coach shows no step.
std::string coachStep(KorvixOnDesktop& korvix) {
    const auto steps = korvix.element("overlay.coach.steps");
    return steps ? KorvixOnDesktop::text(*steps, "label") : std::string();
}

// The engine has answered a key press: its focused window is the one the
// desktop has in front, and its status stays as it is for a moment.
bool engineSettled(KorvixOnDesktop& korvix, DesktopDaemon& desktop) {
    if (!korvix.wait_until_engine_focus_in_front()) return false;
    std::uint64_t last = 0;
    int still = 0;
    return eventually([&] {
        const std::uint64_t now = engineStrip(desktop).revision;
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 3 && double(desktop.front_focused_window()) == double(engineStrip(desktop).focused);
    }, kBoundToCome, 150ms);
}

// Which way the focused window has a neighbour: "l" (right) unless it is the last.
std::string towardsANeighbour(const EngineStrip& strip, bool preferLeft) {
    const auto at = std::find(strip.order.begin(), strip.order.end(), strip.focused);
    const bool hasLeft = at != strip.order.begin() && at != strip.order.end();
    const bool hasRight = at != strip.order.end() && at + 1 != strip.order.end();
    if (preferLeft) return hasLeft ? "h" : "l";
    return hasRight ? "l" : "h";
}

TEST_F(Tutorial, EachMoveCountsOnTheKeyPressThatMakesIt) {
    KorvixOnDesktop& korvix = start_korvix("{}");

    // A first launch with the permission held: through the four pages to the coach.
    for (const char* primary :
         {"onboarding.0.primary", "onboarding.1.primary", "onboarding.2.primary", "onboarding.3.primary"}) {
        ASSERT_TRUE(korvix.wait_for_element(primary)) << primary << korvix.log();
        korvix.click_element(primary);
    }
    ASSERT_TRUE(korvix.wait_until_gone("onboarding")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_window("overlay.coach")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return coachStep(korvix) == "Step 1 of 5"; })) << korvix.log();
    ASSERT_TRUE(engineSettled(korvix, desktop)) << describedStrip(engineStrip(desktop));
    ASSERT_GE(engineStrip(desktop).order.size(), 4u) << "enough columns to park some at the edges";

    // Presses a chord and waits until the coach shows `step`; false when it does not.
    const auto pressFor = [&](const std::string& chord, const std::string& step) {
        if (korvix.key(chord).status != 0) return false;
        return eventually([&] { return coachStep(korvix) == step; }, kBoundToCome, 50ms);
    };

    // Focus a neighbour: the first press counts.
    EXPECT_TRUE(pressFor("ctrl+alt+" + towardsANeighbour(engineStrip(desktop), false), "Step 2 of 5"))
        << coachStep(korvix) << ", " << describedStrip(engineStrip(desktop));

    // Presses that only move the focus, three along the strip and three back,
    // the view following and parking the columns it leaves at the edges,
    // make no move of a window.
    for (int press = 0; press < 6; ++press) {
        ASSERT_EQ(korvix.key("ctrl+alt+" + towardsANeighbour(engineStrip(desktop), press >= 3)).status, 0);
        ASSERT_TRUE(engineSettled(korvix, desktop)) << describedStrip(engineStrip(desktop));
        EXPECT_EQ(coachStep(korvix), "Step 2 of 5")
            << "after focus press " << press + 1 << ": " << describedStrip(engineStrip(desktop));
    }
    // A window moved: counted on its press.
    const std::string side = towardsANeighbour(engineStrip(desktop), false);
    EXPECT_TRUE(pressFor("ctrl+alt+shift+" + side, "Step 3 of 5"))
        << coachStep(korvix) << ", " << describedStrip(engineStrip(desktop));
    ASSERT_TRUE(engineSettled(korvix, desktop)) << describedStrip(engineStrip(desktop));

    // A width changed: counted on the first press.
    EXPECT_TRUE(pressFor("ctrl+alt+equal", "Step 4 of 5"))
        << coachStep(korvix) << ", " << describedStrip(engineStrip(desktop));
    ASSERT_TRUE(engineSettled(korvix, desktop)) << describedStrip(engineStrip(desktop));

    // Two windows stacked, then the stack shown as tabs.
    EXPECT_TRUE(pressFor("ctrl+alt+s", "Step 5 of 5"))
        << coachStep(korvix) << ", " << describedStrip(engineStrip(desktop));
    ASSERT_TRUE(engineSettled(korvix, desktop)) << describedStrip(engineStrip(desktop));
    ASSERT_EQ(korvix.key("ctrl+alt+t").status, 0);
    EXPECT_TRUE(eventually([&] {
        return korvix.settings_text().find("\"tutorialCompleted\": true") != std::string::npos ||
               korvix.settings_text().find("\"tutorialCompleted\":true") != std::string::npos;
    })) << korvix.settings_text() << describedStrip(engineStrip(desktop));
}

}  // namespace
}  // namespace korvix::e2e
