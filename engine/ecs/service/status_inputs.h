#pragma once
// Whether the last status document still stands, told from what it was built
// from. The model's part is told by the framework's change ticks: a component
// column or resource the builder reads was added to, written or removed since
// the build. What no tick records is read anew and compared: the windows'
// cached frames, the desktop's answers (desktop_readings.h) and the options
// snapshot. Strips shown in their layout focus read sizes the
// model may settle quietly, so a document holding one is never reused.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/entity.h"
#include "ecs/tick.h"
#include "ecs/world.h"
#include "engine/core/option_view.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/layout/geometry.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// What the builder reads from outside the world.
struct OutsideReadings {
    std::vector<std::pair<ecs::Entity, layout::Rect>> frames;  // in query order
    DesktopReadings desktop;
    std::shared_ptr<const config::InnerConfig> options;  // held, so its address names it
    bool layout_focus = false;
    friend bool operator==(const OutsideReadings&, const OutsideReadings&) = default;
};

OutsideReadings read_outside(ecs::World& world, DesktopReadings desktop);
// Whether read_outside would give `kept` now, told without copying what it reads.
bool outside_unchanged(ecs::World& world, const OutsideReadings& kept, const DesktopReadings& desktop);

// Whether anything the builder reads in the world was added, changed or
// removed at `tick` or later.
bool status_inputs_changed_since(ecs::World& world, ecs::Tick tick);

// The last publication and what it was built from (a resource of its own, kept
// by the publishing systems).
struct StatusBuildRecord {
    ecs::Tick built_at = 0;
    OutsideReadings readings;
    std::shared_ptr<const PublishedStatus> published;

    // Still what a build would give now, with the desktop's answers taken now.
    bool still_stands(ecs::World& world, const DesktopReadings& desktop) const {
        return published && !readings.layout_focus && !status_inputs_changed_since(world, built_at) &&
               outside_unchanged(world, readings, desktop);
    }
};

}  // namespace korvix_engine::service
