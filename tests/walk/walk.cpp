/*
 * Plays a list of steps against a Desk and finds the first check that fails. run_walk performs
 * each step against the observation made after the one before it, waits for rest, observes again
 * and runs the checks, while WalkState carries what a single observation cannot tell. Selectors in
 * a step become window and app ids through that earlier observation, and one that names nothing is
 * passed over without failing the walk. A walk ends by stopping the engine, so replay_kept_walks,
 * walk_seeds and shrink_failure ask for a fresh desk for each walk they run.
 */
#include "tests/walk/walk.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/layout/tests/property.h"

namespace korvix::walk {

namespace {

// The focused window and where it stands in the strips.
struct FocusPlace {
    // Zero means no window has the focus. The fields below stay zero too when the focused window
    // stands in no strip.
    std::uint64_t window = 0;
    std::uint32_t display = 0;
    std::uint64_t space = 0;
    std::uint32_t row = 0;
    std::size_t column = 0;
    // Compares every field, so a window that keeps the focus but lands in another column, row or
    // Space counts as a changed place. run_walk relies on this to clear scrolled_away.
    friend bool operator==(const FocusPlace&, const FocusPlace&) = default;
};

// Takes the focus as seen.focused() gives it, not focused_on_desktop, which the "focused" selector
// uses. The search does not stop at the first hit: were the window listed in several columns, the
// last one would stand.
FocusPlace focus_place(const Observation& seen) {
    FocusPlace place;
    const SeenWindow* focused = seen.focused();
    if (!focused) return place;
    place.window = focused->id;
    for (const SeenStrip& strip : seen.strips)
        for (std::size_t c = 0; c < strip.columns.size(); ++c) {
            const std::vector<std::uint64_t> windows = strip.columns[c].windows();
            if (std::find(windows.begin(), windows.end(), focused->id) == windows.end()) continue;
            place.display = strip.display;
            place.space = strip.space;
            place.row = strip.row;
            place.column = c;
        }
    return place;
}

// What the walk keeps between steps: the displays it plugged in and out, the
// frames the windows first had, whether the user scrolled the focus away.
struct WalkState {
    std::vector<std::uint32_t> plugged;    // by the walk, in order, still plugged in
    std::vector<std::uint32_t> unplugged;  // by the walk, in order
    // Filled from the desk before the first step, then added to as steps open windows and tabs.
    // The stop check compares the desktop with it, so an entry must not be overwritten once made.
    std::map<std::uint64_t, Box> first_seen;
    // The frame each dragged window had once the engine rested after the drag. run_walk copies it
    // into every later observation for the checks.
    std::map<std::uint64_t, Box> user_sized;
    // Lasts over several steps: set by a step that may leave the focus out of view, cleared only
    // by a command to the engine or a change of the focus place.
    bool scrolled_away = false;
    // Set by perform, read by run_walk after the rest and then put back to zero, so a drag that
    // found no window leaves no id of an earlier one here.
    std::uint64_t dragged = 0;  // the window the step just taken moved and sized
    int windows_opened = 0;
};

// Skips the selector's first character and wraps the number round the count, so any number names
// something while there is anything to name: "#7" among 3 gives 7 % 3 = 1. Text without digits
// gives 0. The count must not be zero, which callers check first.
std::size_t index_in(const std::string& selector, std::size_t count) {
    return std::size_t(std::strtoull(selector.c_str() + 1, nullptr, 10)) % count;
}

// The window a selector names among those `fits` lets through; 0 for none.
std::uint64_t find_window(const Observation& seen, const std::string& selector,
                          const std::function<bool(const SeenWindow&)>& fits = {}) {
    if (selector == "focused") {
        // The desktop's own focus, which may name no window in this observation; then the answer
        // is 0, as it is when `fits` turns the window down.
        const SeenWindow* w = seen.window(seen.focused_on_desktop);
        return w && (!fits || fits(*w)) ? w->id : 0;
    }
    // The filter comes before the numbering, so "#2" counts only the windows that fit and may name
    // different windows for different step kinds.
    std::vector<const SeenWindow*> candidates;
    for (const auto& [id, w] : seen.windows)
        if (!fits || fits(w)) candidates.push_back(&w);
    if (selector == "left-edge" || selector == "right-edge") {
        // A window showing that hangs off its display's edge.
        for (const SeenWindow* w : candidates) {
            // Windows not showing or not tiled are left out, even where their frame crosses an
            // edge.
            if (!w->on_screen || !w->tiled) continue;
            for (const SeenDisplay& d : seen.displays) {
                if (!overlap(w->drawn, d.visible)) continue;
                // The window must start before the edge and end past it. On a display visible from
                // 0 to 1920, one drawn from -200 to 600 hangs off the left; one drawn wholly below
                // 0 does not.
                const bool left = w->drawn.x < d.visible.x && w->drawn.right() > d.visible.x;
                const bool right = w->drawn.right() > d.visible.right() && w->drawn.x < d.visible.right();
                if (selector == "left-edge" ? left : right) return w->id;
            }
        }
        return 0;
    }
    // Anything but "#" with at least one character after it names nothing. The test for no
    // candidates also keeps index_in from dividing by zero.
    if (candidates.empty() || selector.size() < 2 || selector[0] != '#') return 0;
    return candidates[index_in(selector, candidates.size())]->id;
}

// Reads "@n" as find_window reads "#n", wrapping round the number of apps. 0 stands for no app,
// and callers then skip the step.
std::int64_t find_app(const Observation& seen, const std::string& selector) {
    if (seen.apps.empty() || selector.size() < 2 || selector[0] != '@') return 0;
    return seen.apps[index_in(selector, seen.apps.size())];
}

// The display a new one stands beside: the outermost towards that side.
std::uint32_t outermost(const Observation& seen, const std::string& side) {
    // A side other than "left" or "above" is taken as right. The comparisons are strict, so of
    // displays level with each other the first listed wins; with no display at all the answer is
    // id 1.
    const SeenDisplay* best = nullptr;
    for (const SeenDisplay& d : seen.displays) {
        if (!best) best = &d;
        else if (side == "left" ? d.bounds.x < best->bounds.x
                 : side == "above" ? d.bounds.y < best->bounds.y
                                   : d.bounds.right() > best->bounds.right())
            best = &d;
    }
    return best ? best->id : 1;
}

// "#1,#4:stack:0.5;#2" as the arrange-desk request's arguments.
std::string desk_arguments(const Observation& seen, const std::string& spec) {
    // The example gives two columns: the first with windows #1 and #4, layout "stack" and
    // sizeRatio 0.5, the second with window #2 alone and neither key set, as its layout and ratio
    // are empty.
    korvix::json::Array columns;
    std::istringstream in(spec);
    std::string column_text;
    while (std::getline(in, column_text, ';')) {
        std::istringstream parts(column_text);
        std::string windows_text, layout, ratio;
        std::getline(parts, windows_text, ':');
        std::getline(parts, layout, ':');
        std::getline(parts, ratio, ':');
        korvix::json::Array windows;
        std::istringstream each(windows_text);
        std::string selector;
        // A selector that names no window is left out, but its column is still sent, perhaps with
        // an empty list. Since numbers wrap, two selectors may give the same id: with three
        // windows, #1 and #4 both do.
        while (std::getline(each, selector, ','))
            if (const std::uint64_t id = find_window(seen, selector)) windows.emplace_back(std::int64_t(id));
        korvix::json::Object column;
        column.set("windows", std::move(windows));
        if (!layout.empty()) column.set("layout", layout);
        // std::stod throws when the text does not start with a number, so a ratio given must be
        // numeric.
        if (!ratio.empty()) column.set("sizeRatio", std::stod(ratio));
        columns.emplace_back(std::move(column));
    }
    korvix::json::Object args;
    args.set("columns", std::move(columns));
    return korvix::json::to_compact(korvix::json::Value(std::move(args)));
}

// The Space after the window's own among every display's, counting round.
std::uint64_t next_space(const Observation& seen, std::uint64_t space) {
    // Display after display in the order observed. With Spaces 1 and 2 on one display and 5 on the
    // next, 2 leads to 5 and 5 back to 1. An unknown Space leads to the first, and a lone Space to
    // itself, which the caller must check for.
    std::vector<std::uint64_t> all;
    for (const SeenDisplay& d : seen.displays) all.insert(all.end(), d.spaces.begin(), d.spaces.end());
    if (all.empty()) return 0;
    const auto at = std::find(all.begin(), all.end(), space);
    return at == all.end() || at + 1 == all.end() ? all.front() : *(at + 1);
}

// Carries out one step. Targets are looked up in `before`, not in the desktop as it changes during
// the step; CloseGliding alone looks again. What later steps or checks need is written to `state`,
// and waiting for rest afterwards is left to run_walk.
void perform(Desk& desk, const Step& step, const Observation& before, WalkState& state) {
    const auto note_first_frame = [&](std::uint64_t id, const Box& frame) {
        // emplace keeps an entry already there, so the earliest frame known for an id stands. An
        // id of 0 means nothing was opened.
        if (id != 0) state.first_seen.emplace(id, frame);
    };
    switch (step.kind) {
        case StepKind::Key: desk.press(step.text); break;
        case StepKind::Request: desk.request(step.text, step.args); break;
        case StepKind::Swipe: desk.swipe(step.dx); break;
        case StepKind::PauseRoundTrip:
            // The same chord twice with a full rest between. The result of that rest is dropped;
            // run_walk judges only the rest after the second press.
            desk.press(step.text);
            (void)desk.rest();
            desk.press(step.text);
            break;
        case StepKind::Display: {
            std::string what = step.text;
            // A toggle unplugs when the walk has a display of its own plugged in and adds one
            // otherwise, so two in a row undo each other.
            if (what == "toggle") what = state.plugged.empty() ? "add" : "remove";
            if (what == "add") {
                // Keeps a long walk from piling up displays: with four present, the step does
                // nothing.
                if (before.displays.size() >= 4) break;
                const Box size = step.frame.value_or(Box{0, 0, 1920, 1080});
                const std::string side = step.text == "toggle" ? "right" : step.side;
                // A toggle has a fixed place, to the right of display 1; a plain "add" takes the
                // side from the step and goes beside the outermost display there.
                const std::uint32_t beside = step.text == "toggle" ? 1 : outermost(before, side);
                if (const std::uint32_t id = desk.add_display(size.w, size.h, side, beside)) state.plugged.push_back(id);
            } else if (what == "remove") {
                // Only displays the walk itself added are removed, the latest first, so those the
                // desk started with stay.
                if (state.plugged.empty()) break;
                desk.remove_display(state.plugged.back(), step.flag);
                state.unplugged.push_back(state.plugged.back());
                state.plugged.pop_back();
            } else if (!state.unplugged.empty()) {
                // Any other text reconnects the display unplugged last. The two lists work as
                // stacks, and the id moves from one to the other so that it can be removed again
                // later.
                desk.reconnect_display(state.unplugged.back());
                state.plugged.push_back(state.unplugged.back());
                state.unplugged.pop_back();
            }
            break;
        }
        case StepKind::Open: {
            const std::int64_t pid = find_app(before, step.target);
            if (pid == 0) break;
            const auto [id, frame] = desk.open_window(pid, step.frame);
            note_first_frame(id, frame);
            break;
        }
        case StepKind::Close:
            if (const std::uint64_t id = find_window(before, step.target)) desk.close_window(id);
            break;
        case StepKind::CloseGliding: {
            // Closes a window while the engine is still acting on the key press. Only a moment
            // passes, not a rest, and the focus is read afresh since the press may have moved it.
            // A full rest here would lose the case this step is for.
            desk.press(step.text);
            desk.moment();
            const Observation now = desk.observe_desktop();
            if (now.focused_on_desktop != 0) desk.close_window(now.focused_on_desktop);
            break;
        }
        case StepKind::Tab: {
            if (step.text == "add") {
                const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) { return !w.minimized; });
                if (id == 0) break;
                // A new tab is noted with the frame its group's window had before the step, so
                // that is what it is held to on stop. The id came from `before`, so the lookup
                // cannot be null.
                const Box frame = before.window(id)->drawn;
                note_first_frame(desk.add_tab(id), frame);
            } else {
                const bool select = step.text == "select";
                const std::uint64_t id = find_window(before, step.target, [&](const SeenWindow& w) {
                    // Selecting needs a tab in the background; closing, which is any other text,
                    // takes any window that belongs to a tab group.
                    return w.tab_group != 0 && (!select || w.background_tab);
                });
                if (id == 0) break;
                if (select) desk.select_tab(id);
                else desk.close_tab(id);
            }
            break;
        }
        case StepKind::Drag: {
            const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) { return w.on_screen; });
            if (id == 0) break;
            const Box& now = before.window(id)->drawn;
            // For a drag the step's frame holds changes, not a place, and must be present, as it
            // is read unchecked.
            const Box& by = *step.frame;
            // Width and height stop at 100: a window 800 wide changed by -750 would be 50 and
            // becomes 100. Position has no such limit.
            desk.user_frame(id, Box{now.x + by.x, now.y + by.y, std::max(100, now.w + by.w), std::max(100, now.h + by.h)});
            state.dragged = id;
            break;
        }
        case StepKind::Space: {
            // Creating and switching act on the first display listed only; moving a window,
            // further down, goes round the Spaces of all displays.
            const SeenDisplay* first = before.displays.empty() ? nullptr : &before.displays.front();
            if (!first) break;
            if (step.text == "create") {
                if (first->spaces.size() < 4) desk.create_space(first->id);
            } else if (step.text == "switch") {
                const auto at = std::find(first->spaces.begin(), first->spaces.end(), first->current_space);
                const std::uint64_t next =
                    at == first->spaces.end() || at + 1 == first->spaces.end() ? first->spaces.front() : *(at + 1);
                // With one Space the next is the current one, and no switch is asked for.
                if (next != first->current_space) desk.switch_space(first->id, next);
            } else if (const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) {
                           return !w.minimized;
                       })) {
                // Any text but "create" and "switch" moves the target window to the next Space,
                // unless that is the one it is on.
                const std::uint64_t to = next_space(before, before.window(id)->space);
                if (to != 0 && to != before.window(id)->space) desk.move_to_space(id, to);
            }
            break;
        }
        case StepKind::FullScreen:
            if (const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) { return !w.minimized; }))
                desk.full_screen(id, step.flag);
            break;
        case StepKind::Minimize:
            if (const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) { return !w.minimized; }))
                desk.minimize(id);
            break;
        case StepKind::Deminimize:
            if (const std::uint64_t id = find_window(before, step.target, [](const SeenWindow& w) { return w.minimized; }))
                desk.deminimize(id);
            break;
        case StepKind::Hide:
            if (const std::int64_t pid = find_app(before, step.target)) desk.hide(pid);
            break;
        case StepKind::Unhide:
            if (const std::int64_t pid = find_app(before, step.target)) desk.unhide(pid);
            break;
        case StepKind::Desk: desk.request("arrange-desk", desk_arguments(before, step.args)); break;
    }
}

