/*
 * Builds strip models from the engine's state or from a fixed set of sample apps. For a live state
 * it picks an anchor group, which settles the display and the axis, gathers that display's
 * columns, and then places them outwards from one anchor column by weight and gap. The samples
 * compute their positions directly against the reference size. placeFixed works on a model that
 * already has columns and gives them spatial frames, which StageLayout then prefers over start and
 * weight.
 */
#include "app/core/strip/strip_model.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::strip {

using engine_link::EngineState;

namespace {

struct SampleApp {
    std::string_view bundleID;
    std::string_view symbol;
    std::string_view name;
    // The column's weight as a share of the reference length, as used by sample; layoutSample
    // brings its own ratios.
    double ratio;
};

// Order and size matter: layoutSample picks apps by index, and sample clamps its focus to 0 to 5
// and counts five gaps.
constexpr std::array<SampleApp, 6> kSampleApps = {{
    {"com.apple.Safari", "safari", "Safari", 0.46},
    {"com.apple.dt.Xcode", "chevron.left.forwardslash.chevron.right", "Xcode", 0.56},
    {"com.apple.Notes", "note.text", "Notes", 0.36},
    {"com.apple.Terminal", "terminal", "Terminal", 0.44},
    {"com.apple.mail", "envelope", "Mail", 0.46},
    {"com.apple.Music", "music.note", "Music", 0.40},
}};

// The index is not checked, so app must be below the table's size.
StripModel::Window sampleWindow(std::size_t app, std::int64_t id, bool focused) {
    const SampleApp& a = kSampleApps[app];
    return {id, std::string(a.bundleID), std::string(a.symbol), std::string(a.name), focused};
}

// A group that does not report its visibility counts as visible.
bool isVisible(const EngineState::Group& group) { return group.visible.value_or(true); }

// A column being built from a group: its place along the axis in the engine's
// frames, used only to choose the anchor column.
struct LiveColumn {
    StripModel::Column column;
    // For the column chosen as anchor this also becomes its start in the model.
    double origin = 0;
    // Kept in the engine's coordinates until the spatial branch turns it into fractions.
    geometry::Rect frame;
};

}  // namespace

// The selected window wins, then the first focused one, then the first. A selected id that matches
// no window falls through: with windows 4 and 5, selection 9 and 5 focused, the result is 5. The
// pointer is into this column's windows.
const StripModel::Window* StripModel::Column::front() const {
    if (windows.empty()) return nullptr;
    if (selectedWindowID) {
        for (const Window& w : windows)
            if (w.id == *selectedWindowID) return &w;
    }
    for (const Window& w : windows)
        if (w.focused) return &w;
    return &windows.front();
}

