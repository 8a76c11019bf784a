/*
 * Turns the world's focus state into one line of text and appends it to a file when it differs
 * from the line before. last_ starts out empty and a described line never is, so the first frame
 * is written whatever it holds.
 */
#include "engine/ecs/schedule/state_probe.h"

#include <cstdlib>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"

namespace korvix_engine::schedule {

StateProbe StateProbe::from_environment() {
    StateProbe probe;
    const char* path = std::getenv("KORVIX_ENGINE_PROBE");
    if (path == nullptr || *path == '\0') return probe;
    probe.file_.reset(std::fopen(path, "a"));
    if (!probe.file_) spdlog::warn("cannot open the probe file {}", path);
    return probe;
}

std::string StateProbe::describe(ecs::World& w) {
    std::size_t focused = 0;
    std::uint64_t window_id = 0;
    for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window, ecs::With<model::FocusedMarker>>(w)) {
        ++focused;
        // With two focus markers the count is 2 and the id is that of the window visited last.
        if (window.window) window_id = window->id();
    }
    const std::size_t active =
        ecs::Query<ecs::Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(w).count();
    return "focused " + std::to_string(focused) + " " + std::to_string(window_id) + " active " +
           std::to_string(active);
}

void StateProbe::after_frame(ecs::World& world) {
    if (!file_) return;
    std::string line = describe(world);
    if (line == last_) return;
    last_ = std::move(line);
    std::fputs((last_ + "\n").c_str(), file_.get());
    // Without the flush a reader in another process would see the lines late.
    std::fflush(file_.get());
}

}  // namespace korvix_engine::schedule