// The request that centres the active strip on its display.
bool centres_the_strip(const Step& step) {
    // Looks for the word with its quotes anywhere in the argument text, without parsing it, so a
    // request to centre something else does not match.
    return step.kind == StepKind::Request && step.text == "center" && step.args.find(R"("strip")") != std::string::npos;
}

// A swipe scrolls the strip wherever the user takes it; undo puts every strip
// back where the arrangement it restores had it, focus staying where it is; a
// window the user moved or resized lays its strip out again where the strip
// stands; centring the strip on its display keeps it there while its columns
// keep their widths. Each may leave the focused window out of view.
bool leaves_the_strip_where_it_is(const Step& step) {
    return step.kind == StepKind::Swipe || step.kind == StepKind::Drag ||
           (step.kind == StepKind::Request && step.text == "undo") || centres_the_strip(step);
}

// Whether a step is a command of the user's or a script's to the engine,
// after which the engine brings the focused window into view again.
bool commands_the_engine(const Step& step) {
    // Undo and centring the strip are requests and match here as well. That is why run_walk asks
    // leaves_the_strip_where_it_is first.
    return step.kind == StepKind::Key || step.kind == StepKind::Request || step.kind == StepKind::Desk ||
           step.kind == StepKind::PauseRoundTrip;
}

