/*
 * Decides whether a kept status document may be served again. read_outside records, at build time,
 * what the world's change ticks cannot show; later outside_unchanged takes the same readings anew
 * and compares them, while status_inputs_changed_since checks the ticks of the components and
 * resources the builder reads. Both answers are needed, as each covers inputs the other does not
 * see.
 */
#include "engine/ecs/service/status_inputs.h"

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

template <class... Components>
bool any_column_touched(const ecs::World& world, ecs::Tick since) {
    // A component with no column yet counts as untouched. Removals are asked for separately, since
    // a removed value leaves no changed entry behind.
    auto touched = [&](const ecs::ColumnBase* column) {
        if (column == nullptr) return false;
        const ecs::ColumnTicks& ticks = column->column_ticks();
        return ticks.any_changed(since) || ticks.any_removed(since);
    };
    return (touched(world.find_column(ecs::type_index<Components>())) || ...);
}

template <class... Resources>
bool any_resource_touched(ecs::World& world, ecs::Tick since) {
    return (world.resource_slot<Resources>().ticks.is_changed(since) || ...);
}

}  // namespace

namespace {

// Null without a Config resource. Callers compare the pointers, not the contents, so two missing
// snapshots count as equal.
std::shared_ptr<const config::InnerConfig> options_of(const ecs::World& world) {
    const auto* options = world.resource<config::Config>();
    return options ? options->snapshot() : nullptr;
}

bool shows_layout_focus(ecs::World& world) {
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(world))
        if (strip.fixed && strip.fixed->focus) return true;
    return false;
}

}  // namespace

// The count is taken before the document's text is written from the frames: a frame that moves in
// between raises the count past the kept one, and the next check rebuilds.
OutsideReadings read_outside(ecs::World& world, DesktopReadings desktop,
                             const std::shared_ptr<manager::FrameChangeCount>& frame_changes) {
    OutsideReadings readings;
    // Entities whose window handle is null are passed over; they have no frame to keep.
    for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window>(world))
        if (window.window && !window.window->report_frame_changes_to(frame_changes))
            readings.unreported_frames.emplace_back(entity, window->frame());
    readings.frame_changes = frame_changes->value();
    readings.desktop = std::move(desktop);
    readings.options = options_of(world);
    readings.layout_focus = shows_layout_focus(world);
    return readings;
}

bool outside_unchanged(ecs::World& world, const OutsideReadings& kept, const DesktopReadings& desktop,
                       const manager::FrameChangeCount& frame_changes) {
    // The plain comparisons come first; the walk over the strips runs only when they all agree.
    if (kept.frame_changes != frame_changes.value() || kept.desktop != desktop ||
        kept.options != options_of(world) || kept.layout_focus != shows_layout_focus(world))
        return false;
    // An entity that lost its window since the build counts as a change, as does a frame that
    // differs.
    for (const auto& [entity, frame] : kept.unreported_frames) {
        const model::Window* window = world.get<model::Window>(entity);
        if (window == nullptr || !window->window || window->window->frame() != frame) return false;
    }
    return true;
}

bool status_inputs_changed_since(ecs::World& world, ecs::Tick tick) {
    // Ticks count up; "at the tick or later" takes in writes made at the build's
    // own tick by whoever ran without a tick of its own (set-up code, tests).
    const ecs::Tick since = tick - 1;
    // DockPosition stands in both lists because it is looked for as a component and as a resource.
    return any_column_touched<model::Window, model::Application, ecs::ChildOf, model::Display,
                              model::ActiveDisplayMarker, model::DockPosition, model::LayoutStrip,
                              model::PreviousStripPosition, model::FocusedMarker, model::Unmanaged,
                              model::EngineFloated, model::FullscreenExclusion, model::FrontTab, model::Bounds>(
               world, since) ||
           any_resource_touched<ServiceState, model::Notices, model::DockPosition, model::WindowManager,
                                model::AccessibilityTrust, config::Config>(world, since);
}

}  // namespace korvix_engine::service
