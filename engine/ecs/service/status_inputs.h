#pragma once
// Whether the last status document still stands, told from what it was built
// from. The model's part is told by the framework's change ticks: a component
// column or resource the builder reads was added to, written or removed since
// the build. What no tick records is read anew and compared: the desktop's
// answers (desktop_readings.h) and the options snapshot. The windows' cached
// frames are told by the count of their changes, which every window of the
// build reports to from then on; a window that cannot report them has its
// frame kept and compared. Strips shown in their layout focus read sizes the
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
#include "engine/manager/frame_change_count.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// What the builder reads from outside the world.
struct OutsideReadings {
    std::uint64_t frame_changes = 0;  // the count when the frames were read
    // The frames of windows that cannot report their changes, in query order.
    std::vector<std::pair<ecs::Entity, layout::Rect>> unreported_frames;
    DesktopReadings desktop;
    std::shared_ptr<const config::InnerConfig> options;  // held, so its address names it
    bool layout_focus = false;
    friend bool operator==(const OutsideReadings&, const OutsideReadings&) = default;
};

// Has every window report its frame changes to `frame_changes` from now on,
// before the count is taken: a change after this call cannot go unnoted.
OutsideReadings read_outside(ecs::World& world, DesktopReadings desktop,
                             const std::shared_ptr<manager::FrameChangeCount>& frame_changes);
// Whether read_outside would give `kept` now (the windows being the same ones,
// as the change ticks tell), without copying what it reads.
bool outside_unchanged(ecs::World& world, const OutsideReadings& kept, const DesktopReadings& desktop,
                       const manager::FrameChangeCount& frame_changes);

// Whether anything the builder reads in the world was added, changed or
// removed at `tick` or later.
bool status_inputs_changed_since(ecs::World& world, ecs::Tick tick);

// The last publication and what it was built from (a resource of its own, kept
// by the publishing systems).
struct StatusBuildRecord {
    ecs::Tick built_at = 0;
    OutsideReadings readings;
    std::shared_ptr<const PublishedStatus> published;
    // What the windows report their frame changes to.
    std::shared_ptr<manager::FrameChangeCount> frame_changes = std::make_shared<manager::FrameChangeCount>();

    // Still what a build would give now, with the desktop's answers taken now.
    bool still_stands(ecs::World& world, const DesktopReadings& desktop) const {
        return published && !readings.layout_focus && !status_inputs_changed_since(world, built_at) &&
               outside_unchanged(world, readings, desktop, *frame_changes);
    }
};

}  // namespace korvix_engine::service