// Writes one observation to standard error: windows, strips, then displays. Within a column,
// commas join the windows of one frame and bars part the frames, so [3,4 | 7] is two frames, the
// first holding windows 3 and 4.
void trace_observation(const Observation& seen) {
    for (const auto& [id, w] : seen.windows) {
        std::cerr << "    window " << id << " (" << w.title << ") drawn " << text_of(w.drawn) << " Space " << w.space
                  << (w.on_screen ? "" : ", not showing") << (w.minimized ? ", minimised" : "");
        if (w.placed) std::cerr << ", placed " << text_of(*w.placed);
        if (w.known && !w.tiled) std::cerr << ", not tiled";
        if (!w.known) std::cerr << ", unknown to the engine";
        if (w.focused) std::cerr << ", focused";
        std::cerr << "\n";
    }
    for (const SeenStrip& strip : seen.strips) {
        std::cerr << "    strip on display " << strip.display << " Space " << strip.space << " row " << strip.row
                  << (strip.vertical ? ", vertical" : "") << (strip.scrolling ? "" : ", fixed") << (strip.shown ? ", shown" : "")
                  << ":";
        for (const SeenColumn& column : strip.columns) {
            std::cerr << " [";
            for (std::size_t f = 0; f < column.frames.size(); ++f) {
                if (f > 0) std::cerr << " | ";
                for (std::size_t i = 0; i < column.frames[f].size(); ++i) std::cerr << (i ? "," : "") << column.frames[f][i];
            }
            std::cerr << "]";
        }
        std::cerr << "\n";
    }
    for (const SeenDisplay& d : seen.displays)
        std::cerr << "    display " << d.id << " " << text_of(d.bounds) << " usable " << text_of(d.usable) << " Space "
                  << d.current_space << "\n";
    if (seen.paused) std::cerr << "    paused\n";
}

}  // namespace

