/*
 * Moves a window into or out of a neighbouring column and toggles the tabbed display of a stack.
 * Both commands first resolve a managed target, then query the strip read-only, change it through
 * edit_active_strip and finish with a reshuffle around the window. A stacking or tab change that
 * cannot be made ends the command before that reshuffle.
 */
#include "engine/commands/stack_commands.h"

#include "base/spdlog.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/model/entity_operations.h"

namespace korvix_engine::commands {

namespace {

// The target when it is a managed window; floating and hidden windows are left alone.
std::optional<Entity> managed_target(const Scene& scene) {
    const auto window = scene.target_or_focused();
    if (!window || !scene.world.has<model::Window>(*window) || scene.world.has<model::Unmanaged>(*window))
        return std::nullopt;
    return window;
}

// The column on whose side the window stacks: the left one unless it is
// missing or full screen, then the right one; none when neither will do.
std::optional<layout::Side> stacking_side(const layout::LayoutStrip& strip, std::size_t index) {
    // The first column has no left neighbour and the last no right one; testing the index first
    // keeps the column lookup within range.
    if (index > 0 && !strip.columns()[index - 1].is_fullscren()) return layout::Side::Previous;
    if (index + 1 < strip.columns().size() && !strip.columns()[index + 1].is_fullscren()) return layout::Side::Next;
    return std::nullopt;
}

}  // namespace

bool StackCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Stack>(command) != nullptr;
}

void StackCommand::operator()(const types::Command& command, Scene& scene) {
    spdlog::debug("stack_windows_handler");
    const auto window = managed_target(scene);
    if (!window) return;
    scene.commands.entity(*window).try_remove<model::FullWidthMarker>();

    if (!window_operation<types::Operation::Stack>(command)->stack) {
        // The result is ignored: the reshuffle below runs whether or not the window was in a
        // stack.
        if (scene.active_strip().contains(*window)) (void)scene.edit_active_strip().unstack(*window);
        model::reshuffle_around(scene.commands, *window);
        return;
    }
    const layout::LayoutStrip& strip = scene.active_strip();
    const auto index = strip.index_of(*window);
    if (!index || strip.columns()[*index].is_fullscren()) return scene.post_notice(kNothingToStack);
    const auto side = stacking_side(strip, *index);
    if (!side) return scene.post_notice(kNothingToStack);
    const layout::Rect area = scene.active_usable_area();
    // The rows of a stack divide the extent across the strip: the height in a horizontal strip,
    // the width in a vertical one.
    const std::int32_t across = strip.axis == core::LayoutAxis::Vertical ? layout::width_of(area) : layout::height_of(area);
    // Asked before the strip is edited, because the answer says which notice to post; the stack
    // call below only tells whether it worked.
    switch (strip.can_stack(*window, *side, layout::stack_row_limit(across))) {
        case layout::StackCheck::NoNeighbour: return scene.post_notice(kNothingToStack);
        case layout::StackCheck::ColumnFull: return scene.post_notice(kColumnFull);
        case layout::StackCheck::Fits: break;
    }
    if (!scene.edit_active_strip().stack(*window, *side)) return;
    model::reshuffle_around(scene.commands, *window);
}

bool ToggleTabsCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::ToggleTabbedDisplay>(command) != nullptr;
}

void ToggleTabsCommand::operator()(const types::Command&, Scene& scene) {
    const auto window = managed_target(scene);
    if (!window) return;
    // Stays empty for a window outside the strip and when the strip reports no toggle; otherwise
    // it holds the new tab state, which picks the message.
    std::optional<bool> tabbed;
    if (scene.active_strip().contains(*window)) tabbed = scene.edit_active_strip().toggle_tabbed_stack(*window);
    if (!tabbed) return scene.post_notice(kStackFirst);
    model::reshuffle_around(scene.commands, *window);
    model::flash_message(scene.commands, *tabbed ? "Tabs on" : "Tabs off", 1.0f);
}

}  // namespace korvix_engine::commands
