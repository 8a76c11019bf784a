// The scroll physics: spring, inertia, centring pull, integrator, viewport
// clamp, and the property that a release at any speed settles in range.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "engine/layout/scroll_physics.h"
#include "engine/layout/tests/property.h"

namespace korvix_engine::layout {
namespace {

using core::CenterMode;

// One frame at 60 Hz in seconds, short enough to stay under the integrator's 1/30 s cap.
constexpr double kFrame = 1.0 / 60.0;

TEST(ScrollInertia, DecaysByTheClampedDeceleration) {
    ScrollMotion motion{1.0, 0.0, false};
    // The velocity is multiplied by exp(-4 / 60), about 0.9355.
    apply_inertia(motion, kFrame, 4.0);
    EXPECT_NEAR(motion.velocity, 0.9355, 1e-4);

    struct Case {
        double deceleration;
        double acts_as;
    };
    // The deceleration is held to 1 to 10: 20 acts as 10 and 0.5 acts as 1, while 4 passes
    // unchanged.
    for (Case c : {Case{20, 10}, Case{0.5, 1}, Case{4, 4}}) {
        ScrollMotion m{1.0, 0.0, false};
        apply_inertia(m, kFrame, c.deceleration);
        EXPECT_DOUBLE_EQ(m.velocity, std::exp(-c.acts_as * kFrame)) << c.deceleration;
    }
    // Pure exponential decay would never reach zero, so a tiny velocity is cut to exactly 0. The
    // settling property further down depends on this, because it compares the velocity with 0.
    ScrollMotion slow{0.001, 0.0, false};
    apply_inertia(slow, kFrame, 4.0);
    EXPECT_EQ(slow.velocity, 0.0);
    // While a swipe is in progress, inertia leaves the velocity alone.
    ScrollMotion swiping{1.0, 0.0, true};
    apply_inertia(swiping, kFrame, 4.0);
    EXPECT_EQ(swiping.velocity, 1.0);
}

TEST(ScrollIntegrator, StepIsCappedAndSkippedWhileSnappingSwipes) {
    ScrollMotion motion{0.5, 100.0, false};
    // The 0.1 s step is cut to 1/30 s. Velocity is in viewport widths per second and -1 is the
    // direction, so the strip moves by 0.5 / 30 * 1440 = 24 points, from 100 to 76.
    integrate_scroll(motion, 0.1, false, -1, 1440);
    EXPECT_DOUBLE_EQ(motion.offset, 100.0 - 0.5 * (1.0 / 30.0) * 1440);

    ScrollMotion swiping{0.5, 100.0, true};
    // Only a swipe combined with the snapping flag holds the offset; the second call, with the
    // flag off, moves the same motion by 12 points.
    integrate_scroll(swiping, kFrame, true, 1, 1440);
    EXPECT_EQ(swiping.offset, 100.0);
    integrate_scroll(swiping, kFrame, false, 1, 1440);
    EXPECT_GT(swiping.offset, 100.0);

    // At this speed a frame would still add 0.0024 points, so an unchanged offset shows that the
    // integrator skips very slow motion.
    ScrollMotion still{0.0001, 100.0, false};
    integrate_scroll(still, kFrame, false, 1, 1440);
    EXPECT_EQ(still.offset, 100.0);
}

TEST(SpringSnapStep, LimitsApproachSpeedAndLandsWithoutOvershoot) {
    // x = 100, v = -5000 is first limited to -1600: the result equals that of v = -1600.
    SpringSnap fast{0, 100, -5000, false}, limited{0, 100, -1600, false};
    // m1 starts fast and swiping to show that the spring takes the motion over: it clears both the
    // velocity and the swipe flag.
    ScrollMotion m1{3.0, 0.0, true}, m2;
    apply_spring_snap(fast, m1, kFrame);
    apply_spring_snap(limited, m2, kFrame);
    EXPECT_DOUBLE_EQ(fast.position, limited.position);
    EXPECT_DOUBLE_EQ(fast.velocity, limited.velocity);
    EXPECT_EQ(m1.velocity, 0.0);
    EXPECT_FALSE(m1.swiping);

    // A step that would cross the target ends on it and settles.
    SpringSnap crossing{0, 10, -1000, false};
    ScrollMotion m3;
    // At -1000 points/s a step of 0.2 s could cover 200 points with only 10 left to the target.
    // The crossing is caught, and the offset becomes the target itself.
    apply_spring_snap(crossing, m3, 0.2);
    EXPECT_TRUE(crossing.settled);
    EXPECT_EQ(m3.offset, 0.0);
}

TEST(SpringSnapStep, SettlesOnlyWhenSlowAndClose) {
    struct Case {
        double x;
        double v;
        bool settles;
    };
    // dt = 0 keeps x and v, so the settle test sees them as given.
    for (Case c : {Case{0.4, 7.9, true}, Case{0.5, 7.9, false}, Case{0.4, 8.0, false}}) {
        // The target is 100 rather than 0, so the limits are seen to apply to the distance from
        // the target. Both are strict: less than 0.5 points away and slower than 8.
        SpringSnap spring{100, 100 + c.x, c.v, false};
        ScrollMotion motion{2.0, 0.0, true};
        apply_spring_snap(spring, motion, 0.0);
        EXPECT_EQ(spring.settled, c.settles) << c.x << " " << c.v;
        EXPECT_EQ(motion.velocity, 0.0);
        EXPECT_FALSE(motion.swiping);
        // Settling moves the offset onto the target exactly, so the last 0.4 is not left over;
        // otherwise the offset just follows the spring's position.
        EXPECT_EQ(motion.offset, c.settles ? 100.0 : 100 + c.x);
    }
}

TEST(ViewportRange, FitOverflowAndContinuousRanges) {
    const AxisBounds usable{0, 1440};
    // The strip ends at 800 + 200 = 1000, which leaves 1440 - 1000 = 440 points to move in. In the
    // next case it ends at 3000, so the lower bound is 1440 - 3000 = -1560.
    EXPECT_EQ(viewport_range(false, usable, AxisSpan{800, 200}, 0), (ViewportRange{0, 440}));
    EXPECT_EQ(viewport_range(false, usable, AxisSpan{2000, 1000}, 0), (ViewportRange{-1560, 0}));
    // A continuous strip may travel until its last column starts at the left edge (-3000) or its
    // first column starts at the right edge (1440).
    EXPECT_EQ(viewport_range(true, usable, AxisSpan{3000, 500}, 0), (ViewportRange{-3000, 1440}));
    // Without the first column's origin the continuous flag has no effect, and the overflow range
    // applies: 1440 - 3500 = -2060.
    EXPECT_EQ(viewport_range(true, usable, AxisSpan{3000, 500}, std::nullopt), (ViewportRange{-2060, 0}));
    EXPECT_EQ(viewport_range(true, usable, std::nullopt, 0), std::nullopt);
    // An inverted range clamps to its lower bound rather than failing.
    EXPECT_EQ(clamp_to_range(5, ViewportRange{10, -10}), 10);
}

TEST(ScrollingConstraints, RoundsHalvesAwayAndClamps) {
    const ViewportRange range{-1000, 1000};
    struct Case {
        double offset;
        std::int32_t position;
    };
    for (Case c : {Case{10.5, 11}, Case{-10.5, -11}, Case{5000.2, 1000}, Case{-1e12, -1000}}) {
        ScrollMotion motion{0.7, c.offset, false};
        EXPECT_EQ(apply_scrolling_constraints(motion, range), c.position);
        // The rounded and clamped position is written back to the offset, so neither a fraction
        // nor an overshoot carries into the next frame. The velocity is kept, even when the clamp
        // acts.
        EXPECT_EQ(motion.offset, c.position);
        EXPECT_EQ(motion.velocity, 0.7);
    }
    // With no range there is nothing to scroll within, so no position is returned and the motion
    // is stopped.
    ScrollMotion no_range{0.7, 3.0, false};
    EXPECT_EQ(apply_scrolling_constraints(no_range, std::nullopt), std::nullopt);
    EXPECT_EQ(no_range.velocity, 0.0);
}

TEST(SnapForce, PullsSlowStripsTowardTheNearestCentredColumn) {
    const std::vector<AxisSpan> heads{{0, 800}, {800, 600}, {1400, 1000}};
    SnapPullInput in{CenterMode::Always, {0, 1440}, -50, heads, 2400};
    // Centred offsets: 720 - 0 - 400 = 320, 720 - 800 - 300 = -380, 720 - 1400 - 500 = -1180.
    ScrollMotion motion{0.1, -50.0, false};
    apply_snap_force(motion, in, kFrame);
    // From -50, the centred offset -380 is 330 away and 320 is 370 away, so -380 wins. One frame
    // covers 10 / 60 of the distance, which is 55 points, and ends at -105.
    EXPECT_DOUBLE_EQ(motion.offset, -50.0 - (-50.0 + 380.0) * (10 * kFrame));

    struct Case {
        const char* name;
        CenterMode mode;
        std::int32_t position;
        double velocity;
        bool swiping;
        std::optional<std::int32_t> far_edge;
    };
    const Case untouched[] = {
        {"never", CenterMode::Never, -50, 0.1, false, 2400},
        {"overflow, fits", CenterMode::Overflow, -50, 0.1, false, 1000},
        {"too fast", CenterMode::Always, -50, 0.6, false, 2400},
        {"swiping", CenterMode::Always, -50, 0.1, true, 2400},
        {"0.45 of the width away", CenterMode::Always, 320 + 648, 0.0, false, 2400},
    };
    for (const Case& c : untouched) {
        SnapPullInput input{c.mode, {0, 1440}, c.position, heads, c.far_edge};
        // The offset of 7 is unrelated to the position, so any pull toward a column would show up
        // as a change.
        ScrollMotion m{c.velocity, 7.0, c.swiping};
        apply_snap_force(m, input, kFrame);
        EXPECT_EQ(m.offset, 7.0) << c.name;
    }
}

TEST(SnapForce, WorksAlongAVerticalStripsAxis) {
    // Rows along y: usable 25 … 945, centre 485. The row at 460 with extent 460
    // centres at 485 - 460 - 230 = -205.
    const std::vector<AxisSpan> rows{{0, 460}, {460, 460}};
    // The usable span does not start at 0, so its centre has to include the 25 point origin. The
    // first row would centre at 255, which leaves -205 as the nearer, 5 points from -200.
    SnapPullInput in{CenterMode::Always, {25, 945}, -200, rows, 920};
    ScrollMotion motion{0.0, -200.0, false};
    apply_snap_force(motion, in, kFrame);
    EXPECT_DOUBLE_EQ(motion.offset, -200.0 - 5.0 * (10 * kFrame));
}

// One release with its settings. Each is run from a fresh state, so shrinking can drop some of
// them without changing how the others behave.
struct Release {
    double velocity;
    double offset;
    bool spring;
    bool continuous;
    CenterMode mode;
    double dt;
    double deceleration;
    std::int32_t strip_length;
};

std::string show_release(const Release& r) {
    std::ostringstream out;
    // The stream prints doubles with its default six significant digits, so the text is only
    // approximate; replaying the seed gives the exact values.
    out << "velocity " << r.velocity << " offset " << r.offset << (r.spring ? " spring" : " coast")
        << (r.continuous ? " continuous" : "") << " mode " << int(r.mode) << " dt " << r.dt << " deceleration "
        << r.deceleration << " strip " << r.strip_length;
    return out.str();
}

// Runs one release frame by frame: it must come to rest inside the range
// within a bounded number of frames.
std::optional<std::string> settles(const std::vector<Release>& releases) {
    for (const Release& r : releases) {
        const AxisBounds usable{0, 1440};
        std::vector<AxisSpan> heads;
        // Columns are 700 wide and start every 700 points, so the strip's real end is the length
        // rounded up: 701 gives two columns ending at 1400. The length must be positive, or back()
        // below would read an empty vector.
        for (std::int32_t x = 0; x < r.strip_length; x += 700) heads.push_back({x, 700});
        const AxisSpan last = heads.back();
        const auto range = viewport_range(r.continuous, usable, last, heads.front().origin);
        ScrollPhysicsFrame frame{r.dt, r.deceleration, r.spring, -1,
                                 SnapPullInput{r.mode, usable, 0, heads, last.origin + last.extent}, range};
        ScrollPhysicsState state;
        state.motion = {r.velocity, r.offset, false};
        state.position = round_half_away_clamp_i32(r.offset);
        if (r.spring) {
            // The target is clamped first, because a spring aimed outside the range could never
            // rest inside it. For a single 700 point column that is not continuous, the range is 0
            // to 740 and -700 becomes 0. The velocity turns from widths into points per second,
            // with the same reversed direction as the frame's -1.
            state.spring = SpringSnap{static_cast<double>(clamp_to_range(-700, *range)), r.offset,
                                      -r.velocity * 1440, false};
        }
        int still = 0;
        std::int32_t previous = state.position;
        for (int f = 0; f < 5000 && still < 3; ++f) {
            step_scroll_physics(state, frame);
            // Zero velocity alone is not rest, since the centring pull moves the offset without
            // any velocity. The position must also stay the same, for three frames in a row.
            const bool resting = state.motion.velocity == 0 && (!state.spring || state.spring->settled);
            still = (resting && state.position == previous) ? still + 1 : 0;
            previous = state.position;
        }
        if (still < 3) return "did not settle within 5000 frames: " + show_release(r);
        if (state.position < range->lower || state.position > range->upper) {
            return "settled outside its range at " + std::to_string(state.position) + ": " + show_release(r);
        }
    }
    return std::nullopt;
}

TEST(ScrollPhysicsProperties, AReleaseAtAnySpeedSettlesInsideItsRange) {
    testing::check_property<Release>(
        300,
        [](std::mt19937_64& rng) {
            // The ranges reach past the limits on purpose: offsets may start far outside the
            // viewport range, frames may be longer than the 1/30 s cap, and decelerations run
            // beyond 1 to 10.
            std::uniform_real_distribution<double> speed(-200.0, 200.0);
            std::uniform_real_distribution<double> offset(-20000.0, 20000.0);
            std::uniform_real_distribution<double> dt(1.0 / 240.0, 0.25);
            std::uniform_real_distribution<double> deceleration(0.0, 20.0);
            std::uniform_int_distribution<int> coin(0, 1), mode(0, 2), length(700, 30000);
            std::vector<Release> releases(4);
            for (Release& r : releases) {
                // Values in a braced list are evaluated from left to right, so the draws have a
                // fixed order. Changing the order of the fields or draws changes the case that a
                // given seed produces.
                r = {speed(rng), offset(rng), coin(rng) == 1, coin(rng) == 1, static_cast<CenterMode>(mode(rng)),
                     dt(rng), deceleration(rng), length(rng)};
            }
            return releases;
        },
        settles, show_release);
}

}  // namespace
}  // namespace korvix_engine::layout