WalkOptions WalkOptions::from_environment() {
    WalkOptions options;
    if (const char* ignored = std::getenv("KORVIX_WALK_IGNORE")) {
        std::istringstream names(ignored);
        std::string name;
        while (std::getline(names, name, ',')) options.ignored.insert(name);
    }
    // Being set is enough, whatever the value: even "0" turns the trace on.
    options.trace = std::getenv("KORVIX_WALK_TRACE") != nullptr;
    return options;
}

// Runs the steps until one fails, then stops the engine in either case. The loop ends on
// failed_at, so at most one step failure is recorded, and the stop check is made only when there
// was none.
WalkOutcome run_walk(Desk& desk, const std::vector<Step>& steps, const WalkOptions& options) {
    WalkOutcome outcome;
    WalkState state;
    const auto fail = [&](std::size_t at, std::string invariant, std::string text) {
        outcome.failed_at = at;
        outcome.invariant = std::move(invariant);
        outcome.failure = std::move(text);
    };
    // Taken before any step, so that windows opened later add to it through perform and never
    // replace it.
    state.first_seen = desk.frames_before_engine();
    Observation seen = desk.observe();
    for (std::size_t i = 0; i < steps.size() && !outcome.failed_at; ++i) {
        const FocusPlace before = focus_place(seen);
        perform(desk, steps[i], seen, state);
        outcome.steps_run = i + 1;
        const std::optional<std::string> restless = desk.rest();
        seen = desk.observe();
        // The order matters: an undo is both a step that may leave the focus out of view and a
        // command to the engine, and must set the flag, not clear it. A step that is neither and
        // leaves the focus place alone keeps the flag as it was.
        if (leaves_the_strip_where_it_is(steps[i])) state.scrolled_away = true;
        else if (commands_the_engine(steps[i]) || focus_place(seen) != before) state.scrolled_away = false;
        seen.scrolled_away = state.scrolled_away;
        seen.strip_centred = centres_the_strip(steps[i]);
        if (steps[i].kind == StepKind::Drag && state.dragged != 0)
            if (const SeenWindow* w = seen.window(state.dragged)) state.user_sized[w->id] = w->drawn;
        state.dragged = 0;
        seen.user_sized = state.user_sized;
        if (options.trace) {
            std::cerr << i << ": " << describe(steps[i]) << "\n";
            trace_observation(seen);
        }
        // A failure to rest is reported ahead of the checks, which would be looking at windows
        // still changing. With "rest" ignored they run all the same.
        if (restless && !options.ignored.contains("rest")) {
            fail(i, "rest", "the engine never came to rest: " + *restless);
        } else if (auto failure = check_all(seen, options.ignored)) {
            fail(i, failure->invariant, failure->text);
        }
    }
    // Gathered from the last observation before the stop, since whether a window is tiled is
    // judged with the engine still running. These ids go to not_put_back beside the first frames.
    std::set<std::uint64_t> left_alone;
    for (const auto& [id, w] : seen.windows)
        if (!w.tiled) left_alone.insert(id);
    desk.stop();
    outcome.frames_run = desk.frames();
    if (!outcome.failed_at && !options.ignored.contains("stop"))
        if (auto failure = not_put_back(state.first_seen, left_alone, desk.observe_desktop()))
            fail(outcome.steps_run, "stop", "on stop, " + *failure);
    return outcome;
}

