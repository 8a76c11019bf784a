/*
 * Turns each RestoredWidth into one queued call of apply_desk_widths, after finding out whether
 * the window's strip is vertical; a window in no strip counts as horizontal.
 */
#include "engine/ecs/session/restored_widths.h"

#include "ecs/world.h"
#include "engine/ecs/arrange/desk_widths.h"

namespace korvix_engine::session {

using namespace model;

void apply_restored_widths(ecs::Query<Entity, RestoredWidth> restored, ecs::Query<LayoutStrip> strips,
                           ecs::Commands commands) {
    for (auto [window, width] : restored) {
        bool vertical = false;
        for (const LayoutStrip& strip : strips) {
            if (!strip.contains(window)) continue;
            vertical = strip.axis == core::LayoutAxis::Vertical;
            break;
        }
        // Removing the component makes this happen once per restore. The width is applied from the
        // queue because apply_desk_widths needs the whole world, which the queries are still
        // reading here.
        commands.entity(window).try_remove<RestoredWidth>();
        commands.queue([window, vertical, width = width](ecs::World& world) {
            arrange::apply_desk_widths(world, window, vertical, width.width, width.ratio);
        });
    }
}

}  // namespace korvix_engine::session