std::optional<StripModel> StripModel::make(const EngineState* state, double gap) {
    if (!state || !state->groups) return std::nullopt;
    const std::vector<EngineState::Group>& groups = *state->groups;

    // The first visible focused group, or failing that the first visible one. The loop stops only
    // at a focused group, so an earlier unfocused one is just a fallback.
    const EngineState::Group* anchorGroup = nullptr;
    for (const auto& group : groups) {
        if (!isVisible(group)) continue;
        if (group.focused) {
            anchorGroup = &group;
            break;
        }
        if (!anchorGroup) anchorGroup = &group;
    }
    if (!anchorGroup) return std::nullopt;
    const std::int64_t anchorDisplay = anchorGroup->displayId;

    // Stays null when the state does not list the anchor's display; the spatial frames and the
    // viewport below each have a fallback for that.
    const EngineState::Display* display = nullptr;
    for (const auto& d : state->displays) {
        if (d.id == anchorDisplay) {
            display = &d;
            break;
        }
    }

    auto onAnchorDisplay = [&](const EngineState::Group& g) { return isVisible(g) && g.displayId == anchorDisplay; };

    bool spatial = anchorGroup->layoutMode == settings::LayoutMode::grid ||
                   anchorGroup->layoutMode == settings::LayoutMode::columns;
    // Even in another layout mode, the model becomes spatial when the state's focusWindowId lies
    // in a visible group on this display.
    if (!spatial && state->focusWindowId) {
        for (const auto& g : groups) {
            if (!onAnchorDisplay(g)) continue;
            if (std::find(g.windowIds.begin(), g.windowIds.end(), *state->focusWindowId) != g.windowIds.end()) {
                spatial = true;
                break;
            }
        }
    }
    // A spatial model is never vertical, so weights, origins and the viewport below then read x
    // and width.
    const bool vertical = !spatial && anchorGroup->axis == "vertical";

    // The first window of the state with each id.
    std::unordered_map<std::int64_t, const EngineState::ManagedWindow*> windowsById;
    windowsById.reserve(state->windows.size());
    for (const auto& w : state->windows) windowsById.emplace(w.id, &w);

    std::vector<LiveColumn> live;
    for (const auto& g : groups) {
        if (!onAnchorDisplay(g)) continue;
        LiveColumn c;
        for (std::int64_t id : g.windowIds) {
            auto found = windowsById.find(id);
            // Ids with no window in the state are skipped, and a group left with none gives no
            // column. Indexes into live therefore need not match those into groups.
            if (found == windowsById.end()) continue;
            const EngineState::ManagedWindow& w = *found->second;
            c.column.windows.push_back({w.id, w.bundleId, "macwindow", w.appName, w.focused});
        }
        if (c.column.windows.empty()) continue;
        c.column.id = g.id;
        c.column.tabbed = g.tabbed;
        c.column.selectedWindowID = g.selectedWindowId;
        // The floor of 1 keeps a collapsed frame from becoming a column without length.
        c.column.weight = std::max(1.0, vertical ? g.frame.height : g.frame.width);
        c.origin = vertical ? g.frame.y : g.frame.x;
        c.frame = {g.frame.x, g.frame.y, g.frame.width, g.frame.height};
        live.push_back(std::move(c));
    }
    if (live.empty()) return std::nullopt;

    if (spatial) {
        if (display) {
            const double ox = display->x.value_or(0), oy = display->y.value_or(0);
            // Sizes are raised to at least 1 so nothing is divided by zero. On a display at x 1000
            // and 2000 wide, a frame at x 2000 and 500 wide becomes x 0.5, width 0.25.
            const double w = std::max(display->width, 1.0), h = std::max(display->height, 1.0);
            for (LiveColumn& c : live) {
                c.column.spatialFrame =
                    geometry::Rect{(c.frame.x - ox) / w, (c.frame.y - oy) / h, c.frame.width / w, c.frame.height / h};
            }
        } else {
            // Without the display's size the frames are read against the area
            // the columns cover, so they stay fractions.
            double minX = live.front().frame.minX(), minY = live.front().frame.minY();
            double maxX = live.front().frame.maxX(), maxY = live.front().frame.maxY();
            for (const LiveColumn& c : live) {
                minX = std::min(minX, c.frame.minX());
                minY = std::min(minY, c.frame.minY());
                maxX = std::max(maxX, c.frame.maxX());
                maxY = std::max(maxY, c.frame.maxY());
            }
            const double w = std::max(maxX - minX, 1.0), h = std::max(maxY - minY, 1.0);
            for (LiveColumn& c : live) {
                c.column.spatialFrame =
                    geometry::Rect{(c.frame.x - minX) / w, (c.frame.y - minY) / h, c.frame.width / w, c.frame.height / h};
            }
        }
    }

    Viewport viewport;
    if (display) {
        viewport.start = (vertical ? display->y : display->x).value_or(0);
        viewport.length = vertical ? display->height : display->width;
        viewport.cross = vertical ? display->width : display->height;
    } else {
        double largest = 0;
        for (const LiveColumn& c : live) largest = std::max(largest, c.column.weight);
        // With no display to measure, the widest column sets the length: 800 gives a view 800 long
        // and 500 across.
        viewport = {0, largest, 0.625 * largest};
    }

    const double viewportEnd = viewport.start + viewport.length;
    // Zero or negative when the column is out of view. For a view from 0 to 1000, a column at 900
    // of weight 400 gives 100 and one at 1200 gives -200.
    auto overlap = [&](const LiveColumn& c) {
        return std::min(viewportEnd, c.origin + c.column.weight) - std::max(c.origin, viewport.start);
    };
    // The first column that holds a focused window and is at least partly in view; failing that a
    // lone column, then the one with the largest overlap. On a tie the earlier column stays, and
    // if none overlaps it is index 0.
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < live.size() && !anchor; ++i) {
        const auto& ws = live[i].column.windows;
        const bool holdsFocus = std::any_of(ws.begin(), ws.end(), [](const Window& w) { return w.focused; });
        if (holdsFocus && overlap(live[i]) > 0) anchor = i;
    }
    if (!anchor && live.size() == 1) anchor = 0;
    if (!anchor) {
        double best = 0;
        anchor = 0;
        for (std::size_t i = 0; i < live.size(); ++i) {
            const double o = overlap(live[i]);
            if (o > best) {
                best = o;
                anchor = i;
            }
        }
    }

    StripModel model;
    model.vertical = vertical;
    model.viewport = viewport;
    model.columns.reserve(live.size());
    // The columns are moved out of live here, so after this only the origins and frames there may
    // be read.
    for (LiveColumn& c : live) model.columns.push_back(std::move(c.column));
    // The anchor keeps its real position and the others follow from weights and gap, not from
    // their own origins. An anchor at 100 of weight 500 with gap 10 puts the next column at 610,
    // and a previous one of weight 300 at -210.
    model.columns[*anchor].start = live[*anchor].origin;
    for (std::size_t i = *anchor + 1; i < model.columns.size(); ++i)
        model.columns[i].start = model.columns[i - 1].start + model.columns[i - 1].weight + gap;
    // Testing before decrementing lets the unsigned index count down to 0 without wrapping; with
    // anchor 0 the body does not run.
    for (std::size_t i = *anchor; i-- > 0;)
        model.columns[i].start = model.columns[i + 1].start - gap - model.columns[i].weight;
    return model;
}

