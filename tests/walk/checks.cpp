#include "tests/walk/checks.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/core/size_ratios.h"

namespace korvix::walk {

std::string text_of(const Box& box) {
    std::ostringstream text;
    text << "(" << box.x << ", " << box.y << ", " << box.w << " x " << box.h << ")";
    return text.str();
}

std::vector<std::uint64_t> SeenColumn::windows() const {
    std::vector<std::uint64_t> all;
    for (const auto& shared : frames) all.insert(all.end(), shared.begin(), shared.end());
    return all;
}

const SeenDisplay* Observation::display(std::uint32_t id) const {
    for (const SeenDisplay& d : displays)
        if (d.id == id) return &d;
    return nullptr;
}

const SeenWindow* Observation::window(std::uint64_t id) const {
    const auto found = windows.find(id);
    return found == windows.end() ? nullptr : &found->second;
}

const SeenStrip* Observation::strip_of(std::uint64_t window) const {
    for (const SeenStrip& strip : strips)
        for (const SeenColumn& column : strip.columns)
            for (const auto& shared : column.frames)
                if (std::find(shared.begin(), shared.end(), window) != shared.end()) return &strip;
    return nullptr;
}

const SeenWindow* Observation::focused() const {
    for (const auto& [id, w] : windows)
        if (w.focused) return &w;
    return nullptr;
}

namespace {

std::string name_of(const SeenWindow& w) { return "window " + std::to_string(w.id) + " (" + w.title + ")"; }

// The display a strip lays its windows out on, when it shows the strip's Space.
const SeenDisplay* showing_display(const Observation& seen, const SeenStrip& strip) {
    const SeenDisplay* display = seen.display(strip.display);
    return display && display->current_space == strip.space ? display : nullptr;
}

// The frame a window placed at `placed` (padded) is drawn at.
Box drawn_frame(const Observation& seen, const Box& placed) { return placed.inset(seen.padding_x, seen.padding_y); }

// As the engine keeps a window in view along one axis: inside [low, high], or,
// larger than that, covering it (its start between high - size and low).
bool in_view_along(std::int32_t start, std::int32_t size, std::int32_t low, std::int32_t high) {
    const std::int32_t a = std::min(low, high - size), b = std::max(low, high - size);
    return start >= a && start <= b;
}

// A window the engine parks at an edge of the usable area, leaving no more
// than a sliver of it (with its padding) there, along either axis: off the
// side of a strip, above or below a vertical one, in a row not shown, in the
// corner of a fixed layout.
bool parked(const Observation& seen, const SeenDisplay& display, const SeenWindow& w) {
    if (!w.placed) return false;
    const Box inside = intersection(*w.placed, display.usable);
    return inside.w <= seen.sliver + seen.padding_x || inside.h <= seen.sliver + seen.padding_y;
}

// The tiled windows of strips on the Space their display shows, with the display.
template <class Visit>
void for_each_laid_out(const Observation& seen, Visit visit) {
    for (const SeenStrip& strip : seen.strips) {
        const SeenDisplay* display = showing_display(seen, strip);
        if (!display) continue;
        for (const SeenColumn& column : strip.columns)
            for (std::uint64_t id : column.windows())
                if (const SeenWindow* w = seen.window(id); w && w->tiled && w->placed) visit(strip, *display, *w);
    }
}

// Where a strip centred on its display stands: its columns, end to end, as
// long before the usable area's start as past its end (a point more past the
// end for an odd difference), each column not parked at its place along them.
std::optional<std::string> strip_off_centre(const Observation& seen, const SeenStrip& strip,
                                            const SeenDisplay& display) {
    const auto start_of = [&](const Box& b) { return strip.vertical ? b.y : b.x; };
    const auto extent_of = [&](const Box& b) { return strip.vertical ? b.h : b.w; };
    std::int32_t length = 0;
    for (const SeenColumn& column : strip.columns) {
        const std::vector<std::uint64_t> windows = column.windows();
        const SeenWindow* head = windows.empty() ? nullptr : seen.window(windows.front());
        if (head && head->placed) length += extent_of(*head->placed);
    }
    const std::int32_t origin = start_of(display.usable) + (extent_of(display.usable) - length) / 2;
    std::int32_t offset = 0;
    for (const SeenColumn& column : strip.columns) {
        const std::vector<std::uint64_t> windows = column.windows();
        const SeenWindow* head = windows.empty() ? nullptr : seen.window(windows.front());
        if (!head || !head->placed) continue;
        for (std::uint64_t id : windows) {
            const SeenWindow* w = seen.window(id);
            if (!w || !w->placed || parked(seen, display, *w)) continue;
            if (start_of(*w->placed) == origin + offset) continue;
            return "the strip centred on display " + std::to_string(display.id) + " starts at " +
                   std::to_string(origin) + ", so " + name_of(*w) + " belongs " + std::to_string(origin + offset) +
                   " along it, but the engine places it at " + text_of(*w->placed);
        }
        offset += extent_of(*head->placed);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> focus_out_of_view(const Observation& seen) {
    if (seen.paused || (seen.scrolled_away && !seen.strip_centred)) return std::nullopt;
    const SeenWindow* focused = seen.focused();
    if (!focused || !focused->tiled || !focused->placed || focused->background_tab) return std::nullopt;
    const SeenStrip* strip = seen.strip_of(focused->id);
    if (!strip || !strip->shown) return std::nullopt;
    const SeenDisplay* display = showing_display(seen, *strip);
    if (!display) return std::nullopt;
    // A fixed layout refuses to be centred.
    if (seen.strip_centred && strip->scrolling) return strip_off_centre(seen, *strip, *display);
    // Where the desktop draws it, at the engine's size (a far edge may cut what is drawn).
    const Box at{focused->drawn.x - seen.padding_x, focused->drawn.y - seen.padding_y, focused->placed->w,
                 focused->placed->h};
    const Box& usable = display->usable;
    if (in_view_along(at.x, at.w, usable.x, usable.right()) && in_view_along(at.y, at.h, usable.y, usable.bottom()))
        return std::nullopt;
    return "the focused " + name_of(*focused) + " is drawn at " + text_of(focused->drawn) + " (" + text_of(at) +
           " with its padding), out of display " + std::to_string(display->id) + "'s usable area " +
           text_of(usable);
}

std::optional<std::string> drawn_elsewhere(const Observation& seen) {
    if (seen.paused) return std::nullopt;
    std::optional<std::string> failure;
    for_each_laid_out(seen, [&](const SeenStrip&, const SeenDisplay& display, const SeenWindow& w) {
        if (failure) return;
        const Box wanted = drawn_frame(seen, *w.placed);
        if (!overlap(wanted, display.visible)) return;
        const std::string where = name_of(w) + ", which the engine places at " + text_of(*w.placed) +
                                  " on display " + std::to_string(display.id) + ", ";
        if (w.space != display.current_space) {
            failure = where + "is on Space " + std::to_string(w.space) + ", not the Space " +
                      std::to_string(display.current_space) + " its display shows";
            return;
        }
        if (!w.on_screen && !w.background_tab) {
            failure = where + "does not show";
            return;
        }
        // What the display shows of it: a Mac stops a size at the display's
        // far edges, and what lies past them shows nowhere.
        if (intersection(w.drawn, display.bounds) != intersection(wanted, display.bounds))
            failure = where + "is drawn at " + text_of(w.drawn) + " instead of " + text_of(wanted);
    });
    return failure;
}

std::optional<std::string> tiled_windows_overlap(const Observation& seen) {
    if (seen.paused) return std::nullopt;
    struct Shown {
        const SeenWindow* window;
        const SeenColumn* column;
        std::size_t frame;  // which of the column's shared frames
    };
    std::map<std::uint32_t, std::vector<Shown>> by_display;
    for (const SeenStrip& strip : seen.strips) {
        const SeenDisplay* display = showing_display(seen, strip);
        if (!display) continue;
        for (const SeenColumn& column : strip.columns)
            for (std::size_t f = 0; f < column.frames.size(); ++f)
                for (std::uint64_t id : column.frames[f]) {
                    const SeenWindow* w = seen.window(id);
                    if (!w || !w->tiled || !w->on_screen || parked(seen, *display, *w)) continue;
                    by_display[display->id].push_back({w, &column, f});
                }
    }
    for (const auto& [display, shown] : by_display)
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const Shown& a = shown[i];
                const Shown& b = shown[j];
                if (a.column == b.column && a.frame == b.frame) continue;
                if (!overlap(a.window->drawn, b.window->drawn)) continue;
                return name_of(*a.window) + " at " + text_of(a.window->drawn) + " and " + name_of(*b.window) +
                       " at " + text_of(b.window->drawn) + " overlap on display " + std::to_string(display);
            }
    return std::nullopt;
}

std::optional<std::string> gap_between_columns(const Observation& seen) {
    if (seen.paused) return std::nullopt;
    for (const SeenStrip& strip : seen.strips) {
        if (!strip.scrolling || !strip.shown) continue;
        const SeenDisplay* display = showing_display(seen, strip);
        if (!display) continue;
        const std::int32_t gap = 2 * (strip.vertical ? seen.padding_y : seen.padding_x);
        // Each column's extent along the strip, from its windows in view.
        struct Extent {
            std::int32_t start, end;
            std::uint64_t first;
        };
        std::vector<std::optional<Extent>> extents;
        for (const SeenColumn& column : strip.columns) {
            std::optional<Extent> extent;
            for (std::uint64_t id : column.windows()) {
                const SeenWindow* w = seen.window(id);
                if (!w || !w->tiled || !w->on_screen || parked(seen, *display, *w)) continue;
                const std::int32_t start = strip.vertical ? w->drawn.y : w->drawn.x;
                const std::int32_t end = strip.vertical ? w->drawn.bottom() : w->drawn.right();
                if (!extent) extent = Extent{start, end, id};
                extent->start = std::min(extent->start, start);
                extent->end = std::max(extent->end, end);
            }
            extents.push_back(extent);
        }
        for (std::size_t i = 0; i + 1 < extents.size(); ++i) {
            if (!extents[i] || !extents[i + 1]) continue;
            const std::int32_t between = extents[i + 1]->start - extents[i]->end;
            if (between == gap) continue;
            const SeenWindow& a = *seen.window(extents[i]->first);
            const SeenWindow& b = *seen.window(extents[i + 1]->first);
            return "between the columns of " + name_of(a) + " at " + text_of(a.drawn) + " and " + name_of(b) +
                   " at " + text_of(b.drawn) + " on display " + std::to_string(display->id) + " lie " +
                   std::to_string(between) + " points, not the gap of " + std::to_string(gap);
        }
    }
    return std::nullopt;
}

std::optional<std::string> column_too_thin(const Observation& seen) {
    for (const SeenStrip& strip : seen.strips) {
        if (!strip.scrolling) continue;
        const SeenDisplay* display = seen.display(strip.display);
        if (!display) continue;
        const std::int32_t full = strip.vertical ? display->usable.h : display->usable.w;
        for (const SeenColumn& column : strip.columns) {
            const std::vector<std::uint64_t> windows = column.windows();
            const SeenWindow* head = windows.empty() ? nullptr : seen.window(windows.front());
            if (!head || !head->placed) continue;
            const std::int32_t extent = strip.vertical ? head->placed->h : head->placed->w;
            // A point spared for the rounding of a share into points.
            if (double(extent) + 1 >= korvix_engine::core::kMinimumSizeRatio * full) continue;
            // The size a user gave a window of the column, which the engine keeps.
            const bool users = std::any_of(windows.begin(), windows.end(), [&](std::uint64_t id) {
                const auto sized = seen.user_sized.find(id);
                if (sized == seen.user_sized.end()) return false;
                const Box& size = sized->second;
                return extent == (strip.vertical ? size.h + 2 * seen.padding_y : size.w + 2 * seen.padding_x);
            });
            if (users) continue;
            std::ostringstream text;
            text << "the column of " << name_of(*head) << " on display " << display->id << " (row " << strip.row
                 << (strip.vertical ? ", vertical" : "") << ") is " << extent << " of " << full
                 << " points, a share of " << double(extent) / full;
            return text.str();
        }
    }
    return std::nullopt;
}

std::optional<std::string> shown_on_another_display(const Observation& seen) {
    if (seen.paused) return std::nullopt;
    for (const SeenStrip& strip : seen.strips)
        for (const SeenColumn& column : strip.columns)
            for (std::uint64_t id : column.windows()) {
                const SeenWindow* w = seen.window(id);
                if (!w || !w->tiled || !w->on_screen) continue;
                // With a Space for each display a Mac shows a window on the
                // display that holds most of it, and on that one alone.
                const auto area_on = [&](const Box& bounds) {
                    const Box shared = intersection(w->drawn, bounds);
                    return std::int64_t(shared.w) * shared.h;
                };
                const SeenDisplay* own = seen.display(strip.display);
                const std::int64_t own_area = own ? area_on(own->bounds) : 0;
                for (const SeenDisplay& other : seen.displays) {
                    if (other.id == strip.display || area_on(other.bounds) <= own_area) continue;
                    return name_of(*w) + " of a strip on display " + std::to_string(strip.display) +
                           " is drawn at " + text_of(w->drawn) + ", mostly on display " + std::to_string(other.id) +
                           " " + text_of(other.bounds);
                }
            }
    return std::nullopt;
}

std::optional<std::string> misplaced_in_strips(const Observation& seen) {
    if (!seen.model_faults.empty()) return seen.model_faults.front();
    // While paused the engine takes windows in and puts them in columns once it resumes.
    if (seen.paused) return std::nullopt;
    std::map<std::uint64_t, int> held;
    std::set<std::uint64_t> full_screen_columns;  // the windows of full-screen Spaces' strips
    for (const SeenStrip& strip : seen.strips)
        for (const SeenColumn& column : strip.columns)
            for (std::uint64_t id : column.windows()) {
                ++held[id];
                if (strip.full_screen) full_screen_columns.insert(id);
            }
    for (const auto& [id, w] : seen.windows) {
        const int count = held.contains(id) ? held.at(id) : 0;
        if (!w.known) {
            // The state document leaves out a window in native full screen.
            if (w.on_screen && !w.full_screen)
                return name_of(w) + " shows on the desktop, but the engine keeps no record of it";
            continue;
        }
        // A window in native full screen, laid out by nobody, stays in the one
        // column of its full-screen Space's strip.
        const bool full_screen_column = w.full_screen && full_screen_columns.contains(id);
        const int expected = w.tiled || full_screen_column ? 1 : 0;
        if (count != expected)
            return name_of(w) + " is in " + std::to_string(count) + " columns" + (w.tiled ? "" : " although it is not tiled");
    }
    for (const auto& [id, count] : held)
        if (!seen.window(id)) return "a column holds window " + std::to_string(id) + ", which the desktop does not have";
    return std::nullopt;
}

std::optional<CheckFailure> check_all(const Observation& seen, const std::set<std::string>& ignored) {
    using Check = std::optional<std::string> (*)(const Observation&);
    static const std::pair<const char*, Check> kChecks[] = {
        {"groups", misplaced_in_strips},  {"share", column_too_thin},         {"drawn", drawn_elsewhere},
        {"display", shown_on_another_display}, {"overlap", tiled_windows_overlap}, {"gap", gap_between_columns},
        {"view", focus_out_of_view},
    };
    for (const auto& [name, check] : kChecks) {
        if (ignored.contains(name)) continue;
        if (auto failure = check(seen)) return CheckFailure{name, *failure};
    }
    return std::nullopt;
}

std::optional<std::string> not_put_back(const std::map<std::uint64_t, Box>& first_seen,
                                        const std::set<std::uint64_t>& left_alone, const Observation& now) {
    for (const auto& [id, frame] : first_seen) {
        const SeenWindow* w = now.window(id);
        if (!w) continue;  // closed, or gone with a display unplugged with its Spaces
        if (left_alone.contains(id)) {
            const bool on_a_display = std::any_of(now.displays.begin(), now.displays.end(),
                                                  [&](const SeenDisplay& d) { return overlap(w->drawn, d.bounds); });
            if (on_a_display || w->minimized) continue;
            return name_of(*w) + ", which the engine left alone, stopped at " + text_of(w->drawn) +
                   ", on no display";
        }
        // The display below its menu bar that the frame overlaps most; the last of equals.
        const SeenDisplay* fitted_to = nullptr;
        std::int64_t most = -1;
        for (const SeenDisplay& d : now.displays) {
            const Box below_menu_bar{d.bounds.x, d.visible.y, d.bounds.w, d.bounds.bottom() - d.visible.y};
            const Box shared = intersection(frame, below_menu_bar);
            const std::int64_t area = std::int64_t(shared.w) * shared.h;
            if (area >= most) {
                most = area;
                fitted_to = &d;
            }
        }
        Box expected = frame;
        if (fitted_to) {
            const Box area{fitted_to->bounds.x, fitted_to->visible.y, fitted_to->bounds.w,
                           fitted_to->bounds.bottom() - fitted_to->visible.y};
            expected.w = std::min(expected.w, area.w);
            expected.h = std::min(expected.h, area.h);
            expected.x = std::clamp(expected.x, area.x, std::max(area.x, area.right() - expected.w));
            expected.y = std::clamp(expected.y, area.y, std::max(area.y, area.bottom() - expected.h));
        }
        if (w->drawn != expected)
            return name_of(*w) + " stopped at " + text_of(w->drawn) + " instead of " + text_of(expected);
    }
    return std::nullopt;
}

}  // namespace korvix::walk
