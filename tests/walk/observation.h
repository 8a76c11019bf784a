#pragma once
// What a walk sees after a step: the desktop as the user sees it (every
// window's frame, Space and whether it shows; every display with its visible
// frame and current Space) beside what the engine holds (the frame it places
// each window at, its strips and their columns, the focused window). The walk
// in process reads both from the model and the simulated desktop; the walk
// from outside reads the engine's state document and korvix-sim's listings.
// The checks (checks.h) look at nothing else, so both walks judge alike.

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvix::walk {

// A rectangle in whole points, y down.
struct Box {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    std::int32_t right() const { return x + w; }
    std::int32_t bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    // `by` points off each side (inwards when positive).
    Box inset(std::int32_t dx, std::int32_t dy) const { return {x + dx, y + dy, w - 2 * dx, h - 2 * dy}; }
    friend bool operator==(const Box&, const Box&) = default;
};

inline Box intersection(const Box& a, const Box& b) {
    const std::int32_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const std::int32_t right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}
inline bool overlap(const Box& a, const Box& b) { return !intersection(a, b).empty(); }
std::string text_of(const Box& box);

struct SeenDisplay {
    std::uint32_t id = 0;
    Box bounds;   // the whole display
    Box visible;  // below the menu bar, less the Dock: where windows are seen
    Box usable;   // where the engine lays windows out: the visible frame less the edge paddings
    std::uint64_t current_space = 0;
    std::vector<std::uint64_t> spaces;
};

struct SeenWindow {
    // The desktop's.
    std::uint64_t id = 0;
    std::int64_t pid = 0;
    std::string title;
    Box drawn;
    std::uint64_t space = 0;
    bool on_screen = false;      // ordered in, not minimised, its Space current, its app not hidden
    bool minimized = false;
    bool full_screen = false;
    std::uint64_t tab_group = 0;  // native tabs of one window share a group; 0: none
    bool background_tab = false;  // a native tab behind the one its window shows
    // The engine's.
    bool known = false;            // the engine keeps the window
    bool tiled = false;            // and lays it out (not floating, minimised, hidden or full screen)
    bool focused = false;
    std::optional<Box> placed;     // the frame the engine places it at, padded
};

// A column's windows by the frames they share: a window alone, or tabs
// sharing one frame (the desktop's native tabs of one window, or a stack the
// engine shows as tabs).
struct SeenColumn {
    std::vector<std::vector<std::uint64_t>> frames;
    std::vector<std::uint64_t> windows() const;
};

struct SeenStrip {
    std::uint32_t display = 0;
    std::uint64_t space = 0;
    std::uint32_t row = 0;
    bool vertical = false;
    bool scrolling = true;  // a strip of columns, not a fixed layout nor layout focus
    bool shown = false;     // the row in view of its Space
    bool full_screen = false;  // the strip of a native full-screen Space, holding its one window
    std::vector<SeenColumn> columns;
};

struct Observation {
    std::vector<SeenDisplay> displays;
    std::map<std::uint64_t, SeenWindow> windows;
    std::vector<SeenStrip> strips;
    std::int32_t padding_x = 0, padding_y = 0;  // each window's, around its real frame: half the gap
    std::int32_t sliver = 10;                    // what a parked window leaves showing
    std::vector<std::int64_t> apps;              // the applications with windows to arrange, by pid
    std::uint64_t focused_on_desktop = 0;        // the window the application in front has focused
    bool paused = false;
    // The focused window's strip was swiped, laid out again around a window
    // the user moved or resized, or put back by undo where an earlier
    // arrangement had it, since the focus last moved or a command was given:
    // the focused window may stay out of view.
    bool scrolled_away = false;
    // The step just taken asked the engine to centre the active strip on its
    // display: the strip stands centred, the focused window wherever that
    // leaves it (a strip longer than the display starts before its edge).
    bool strip_centred = false;
    // The windows the user sized, by the size the desktop gave them then: the
    // engine takes a user's size as it is, however narrow.
    std::map<std::uint64_t, Box> user_sized;
    // What only the engine's own model tells, found by the walk that reads it.
    std::vector<std::string> model_faults;

    const SeenDisplay* display(std::uint32_t id) const;
    const SeenWindow* window(std::uint64_t id) const;
    // The strip whose columns hold the window.
    const SeenStrip* strip_of(std::uint64_t window) const;
    // The engine's focused window; none when it focuses none.
    const SeenWindow* focused() const;
};

}  // namespace korvix::walk
