#pragma once
// A long session of mixed commands on the simulated desktop's default world,
// in process on virtual time, drawn from a seed: every key binding of the
// default configuration, undo, swipes, axis and layout switches (layout focus
// in a grid among them), rows, a second display plugged in and out, and
// pausing. After every step the model must hold together: every column of a
// scrolling strip keeps at least the smallest share a resize accepts, every
// managed window sits in exactly one column of one strip, and a focus or move
// that lands leaves the focused window in view. When the engine stops, every
// window must be back at the frame it had before, but for a window the user
// floated, which the engine lets go of where it is (on a display).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvix_engine::testing::walk {

enum class StepKind : std::uint8_t {
    Key,             // a chord pressed on the desktop's keyboard
    Request,         // a socket action
    Swipe,           // three fingers sideways on the trackpad
    Display,         // a second display plugged in, or unplugged when there is one
    PauseRoundTrip,  // the pause chord, then again: management let go and taken back
};

struct Step {
    StepKind kind = StepKind::Key;
    std::string text;          // Key: the chord as the desktop reads it ("ctrl+alt+h"); Request: the action
    std::string args = "{}";   // Request: its JSON arguments
    double dx = 0;             // Swipe: trackpad widths sideways
    bool moves_focus = false;  // a focus or move: a window it lands on must be in view
};

// One line per step, which parse_step reads back: "key ctrl+alt+h",
// "request set-layout {"mode":"grid"}", "swipe -0.25", "display", "pause".
std::string describe(const Step& step);
Step parse_step(const std::string& line);

// The steps a seed draws.
std::vector<Step> draw_steps(std::uint64_t seed, std::size_t count);

struct WalkOutcome {
    std::size_t steps_run = 0;
    std::size_t frames_run = 0;
    // The step after which an invariant first failed (steps_run for the stop),
    // which one ("share", "place", "view" or "stop") and how.
    std::optional<std::size_t> failed_at;
    std::string invariant;
    std::string failure;
};

// The steps on a fresh desktop and engine, up to the first one that breaks an
// invariant; then the engine stops and the windows' frames are compared with
// those they had before it started. By hand, KORVIX_WALK_IGNORE may name
// invariants not to check ("view,stop") to look past a known fault, and
// KORVIX_WALK_TRACE=1 prints every step and the windows after it.
WalkOutcome run_walk(const std::vector<Step>& steps);

// The shortest list of steps found, by dropping steps, that still breaks the
// same invariant; each try is a walk of its own.
std::vector<Step> shrink_failure(std::vector<Step> steps, const WalkOutcome& outcome);

// The walk's report of a failure: the seed, the step and the steps before it.
std::string failure_report(std::uint64_t seed, const std::vector<Step>& steps, const WalkOutcome& outcome);

}  // namespace korvix_engine::testing::walk