StripModel StripModel::sample(bool vertical, std::int64_t focused) {
    constexpr double kGap = 14;
    const double length = vertical ? referenceHeight : referenceWidth;
    const std::int64_t focus = std::clamp<std::int64_t>(focused, 0, 5);

    StripModel model;
    model.vertical = vertical;
    double start = 0, total = 0;
    for (std::size_t i = 0; i < kSampleApps.size(); ++i) {
        Column c;
        c.id = "sample-" + std::to_string(i);
        c.windows.push_back(sampleWindow(i, static_cast<std::int64_t>(i), static_cast<std::int64_t>(i) == focus));
        c.weight = length * kSampleApps[i].ratio;
        c.start = start;
        start += c.weight + kGap;
        total += c.weight;
        model.columns.push_back(std::move(c));
    }
    const Column& f = model.columns[static_cast<std::size_t>(focus)];
    // The shift at which the last column ends exactly at the end of the view: the weights plus the
    // five gaps between six columns, less the view's length.
    const double largest = total + 5 * kGap - length;
    // Centres the focused column, but not so far that blank space opens at either end. For the
    // first column the centring value is 0.23 - 0.5 of the length, which is negative, so the strip
    // stays at 0.
    const double offset = std::clamp(f.start + f.weight / 2 - length / 2, 0.0, std::max(largest, 0.0));
    for (Column& c : model.columns) c.start -= offset;
    model.viewport = Viewport{0, length, vertical ? referenceWidth : referenceHeight};
    return model;
}

