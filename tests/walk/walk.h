#pragma once
// A walk: steps (steps.h) given one after the other to the engine on the
// simulated desktop, the checks (checks.h) after each once the engine rests,
// and the windows compared with their first frames once it stops. The same
// walk runs in process on virtual time and from outside against the real
// programs: each gives a Desk, through which the walk acts and looks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/walk/checks.h"
#include "tests/walk/observation.h"
#include "tests/walk/steps.h"

namespace korvix::walk {

// The desktop with the engine on it, as a walk acts on it and looks at it.
class Desk {
public:
    virtual ~Desk() = default;

    // The desktop and what the engine holds, as they are now.
    virtual Observation observe() = 0;
    // The desktop alone (once the engine stopped).
    virtual Observation observe_desktop() = 0;
    // Every window's frame before the engine started.
    virtual std::map<std::uint64_t, Box> frames_before_engine() const = 0;

    // The user and the system.
    virtual void press(const std::string& chord) = 0;
    virtual void swipe(double dx) = 0;
    // The window opened and the frame it opened at.
    virtual std::pair<std::uint64_t, Box> open_window(std::int64_t pid, const std::optional<Box>& frame) = 0;
    virtual void close_window(std::uint64_t id) = 0;
    // The tab added; 0 when the window is gone.
    virtual std::uint64_t add_tab(std::uint64_t id) = 0;
    virtual void select_tab(std::uint64_t id) = 0;
    virtual void close_tab(std::uint64_t id) = 0;
    virtual void user_frame(std::uint64_t id, const Box& frame) = 0;
    virtual std::uint64_t create_space(std::uint32_t display) = 0;
    virtual void switch_space(std::uint32_t display, std::uint64_t space) = 0;
    virtual void move_to_space(std::uint64_t id, std::uint64_t space) = 0;
    virtual void full_screen(std::uint64_t id, bool on) = 0;
    virtual void minimize(std::uint64_t id) = 0;
    virtual void deminimize(std::uint64_t id) = 0;
    virtual void hide(std::int64_t pid) = 0;
    virtual void unhide(std::int64_t pid) = 0;
    // `side` of display `beside`: "left", "right" or "above"; the display plugged in.
    virtual std::uint32_t add_display(std::int32_t width, std::int32_t height, const std::string& side,
                                      std::uint32_t beside) = 0;
    virtual void remove_display(std::uint32_t id, bool keep_spaces) = 0;
    virtual void reconnect_display(std::uint32_t id) = 0;

    // A script: a socket action of the engine.
    virtual void request(const std::string& action, const std::string& args) = 0;

    // A moment for the engine to begin what a step started, not to finish it.
    virtual void moment() = 0;
    // Until the engine rests: none, or what still changes when it never does.
    virtual std::optional<std::string> rest() = 0;
    // The engine stops as it does on SIGTERM, putting every window back.
    virtual void stop() = 0;
    // The frames the walk has run, where it counts them; 0 where it does not.
    virtual std::size_t frames() const { return 0; }
};

struct WalkOptions {
    std::set<std::string> ignored;  // checks not to make ("view,stop"), to look past a known fault
    bool trace = false;             // every step and the windows after it, on standard error
    // KORVIX_WALK_IGNORE and KORVIX_WALK_TRACE.
    static WalkOptions from_environment();
};

struct WalkOutcome {
    std::size_t steps_run = 0;
    std::size_t frames_run = 0;
    // The step after which a check first failed (steps_run for the stop),
    // which one ("view", "drawn", …, "rest", "stop") and how.
    std::optional<std::size_t> failed_at;
    std::string invariant;
    std::string failure;
};

// The steps on `desk`, up to the first one after which a check fails; then
// the engine stops and the windows are compared with their first frames.
WalkOutcome run_walk(Desk& desk, const std::vector<Step>& steps, const WalkOptions& options);

// The shortest list of steps found, by dropping steps, that still fails the
// same check; each try is a walk on a fresh desk.
std::vector<Step> shrink_failure(std::vector<Step> steps, const WalkOutcome& outcome,
                                 const std::function<std::unique_ptr<Desk>()>& fresh_desk, const WalkOptions& options);

// The walk's report of a failure: the seed, the step and the steps before it.
std::string failure_report(std::uint64_t seed, const std::vector<Step>& steps, const WalkOutcome& outcome);
// A shrunk list as lines a kept case can take.
std::string case_lines(const std::vector<Step>& steps);

// The by-hand settings: KORVIX_WALK_STEPS steps (else `steps`) for each of
// KORVIX_WALK_SEEDS seeds (else 1) from KORVIX_WALK_FIRST_SEED on (else
// `first_seed`); KORVIX_WALK_SHRINK shrinks a failing walk; KORVIX_WALK_CASE
// runs only the kept cases whose name holds its text; KORVIX_WALK_LINES walks
// the steps it lists, separated by "|", instead of a seed's.
struct WalkSettings {
    std::uint64_t first_seed = 1;
    std::uint64_t seeds = 1;
    std::uint64_t steps = 100;
    bool shrink = false;
    std::string only_case;
    std::vector<std::string> lines;
    static WalkSettings from_environment(std::uint64_t first_seed, std::uint64_t steps);
};

// A failing walk kept, by the seed it came from, shrunk to the steps that
// still failed.
struct KeptWalk {
    const char* name;
    std::vector<const char*> steps;
};

// Runs the cases (but those KORVIX_WALK_CASE leaves out) each on a fresh desk;
// a report for each that fails.
std::vector<std::string> replay_kept_walks(const std::vector<KeptWalk>& cases,
                                           const std::function<std::unique_ptr<Desk>()>& fresh_desk);

// The seeded walks the settings ask for, each on a fresh desk; a report for
// each that fails (shrunk when asked), and a line of figures for each on
// standard error.
std::vector<std::string> walk_seeds(const WalkSettings& settings,
                                    const std::function<std::unique_ptr<Desk>()>& fresh_desk);

}  // namespace korvix::walk
