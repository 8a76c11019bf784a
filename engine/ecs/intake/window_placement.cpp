/*
 * Gives new windows their paddings, size, grid cell, place in a strip and focus, from the matching
 * [windows] entries and the display's geometry, and renews the paddings when the configuration
 * changes. The two systems that shape windows first gather candidates in a plain loop, then
 * question them through ecs::fan_out_by_group with the application entity as the group, and touch
 * the model only outside the fan-out. The system that places windows goes through them one at a
 * time: it skips, floats or inserts each, and then asks for focus. The pure decisions in between
 * hold the arithmetic and the fallbacks.
 */
#include "engine/ecs/intake/window_placement.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/window_state/fullscreen_return.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/manager/display.h"
#include "engine/platform/event.h"

namespace korvix_engine::intake {

namespace placement_detail {

// The whole piece has to be one number: "4x", " 4" and an empty piece all give nullopt, since
// from_chars skips no blanks and the end is compared. It does accept "inf" and "nan", which is why
// isfinite is asked as well.
std::optional<double> finite_number(std::string_view piece) {
    double value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc{} || end != piece.data() + piece.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

layout::Size size_of(const layout::Rect& frame) { return {layout::width_of(frame), layout::height_of(frame)}; }

// Position, Bounds and WidthRatio from a frame read from the system; each
// written only when it changes, so the layout is not woken for nothing.
void adopt_frame(PlacementGeometry& geometry, ecs::Commands& commands, Entity window, const layout::Rect& frame,
                 std::int32_t display_width) {
    // A window that the geometry query does not hold is left alone.
    auto found = geometry.get(window);
    if (!found) return;
    auto [position, bounds, ratio] = *found;
    position.set_if_neq(model::Position{frame.min.x, frame.min.y});
    bounds.set_if_neq(model::Bounds{layout::width_of(frame), layout::height_of(frame)});
    // A frame 800 wide on a display 1600 wide gives 0.5. A display width of zero or less gives 0.0
    // instead of a division by zero.
    const model::WidthRatio width_ratio{
        display_width > 0 ? double(layout::width_of(frame)) / double(display_width) : 0.0};
    // The ratio is the one optional part of the query: a window that has none yet gets it through
    // commands, while position and bounds are written in place.
    if (ratio) {
        ratio.set_if_neq(width_ratio);
    } else {
        commands.entity(window).try_insert(width_ratio);
    }
}

WindowPaddings paddings_of(const manager::WindowApi& window) {
    return {window.vertical_padding(), window.horizontal_padding()};
}

void set_paddings(manager::WindowApi& window, const WindowPaddings& paddings) {
    // Axis 0 takes the vertical padding and axis 1 the horizontal one; swapping them would make
    // paddings_of disagree with what was set.
    window.set_padding(0, paddings.vertical);
    window.set_padding(1, paddings.horizontal);
}

}  // namespace placement_detail

// ---- Pure decisions ------------------------------------------------------------------

std::optional<GridCell> grid_cell_of(std::string_view text) {
    using namespace placement_detail;
    // The text reads columns:rows:x:y:width:height. A piece that is no finite number is dropped
    // and the scan goes on, so the check below counts numbers, not pieces: "4:2::1:0:2:1" still
    // yields six.
    std::vector<double> numbers;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        const std::string_view piece =
            text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (auto number = finite_number(piece)) numbers.push_back(*number);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (numbers.size() != 6) return std::nullopt;
    const double columns = numbers[0], rows = numbers[1], x = numbers[2], y = numbers[3], w = numbers[4],
                 h = numbers[5];
    // Written as a negated "all positive" test ahead of the divisions below, so neither columns
    // nor rows can be zero there.
    if (!(columns > 0 && rows > 0 && w > 0 && h > 0)) return std::nullopt;
    // The cell has to lie inside the grid: with 4 columns, x 3 and width 2 reach 5 and are
    // refused.
    if (x < 0 || y < 0 || x + w > columns || y + h > rows) return std::nullopt;
    // "4:2:1:0:2:1" becomes x 0.25, y 0, width 0.5 and height 0.5.
    return GridCell{x / columns, y / rows, w / columns, h / rows};
}

// Unlike first_set, which stops at the first entry that sets the key, this passes over a grid text
// that grid_cell_of refuses and tries the next entry.
std::optional<GridCell> first_usable_grid_cell(std::span<const config::WindowParams> entries) {
    for (const auto& entry : entries) {
        if (!entry.grid) continue;
        if (auto cell = grid_cell_of(*entry.grid)) return cell;
    }
    return std::nullopt;
}

// The far corner is the near corner plus the cell's own extent, not a fraction of its own. In an
// area 1600 by 1000 that starts at (0, 20), the cell {0.25, 0, 0.5, 0.5} runs from (400, 20) to
// (1200, 520).
layout::Rect grid_cell_frame(const GridCell& cell, const layout::Rect& area) {
    const std::int32_t width = layout::width_of(area), height = layout::height_of(area);
    const std::int32_t x = layout::add_sat(area.min.x, layout::ratio_extent(cell.x, width));
    const std::int32_t y = layout::add_sat(area.min.y, layout::ratio_extent(cell.y, height));
    const std::int32_t w = layout::ratio_extent(cell.width, width);
    const std::int32_t h = layout::ratio_extent(cell.height, height);
    return {{x, y}, {layout::add_sat(x, w), layout::add_sat(y, h)}};
}

// An unset padding is 0, -5 becomes 0 and 70 becomes 50.
std::int32_t clamp_padding(std::optional<std::int32_t> padding) { return std::clamp(padding.value_or(0), 0, 50); }

// Each direction is looked up on its own, so the vertical padding may come from one entry and the
// horizontal one from another.
WindowPaddings entry_paddings(const WindowParamsMatch& match) {
    return {clamp_padding(first_set(match.entries, &config::WindowParams::vertical_padding)),
            clamp_padding(first_set(match.entries, &config::WindowParams::horizontal_padding))};
}

// The share of the display that the focused window leaves over: 0.3 gives 0.7. With no ratio, one
// that is not finite, one of zero or less, or one of 0.95 and up, the answer is the full width,
// 1.0, so a new window is not squeezed into a sliver.
double focused_complement(std::optional<double> focused_ratio) {
    if (focused_ratio && std::isfinite(*focused_ratio) && *focused_ratio > 0 && *focused_ratio < 0.95)
        return 1.0 - *focused_ratio;
    return 1.0;
}

std::int32_t entry_width(const config::InitialWindowWidth& width, double complement, std::int32_t display_width) {
    // An entry whose width has no ratio takes the complement. Both are fractions of the whole
    // display width, not of the usable area.
    return layout::ratio_extent(width.ratio.value_or(complement), display_width);
}

// Where a new window goes in a strip; nullopt tells the caller to append. An entry's index wins
// and is not compared with column_count. Otherwise the place is just right of the focused column:
// column 1 of 4 gives 2, while the last one, 3 of 4, gives nullopt.
std::optional<std::size_t> insertion_index(std::optional<std::uint64_t> entry_index,
                                           std::optional<std::size_t> focused_column, std::size_t column_count) {
    // The minimum keeps the cast from cutting off high bits where size_t is narrower than 64 bits.
    if (entry_index) return static_cast<std::size_t>(std::min<std::uint64_t>(*entry_index, SIZE_MAX));
    if (focused_column && *focused_column + 1 < column_count) return *focused_column + 1;
    return std::nullopt;
}

layout::Rect usable_area(const model::Display& display, const model::DockPosition* dock,
                         const model::DockPosition* shared_dock, const config::Config& config) {
    // The display's own dock position goes before the shared one; with neither, the bounds are
    // worked out without a dock.
    if (!dock) dock = shared_dock;
    return manager::display::actual_display_bounds(display, dock ? std::optional(*dock) : std::nullopt, config);
}

// Other reasons for being unmanaged, such as Floating, do not count as away.
bool away_until_shown(const model::Unmanaged* unmanaged) {
    return unmanaged &&
           (unmanaged->reason == model::Unmanaged::Minimized || unmanaged->reason == model::Unmanaged::Hidden);
}

bool in_full_screen(const manager::WindowApi& window, const model::FullscreenSeen* seen) {
    // A recorded FullscreenSeen decides, even when it says no; the window itself is asked only
    // when there is no record.
    return seen ? seen->full_screen : window.is_full_screen();
}

// ---- apply_window_defaults --------------------------------------------------------------

void apply_window_defaults(PlacementEnabledNewWindows added, PlacementApplications applications,
                           ecs::Query<model::LayoutStrip> strips, PlacementGeometry geometry,
                           PlacementFocusedRatio focused,
                           PlacementActiveDisplay active_display, ecs::Res<config::Config> config,
                           std::optional<ecs::Res<model::DockPosition>> shared_dock,
                           std::optional<ecs::Res<model::Initializing>> initializing, ecs::Res<ecs::TaskPool> pool,
                           ecs::Commands commands) {
    using namespace placement_detail;
    if (added.is_empty()) return;
    const auto display = active_display.single();
    if (!display) return;
    const auto& [display_facts, dock] = *display;
    const layout::Rect usable = usable_area(display_facts, dock, shared_dock ? &**shared_dock : nullptr, *config);
    const std::int32_t display_width = layout::width_of(display_facts.bounds);

    std::optional<double> focused_ratio;
    if (auto only = focused.single(); only && *only) focused_ratio = (*only)->ratio;
    // Worked out once per run, so all windows handled together measure against the same focused
    // window.
    const double complement = focused_complement(focused_ratio);

    // Matching a window may ask it whether it can be resized, a round trip to
    // its application: the applications are asked side by side first, each
    // one's windows in order, and the windows are then decided in query order.
    struct Candidate {
        Entity entity;
        manager::WindowApi* window = nullptr;
        Entity owner;
        const manager::ApplicationApi* application = nullptr;
        WindowParamsMatch match;
    };
    std::vector<Candidate> candidates;
    // Runs parallel to candidates: the fan-out hands out an index that serves both, so the two
    // must be pushed together.
    std::vector<Entity> candidate_owners;
    for (auto [entity, window, parent, seen, unmanaged] : added) {
        // During initialization, minimised and hidden windows get their defaults too.
        if (!initializing && away_until_shown(unmanaged)) continue;
        if (in_full_screen(*window, seen)) continue;
        // A native tab shares its group's frame: the group's column gives its
        // size, not the frame it opened with (a display's edge may hold that short).
        bool tabbed = false;
        for (const model::LayoutStrip& strip : strips) tabbed = tabbed || strip.is_tabbed(entity);
        if (tabbed) continue;
        const model::Application* application = applications.get(parent.parent);
        if (!application || !application->application) continue;
        candidates.push_back(Candidate{entity, window.window.get(), parent.parent, application->application.get(), {}});
        candidate_owners.push_back(parent.parent);
    }
    ecs::fan_out_by_group<Entity>(&*pool, candidate_owners, [&](std::size_t i) {
        Candidate& c = candidates[i];
        // Each call writes only the match of its own slot, and the vector does not grow meanwhile,
        // so the calls need no lock between them.
        c.match = window_params_for(*c.application, *c.window, *config);
    });

    // What each window is to become; the writes are round trips to the window's
    // application, made afterwards with the applications side by side.
    struct Shaping {
        Entity entity;
        manager::WindowApi* window = nullptr;
        std::optional<layout::Rect> grid_frame;  // a floating window's cell
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    std::vector<Shaping> shapings;
    std::vector<Entity> owners;
    for (Candidate& candidate : candidates) {
        const Entity entity = candidate.entity;
        manager::WindowApi* window = candidate.window;
        const WindowParamsMatch& match = candidate.match;
        spdlog::debug("Applying window defaults for '{}'", window->id());

        if (floating_decision(match)) {
            // A floating window keeps the frame it has during initialization, and also when no
            // entry gives it a usable grid cell.
            if (initializing) continue;
            const auto cell = first_usable_grid_cell(match.entries);
            if (!cell) continue;
            shapings.push_back(Shaping{entity, window, grid_cell_frame(*cell, usable)});
            owners.push_back(candidate.owner);
            continue;
        }

        // The frame was read when the window was spawned, a moment ago: the
        // paddings re-frame it without asking the window again.
        set_paddings(*window, entry_paddings(match));
        const layout::Rect frame = window->frame();
        // Done before the width is chosen, so a window that ends up with no target still has its
        // padded frame in the model.
        adopt_frame(geometry, commands, entity, frame, display_width);

        std::optional<std::int32_t> target;
        if (const auto width = first_set(match.entries, &config::WindowParams::width)) {
            target = entry_width(*width, complement, display_width);
        } else {
            // With no width entry, a width may still follow from the frame's size and the usable
            // area; nullopt leaves the window at its present size.
            target = window_state::returning_width(size_of(frame), usable, config->new_window_width_ratio());
        }
        if (!target) continue;
        // Only the width changes; the height is the one the frame already has.
        shapings.push_back(Shaping{entity, window, std::nullopt, *target, layout::height_of(frame)});
        owners.push_back(candidate.owner);
    }

    // A resize that writes reads the frame back itself; one that writes nothing
    // leaves the frame as it was.
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) {
        const Shaping& shaping = shapings[i];
        // A grid cell sets both place and size, whereas the other windows are only resized and are
        // not moved here.
        if (const auto& cell = shaping.grid_frame) {
            shaping.window->reposition(cell->min.x, cell->min.y);
            shaping.window->resize(layout::width_of(*cell), layout::height_of(*cell));
        } else {
            shaping.window->resize(shaping.width, shaping.height);
        }
    });
    // Back outside the fan-out, because geometry and commands are shared between windows. Windows
    // with a grid cell are passed over, so their new frame is not written to the model here.
    for (const Shaping& shaping : shapings)
        if (!shaping.grid_frame) adopt_frame(geometry, commands, shaping.entity, shaping.window->frame(), display_width);
}

// ---- refresh_window_paddings ------------------------------------------------------------

void refresh_window_paddings(PaddedWindows windows, PlacementApplications applications, PlacementGeometry geometry,
                             ecs::Res<config::Config> config, ecs::Local<bool> started, ecs::Res<ecs::TaskPool> pool) {
    using namespace placement_detail;
    // The first run only sets the flag, so a configuration that counts as changed at that point
    // refreshes nothing.
    if (!*started) {
        *started = true;
        return;
    }
    if (!config.is_changed() || windows.is_empty()) return;

    // Matching may ask a window a question: the applications side by side.
    struct Candidate {
        Entity entity;
        manager::WindowApi* window = nullptr;
        const manager::ApplicationApi* application = nullptr;
        WindowPaddings paddings;
        bool away = false;  // minimised or hidden: no layout places it now
    };
    std::vector<Candidate> candidates;
    std::vector<Entity> owners;
    for (auto [entity, window, parent, unmanaged] : windows) {
        // Minimised and hidden windows still take new paddings; windows unmanaged for another
        // reason, such as Floating, are left out below.
        const bool away = unmanaged != nullptr && (unmanaged->reason == model::Unmanaged::Minimized ||
                                                   unmanaged->reason == model::Unmanaged::Hidden);
        if (unmanaged != nullptr && !away) continue;
        const model::Application* application = applications.get(parent.parent);
        if (!application || !application->application || !window.window) continue;
        candidates.push_back(Candidate{entity, window.window.get(), application->application.get(), {}, away});
        owners.push_back(parent.parent);
    }
    ecs::fan_out_by_group<Entity>(&*pool, owners, [&](std::size_t i) {
        Candidate& c = candidates[i];
        c.paddings = entry_paddings(window_params_for(*c.application, *c.window, *config));
    });
    for (const Candidate& c : candidates) {
        // A configuration change that leaves this window's paddings equal neither writes to the
        // window nor marks its geometry.
        if (paddings_of(*c.window) == c.paddings) continue;
        spdlog::debug("Window '{}' takes the paddings {} and {}", c.window->id(), c.paddings.horizontal,
                      c.paddings.vertical);
        set_paddings(*c.window, c.paddings);
        if (c.away) continue;
        // Its place and size in the layout stay; the window inside them changes.
        if (auto found = geometry.get(c.entity)) {
            auto [position, bounds, ratio] = *found;
            // The values stay equal, so set_if_neq would report no change; set_changed marks both
            // regardless, and whatever watches them runs again.
            position.set_changed();
            bounds.set_changed();
        }
    }
}

// ---- apply_window_positions -------------------------------------------------------------

namespace placement_detail {

// Looks through active and inactive strips alike and gives the first one that contains the window.
std::optional<Entity> strip_holding(const PlacementStrips& strips, Entity window) {
    for (auto [strip_entity, strip, active] : strips)
        if (strip.get().contains(window)) return strip_entity;
    return std::nullopt;
}

}  // namespace placement_detail

// Decides for each new window whether it floats, which strip column it gets and whether it takes
// the focus. The checks run from reasons to leave the window alone, through floating, to
// insertion, and a window stopped at one step does not reach the later ones.
void apply_window_positions(PlacementNewWindows added, PlacementApplications applications, PlacementStrips strips,
                            ecs::Query<Entity, model::Window, ecs::With<model::FocusedMarker>> focused,
                            ecs::Res<config::Config> config, std::optional<ecs::Res<model::Initializing>> initializing,
                            std::optional<ecs::Res<session::SessionRestore>> session_restore,
                            std::optional<ecs::Res<formats::OndrikState>> saved_session, ecs::Commands commands) {
    using namespace placement_detail;
    if (added.is_empty()) return;
    const session::SessionRestore* restore = session_restore ? &**session_restore : nullptr;
    const formats::OndrikState* saved = saved_session ? &**saved_session : nullptr;

    for (auto [entity, window, parent, seen, unmanaged] : added) {
        if (!initializing && away_until_shown(unmanaged)) continue;
        bool tabbed = false;
        for (auto [strip_entity, strip, active] : strips) tabbed = tabbed || strip.get().is_tabbed(entity);
        if (tabbed) {
            spdlog::debug("Ignoring tabbed {} attributes.", entity.to_string());
            continue;
        }
        const model::Application* application = applications.get(parent.parent);
        if (!application || !application->application) continue;
        if (in_full_screen(*window, seen)) continue;

        // The restore check needs the process id for its key; a window that gives none skips the
        // check and is placed like any other.
        if (const auto pid = window->pid()) {
            const layout::WindowKey key{(*application)->bundle_id().value_or(""), layout::saved_window_id(window->id()), *pid};
            // A window left to the session restore is neither floated, inserted nor focused here.
            if (session::left_to_session_restore(&*config, restore, saved, key)) continue;
        }

        const WindowParamsMatch match = window_params_for(*application->application, *window, *config);
        // Kept apart from the default flag, although floating_decision would give the same answer,
        // because the marker below depends on which of the two decided.
        const auto floating_entry = first_set(match.entries, &config::WindowParams::floating);
        if (floating_entry.value_or(match.default_floating)) {
            for (auto [strip_entity, strip, active] : strips) {
                // Strips that do not hold the window are only read through get(); just the one
                // being changed is written to.
                if (!strip.get().contains(entity)) continue;
                strip->remove_window(entity);
            }
            commands.entity(entity).try_insert(model::Unmanaged{model::Unmanaged::Floating});
            // Marks windows that float by default alone; one that an entry floats does not get the
            // marker.
            if (!floating_entry && match.default_floating) commands.entity(entity).try_insert(model::EngineFloated{});
            continue;
        }

        // A window already in a strip keeps its column and takes the focus step unless
        // initialization is running. One in no strip is left out of the strips and unfocused
        // during initialization. Otherwise it goes into the active strip, and the focus step
        // follows even if no strip is active.
        bool focus_step = true;
        if (strip_holding(strips, entity)) {
            focus_step = !initializing;
        } else if (initializing) {
            focus_step = false;
        } else {
            std::optional<Entity> active_strip;
            for (auto [strip_entity, strip, active] : strips)
                if (active) {
                    active_strip = strip_entity;
                    break;
                }
            if (active_strip) {
                // The entity was found through this same query just above, so the result is
                // dereferenced without a check.
                auto [strip_entity, strip, active] = *strips.get(*active_strip);
                std::optional<std::size_t> focused_column;
                if (auto focused_window = focused.first()) {
                    // A focused window that sits outside the active strip leaves focused_column
                    // empty, and the new window is appended unless an entry gives an index.
                    if (auto column = strip.get().index_of(std::get<0>(*focused_window))) focused_column = *column;
                }
                const auto index = insertion_index(first_set(match.entries, &config::WindowParams::index),
                                                   focused_column, strip.get().columns().size());
                spdlog::debug("New window {} adding at {}", entity.to_string(), strip_entity.to_string());
                // The strip changes in place, so the next new window in this loop counts this one.
                // With the focused F alone in the strip, A is appended, giving F, A; B then finds
                // F at column 0 of 2 and goes in at 1, giving F, B, A.
                if (index) {
                    spdlog::debug("New window inserted at {}", *index);
                    strip->insert_window_at(*index, entity);
                } else {
                    strip->append_window(entity);
                }
            }
        }
        if (!focus_step) continue;

        if (first_set(match.entries, &config::WindowParams::dont_focus).value_or(false)) {
            // Declining focus means asking for it again on the window that has it now; when no
            // window is focused, nothing is requested.
            if (auto focused_window = focused.first()) {
                const auto& [focused_entity, focused_handle] = *focused_window;
                const auto title = focused_handle->title();
                spdlog::debug("Not focusing new window {}, keeping focus on '{}'", entity.to_string(),
                              title ? *title : std::string());
                model::focus_entity(commands, focused_entity, true);
            }
            continue;
        }
        spdlog::debug("Synthesizing WindowFocused for newly spawned window {}", entity.to_string());
        // Focus is not set directly: the event goes out as a WindowFocused report, so the new
        // window takes the path of any other focus change.
        commands.trigger(model::RequeueEvent{platform::Event(platform::events::WindowFocused{platform::WindowId(window->id())})});
    }
}

}  // namespace korvix_engine::intake
