#include "engine/ecs/window_state/native_fullscreen.h"

#include <unordered_set>

#include "engine/layout/frame_motion.h"
#include "engine/ecs/window_state/fullscreen_return.h"
#include "engine/ecs/model/resources.h"
#include "engine/manager/display.h"

namespace korvix_engine::window_state {

namespace native_fullscreen_detail {

namespace ev = platform::events;
namespace macos = platform::macos;
using IdSet = std::unordered_set<macos::WindowId>;

// What the frame's events ask to look at.
struct FullscreenCues {
    IdSet focused;         // WindowFocused
    IdSet resized;         // WindowResized, but for the echoes of the engine's own size writes
    bool spaces = false;   // a Space was created, destroyed or switched
};

FullscreenCues read_cues(ecs::MessageReader<platform::Event>& events) {
    FullscreenCues cues;
    for (const platform::Event& event : events.read()) {
        if (const auto* f = event.get_if<ev::WindowFocused>()) {
            cues.focused.insert(macos::WindowId(f->window_id));
        } else if (const auto* r = event.get_if<ev::WindowResized>()) {
            // The echo of a size the engine wrote: the window took the size it was given.
            if (!r->own_echo) cues.resized.insert(macos::WindowId(r->window_id));
        } else if (event.is<ev::SpaceCreated>() || event.is<ev::SpaceDestroyed>() || event.is<ev::SpaceChanged>()) {
            cues.spaces = true;
        }
    }
    return cues;
}

// The windows on the active display's Space when that Space is a native
// full-screen one; empty when it is not or when any question fails.
IdSet full_screen_space_windows(manager::WindowManagerApi& wm) {
    auto display = wm.active_display_id();
    if (!display || !wm.is_fullscreen_space(*display)) return {};
    auto space = wm.active_display_space(*display);
    if (!space) return {};
    auto ids = wm.windows_in_space(*space);
    if (!ids) return {};
    return IdSet(ids->begin(), ids->end());
}

// Takes the window out of every strip that holds it; the values of the last
// such strip, for its way back.
std::optional<model::PreviousManagedStrip> take_out_of_strips(TiledStrips& strips,
                                                               Entity window) {
    std::optional<model::PreviousManagedStrip> previous;
    for (ecs::Mut<model::LayoutStrip> strip : strips) {
        const auto index = strip.get().index_of(window);
        if (!index) continue;
        previous = model::PreviousManagedStrip{strip.get().id, *index, strip.get().virtual_index};
        strip->remove_window(window);
    }
    return previous;
}

}  // namespace native_fullscreen_detail


void track_native_fullscreen(ecs::MessageReader<platform::Event> events,
                              ecs::Res<model::WindowManager> window_manager,
                              FullscreenWatchedWindows windows, NewlyAddedWindows new_windows,
                              FullscreenExcludedWindows excluded, TiledStrips strips,
                              ecs::Commands commands) {
    using namespace native_fullscreen_detail;
    const FullscreenCues cues = read_cues(events);  // consumed even when nothing else happens
    const bool quiet = cues.focused.empty() && cues.resized.empty() && !cues.spaces;
    if (quiet && new_windows.is_empty() && excluded.is_empty()) return;  // an idle frame costs no window scan
    IdSet on_full_screen_space;
    if (cues.spaces && window_manager->api) on_full_screen_space = full_screen_space_windows(*window_manager->api);

    for (auto [entity, window, unmanaged, exclusion, seen, focused, leaving] : windows) {
        if (exclusion) take_out_of_strips(strips, entity);  // whatever put it back

        const manager::WindowApi& api = *window.get().window;
        const macos::WindowId id = api.id();
        const bool cued = cues.resized.contains(id) || (cues.focused.contains(id) && seen == nullptr) ||
                          (cues.spaces &&
                           (exclusion != nullptr || focused != nullptr || on_full_screen_space.contains(id)));
        if (!window.is_added() && !cued) continue;

        // A new window's state was read as it was spawned, after its notifications
        // were registered; a change since then comes as a cue and is asked.
        const bool full_screen = !cued && seen != nullptr ? seen->full_screen : api.is_full_screen();
        auto changes = commands.entity(entity);
        if (full_screen) {
            if (seen == nullptr || !seen->full_screen) changes.try_insert(model::FullscreenSeen{true});
            if (exclusion == nullptr) {
                if (auto previous = take_out_of_strips(strips, entity)) changes.try_insert(*previous);
                const std::uint8_t before =
                    unmanaged ? unmanaged->reason : model::FullscreenExclusion::none_before;
                changes.try_insert(model::FullscreenExclusion{before}, model::Unmanaged{model::Unmanaged::Fullscreen});
                changes.try_remove<model::RepositionMarker, model::ResizeMarker>();
            } else if (leaving != nullptr) {
                changes.try_remove<model::FullscreenLeaving>();  // back into full screen while returning
            }
        } else {
            if (seen == nullptr || seen->full_screen) changes.try_insert(model::FullscreenSeen{false});
            if (exclusion != nullptr && leaving == nullptr)
                changes.try_insert(model::FullscreenLeaving{api.frame(), {}, {}});
        }
    }
}

void finish_fullscreen_exit(ecs::Query<Entity, model::Window, ecs::Mut<model::FullscreenLeaving>,
                                       model::FullscreenExclusion, ecs::Mut<model::Position>,
                                       ecs::Mut<model::Bounds>, ecs::Mut<model::WidthRatio>>
                                leaving,
                            ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ActiveDisplayQuery displays,
                            ecs::Commands commands) {
    using namespace native_fullscreen_detail;
    if (leaving.is_empty()) return;
    auto active = displays.first();
    if (!active) return;
    const auto& [display, dock] = *active;
    const std::optional<model::DockPosition> dock_position = dock ? std::optional(*dock) : std::nullopt;

    for (auto [entity, window, state, exclusion, position, bounds, ratio] : leaving) {
        auto frame = window->update_frame();
        if (!frame) continue;
        const SettleStep step = settle_step(state.get(), *frame, time->delta());
        state.set_if_neq(step.state);
        if (!step.settled) continue;

        layout::Rect settled = *frame;
        const layout::Rect usable = manager::display::actual_display_bounds(display, dock_position, *config);
        const layout::Size size{layout::width_of(settled), layout::height_of(settled)};
        if (auto width = returning_width(size, usable, config->new_window_width_ratio())) {
            window->resize(*width, size.height);
            if (auto reread = window->update_frame()) settled = *reread;
        }
        const std::int32_t w = layout::width_of(settled), h = layout::height_of(settled);
        position.set_if_neq(model::Position{settled.min.x, settled.min.y});
        bounds.set_if_neq(model::Bounds{w, h});
        ratio.set_if_neq(model::WidthRatio{layout::width_share(w, layout::width_of(display.bounds))});

        auto changes = commands.entity(entity);
        changes.try_remove<model::FullscreenExclusion, model::FullscreenLeaving>();
        if (exclusion.previous_reason == model::FullscreenExclusion::none_before)
            changes.try_remove<model::Unmanaged>();
        else
            changes.try_insert(model::Unmanaged{exclusion.previous_reason});
    }
}

}  // namespace korvix_engine::window_state