StripModel StripModel::layoutSample(bool vertical, double gap, double padding) {
    const double length = vertical ? referenceHeight : referenceWidth;
    const double usable = length - 2 * padding;
    // Terminal; Xcode (focused); Safari and Notes stacked; Mail.
    const std::array<std::vector<std::size_t>, 4> apps = {{{3}, {1}, {0, 2}, {4}}};
    const std::array<double, 4> ratios = {0.42, 0.5, 0.34, 0.46};

    StripModel model;
    model.vertical = vertical;
    std::int64_t nextID = 0;
    // Chosen so the second column starts exactly at the padding: the first one's weight and gap
    // cancel out, leaving that column before the leading edge.
    double start = padding - (gap + usable * ratios[0]);
    for (std::size_t i = 0; i < apps.size(); ++i) {
        Column c;
        c.id = "layout-" + std::to_string(i);
        for (std::size_t app : apps[i]) {
            // Ids run on across the columns, so 1 is the second column's window and the stacked
            // pair gets 2 and 3.
            c.windows.push_back(sampleWindow(app, nextID, nextID == 1));
            ++nextID;
        }
        c.weight = usable * ratios[i];
        c.start = start;
        start += c.weight + gap;
        model.columns.push_back(std::move(c));
    }
    model.viewport = Viewport{0, length, vertical ? referenceWidth : referenceHeight};
    // With spacing set, StageLayout places tiles by gap and padding instead of its fixed insets.
    model.spacing = Spacing{gap, padding};
    return model;
}

void StripModel::placeFixed(settings::LayoutMode mode, std::int64_t slots, double gap, double padding) {
    if (columns.empty()) return;
    // The slot count, not the number of columns, sets the side-by-side width, so fewer columns
    // than slots leave room empty. Columns beyond the count are dropped for good.
    const std::size_t n = static_cast<std::size_t>(std::clamp<std::int64_t>(slots, 1, 4));
    if (columns.size() > n) columns.resize(n);

    const bool sideBySide = mode == settings::LayoutMode::columns || slots < 3;
    const double usableWidth = referenceWidth - 2 * padding;
    const double usableHeight = referenceHeight - 2 * padding;
    const double columnWidth = (usableWidth - gap * static_cast<double>(n - 1)) / static_cast<double>(n);
    const double cellWidth = (usableWidth - gap) / 2;
    const double cellHeight = (usableHeight - gap) / 2;

    for (std::size_t j = 0; j < columns.size(); ++j) {
        geometry::Rect r;
        if (sideBySide) {
            r = {padding + static_cast<double>(j) * (columnWidth + gap), padding, columnWidth, usableHeight};
        } else if (slots == 3) {
            // With three slots outside columns mode the first column takes the left half at full
            // height and the other two share the right half.
            r = j == 0 ? geometry::Rect{padding, padding, cellWidth, usableHeight}
                       : geometry::Rect{padding + cellWidth + gap, padding + static_cast<double>(j - 1) * (cellHeight + gap),
                                        cellWidth, cellHeight};
        } else {
            // Filled row by row: j = 2 is the lower left cell and j = 3 the lower right.
            r = {padding + static_cast<double>(j % 2) * (cellWidth + gap),
                 padding + static_cast<double>(j / 2) * (cellHeight + gap), cellWidth, cellHeight};
        }
        // Stored as fractions of the reference size, the form StageLayout multiplies by its
        // screen.
        columns[j].spatialFrame = geometry::Rect{r.x / referenceWidth, r.y / referenceHeight, r.width / referenceWidth,
                                                 r.height / referenceHeight};
    }
}

// Counts from 1 through the windows of the columns in order, so after a column with one window the
// second window of the next is 3. An unknown id gives 1, the same as the very first window.
std::int64_t StripModel::position(std::int64_t windowID) const {
    std::int64_t index = 1;
    for (const Column& c : columns) {
        for (const Window& w : c.windows) {
            if (w.id == windowID) return index;
            ++index;
        }
    }
    return 1;
}

}  // namespace korvix_app::strip