std::vector<Step> shrink_failure(std::vector<Step> steps, const WalkOutcome& outcome,
                                 const std::function<std::unique_ptr<Desk>()>& fresh_desk, const WalkOptions& options) {
    if (!outcome.failed_at) return steps;
    // Steps after the failing one never ran, so they go first: a failure at 12 keeps 13 steps. For
    // a failure on stop failed_at + 1 exceeds the size, and the smaller number keeps the list as
    // it is.
    steps.resize(std::min(steps.size(), *outcome.failed_at + 1));
    WalkOptions quiet = options;
    quiet.trace = false;
    return korvix_engine::layout::testing::shrink<Step>(
        std::move(steps), [&](const std::vector<Step>& shorter) -> std::optional<std::string> {
            const std::unique_ptr<Desk> desk = fresh_desk();
            const WalkOutcome again = run_walk(*desk, shorter, quiet);
            // A shorter walk counts only if the same check fails. One that breaks another check
            // gives nullopt just as a walk without failure does, which keeps the search on the
            // fault it began with.
            if (!again.failed_at || again.invariant != outcome.invariant) return std::nullopt;
            return again.failure;
        });
}

std::string failure_report(std::uint64_t seed, const std::vector<Step>& steps, const WalkOutcome& outcome) {
    std::ostringstream text;
    text << "seed " << seed << ", after step " << outcome.failed_at.value_or(0) << " (" << outcome.invariant
         << "): " << outcome.failure << "\nthe steps before it:";
    // The failing step is included, and at most 25 steps are shown: for a failure at 40, end is 41
    // and steps 16 to 40 are listed under their own numbers.
    const std::size_t end = std::min(steps.size(), outcome.failed_at ? *outcome.failed_at + 1 : steps.size());
    for (std::size_t i = end > 25 ? end - 25 : 0; i < end; ++i) text << "\n  " << i << ": " << describe(steps[i]);
    return text.str();
}

