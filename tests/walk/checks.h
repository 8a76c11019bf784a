#pragma once
// What must hold after every step of a walk once the engine rests, judged on
// one observation (observation.h), and what must hold once it stops. Each
// check gives the first thing it finds wrong, in words a failure report can
// show; none when all holds. While window management is paused the engine
// lays nothing out, so the layout checks hold nothing against it.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/walk/observation.h"

namespace korvix::walk {

struct CheckFailure {
    std::string invariant;  // the check's name: "view", "drawn", …
    std::string text;
};

// The focused tiled window of a row in view is inside its display's usable
// area along each axis, or, where it is larger than that area, covers it;
// right after the strip was centred on its display, the strip stands centred.
std::optional<std::string> focus_out_of_view(const Observation& seen);
// Every tiled window the engine places wholly or partly in the visible frame
// of its display, on the Space that display shows, is drawn there at the
// engine's size and place less its padding, on that Space, showing: as far as
// the display shows it, since a Mac stops a size at the display's far edges
// and what lies past them shows nowhere.
std::optional<std::string> drawn_elsewhere(const Observation& seen);
// No two tiled windows showing on one display overlap, but for tabs sharing
// a frame and for parked windows, of which only a sliver shows.
std::optional<std::string> tiled_windows_overlap(const Observation& seen);
// Between neighbouring columns in view of a row shown there is exactly the
// gap: each window's padding on either side of it.
std::optional<std::string> gap_between_columns(const Observation& seen);
// No column (a row on a vertical strip) of a scrolling strip is thinner than
// the smallest share of the usable extent that a resize accepts, but for a
// column at the size the user gave one of its windows.
std::optional<std::string> column_too_thin(const Observation& seen);
// No tiled window showing is shown on a display other than its strip's: with a
// Space for each display, a window shows on the display holding most of it.
std::optional<std::string> shown_on_another_display(const Observation& seen);
// Every tiled window in exactly one column of one strip, every other window
// in none, and every window the desktop shows kept by the engine.
std::optional<std::string> misplaced_in_strips(const Observation& seen);

// Every check above, in that order, but those `ignored` names; the first that fails.
std::optional<CheckFailure> check_all(const Observation& seen, const std::set<std::string>& ignored = {});

// Once the engine stopped: every window it laid out when it stopped is back
// at the frame it had when the engine first saw it, fitted to the display
// that frame overlaps most (below its menu bar); a window it did not lay out
// stays where it was, on a display. `first_seen` maps window ids to those
// frames; `left_alone` lists the windows not laid out at the stop; `now` is
// the desktop after the stop (its windows and displays).
std::optional<std::string> not_put_back(const std::map<std::uint64_t, Box>& first_seen,
                                        const std::set<std::uint64_t>& left_alone, const Observation& now);

}  // namespace korvix::walk