std::string case_lines(const std::vector<Step>& steps) {
    std::string lines;
    // Each step becomes a raw string literal, so quotes in request arguments need no escaping. The
    // lines are read back by parse_step, which must therefore accept what describe writes.
    for (const Step& step : steps) lines += "\n  R\"(" + describe(step) + ")\",";
    return lines;
}

WalkSettings WalkSettings::from_environment(std::uint64_t first_seed, std::uint64_t steps) {
    const auto setting = [](const char* name, std::uint64_t fallback) {
        const char* value = std::getenv(name);
        // Text that is not a number reads as 0 and does not fall back, so a KORVIX_WALK_SEEDS of
        // that kind runs no seeded walk.
        return value ? std::strtoull(value, nullptr, 10) : fallback;
    };
    WalkSettings settings;
    settings.first_seed = setting("KORVIX_WALK_FIRST_SEED", first_seed);
    settings.seeds = setting("KORVIX_WALK_SEEDS", 1);
    settings.steps = setting("KORVIX_WALK_STEPS", steps);
    settings.shrink = std::getenv("KORVIX_WALK_SHRINK") != nullptr;
    if (const char* only = std::getenv("KORVIX_WALK_CASE")) settings.only_case = only;
    if (const char* lines = std::getenv("KORVIX_WALK_LINES")) {
        std::istringstream each(lines);
        std::string line;
        while (std::getline(each, line, '|'))
            if (!line.empty()) settings.lines.push_back(line);
    }
    return settings;
}

std::vector<std::string> replay_kept_walks(const std::vector<KeptWalk>& cases,
                                           const std::function<std::unique_ptr<Desk>()>& fresh_desk) {
    // Only only_case is used from these settings, so the seed and step count passed here have no
    // effect.
    const WalkSettings settings = WalkSettings::from_environment(1, 0);
    const WalkOptions options = WalkOptions::from_environment();
    std::vector<std::string> failures;
    for (const KeptWalk& c : cases) {
        if (!settings.only_case.empty() && std::string(c.name).find(settings.only_case) == std::string::npos) continue;
        std::vector<Step> steps;
        for (const char* line : c.steps) steps.push_back(parse_step(line));
        const std::unique_ptr<Desk> desk = fresh_desk();
        const WalkOutcome outcome = run_walk(*desk, steps, options);
        // A kept case is replayed from its lines, not drawn from a seed; the report says seed 0
        // and the name in front tells which case it was.
        if (outcome.failed_at) failures.push_back(std::string(c.name) + ": " + failure_report(0, steps, outcome));
    }
    return failures;
}

std::vector<std::string> walk_seeds(const WalkSettings& settings,
                                    const std::function<std::unique_ptr<Desk>()>& fresh_desk) {
    const WalkOptions options = WalkOptions::from_environment();
    std::vector<std::string> failures;
    const bool listed = !settings.lines.empty();
    // With listed steps the loop runs once, whatever number of seeds is set, and the first seed
    // serves only as a label.
    for (std::uint64_t seed = settings.first_seed; seed < settings.first_seed + (listed ? 1 : settings.seeds); ++seed) {
        std::vector<Step> steps;
        if (listed)
            for (const std::string& line : settings.lines) steps.push_back(parse_step(line));
        else
            steps = draw_steps(seed, settings.steps);
        // The time covers making the desk and the walk, but not any shrinking, which comes after
        // the line of figures.
        const auto started = std::chrono::steady_clock::now();
        const std::unique_ptr<Desk> desk = fresh_desk();
        const WalkOutcome outcome = run_walk(*desk, steps, options);
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cerr << "seed " << seed << ": " << outcome.steps_run << " steps, " << outcome.frames_run << " frames, "
                  << took << " s" << (outcome.failed_at ? ", failed (" + outcome.invariant + ")" : "") << "\n";
        if (!outcome.failed_at) continue;
        std::string report = failure_report(seed, steps, outcome);
        // The desk that failed lives until the end of this pass, so fresh_desk must be able to
        // give others beside it while shrinking.
        if (settings.shrink)
            report += "\nthe fewest steps found that fail the same way:" +
                      case_lines(shrink_failure(steps, outcome, fresh_desk, options));
        failures.push_back(std::move(report));
    }
    return failures;
}

}  // namespace korvix::walk
