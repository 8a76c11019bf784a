/*
 * Turns virtual row operations from the platform event queue into requests on the rows of the
 * Space in use. Each handler takes one operation of its own family, snapshots the Space's rows in
 * number order, and lets the layout functions choose a row from the plain numbers. Existing strips
 * are read here and not edited. The results go out as commands: an active marker on a row, a newly
 * spawned row, or a move marker on the focused window, which manage_virtual_rows later carries
 * out.
 */
#include "engine/ecs/workspaces/row_commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/intake/strip_spawning.h"
#include "engine/layout/neighbours.h"
#include "engine/layout/virtual_rows.h"

namespace korvix_engine::workspaces {

namespace row_commands_detail {

using types::Operation;

// The strip in use and its Space's rows, sorted by number (equal numbers in query order).
struct SpaceRows {
    Entity in_use;
    const model::LayoutStrip* in_use_strip = nullptr;
    std::vector<Entity> rows;
    std::vector<std::uint32_t> numbers;
    // Index of in_use in both rows and numbers. The two vectors run in parallel, so a position the
    // layout code picks from numbers also picks the entity in rows.
    std::size_t current = 0;
};

// Works in two passes, because the Space to gather rows for is known only once the active strip
// has been found. Gives nothing when no strip carries the active marker, and both handlers then
// stop.
std::optional<SpaceRows> rows_in_use(const RowStrips& strips) {
    std::optional<SpaceRows> found;
    for (auto [entity, strip, active] : strips)
        if (active != nullptr) found = SpaceRows{entity, &strip, {}, {}, 0};
    if (!found) return std::nullopt;
    std::vector<std::pair<Entity, std::uint32_t>> rows;
    for (auto [entity, strip, active] : strips)
        if (strip.id == found->in_use_strip->id) rows.emplace_back(entity, strip.virtual_index);
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // The current row is matched by entity and not by number, since two rows may share a number.
    // With rows queried as 2, 0, 1 and row 2 in use, numbers becomes 0, 1, 2 and current becomes
    // 2.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        found->rows.push_back(rows[i].first);
        found->numbers.push_back(rows[i].second);
        if (rows[i].first == found->in_use) found->current = i;
    }
    return found;
}

// The next operation of the family in the queue, consuming what comes before it.
template <class... Family>
std::optional<Operation> next_of(ecs::MessageReader<platform::Event>& events) {
    while (const platform::Event* event = events.next()) {
        const auto* command = event->get_if<platform::events::Command>();
        // Events that are not commands give null here and are skipped, like operations of another
        // family. The match is returned by value, so the caller does not depend on the event
        // afterwards.
        const Operation* operation = command ? command->command.window_operation() : nullptr;
        if (operation != nullptr && (operation->is<Family>() || ...)) return *operation;
    }
    return std::nullopt;
}

void show_row_number(ecs::Commands& commands, const config::Config& config, std::uint32_t row) {
    // Rows are numbered from 0 and shown from 1. The number is widened before adding, so the
    // highest 32-bit row shows as 4294967296 and does not wrap to 0.
    if (config.workspace_popup_status()) model::flash_message(commands, std::to_string(std::uint64_t(row) + 1), 1.0f);
}

std::optional<Entity> focused_window(const ecs::Query<Entity, ecs::With<model::FocusedMarker>>& focused) {
    for (Entity window : focused) return window;
    return std::nullopt;
}

}  // namespace row_commands_detail

void switch_virtual_workspace_bind(ecs::MessageReader<platform::Event> events, ecs::Res<config::Config> config,
                                   RowStrips strips,
                                   ecs::Query<Entity, model::Display, ecs::With<model::ActiveDisplayMarker>> displays,
                                   ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, ecs::Commands commands) {
    using namespace row_commands_detail;
    // The operation is taken before the rows are looked up, so one that arrives while no strip is
    // in use is used up and not tried again later.
    const auto operation =
        next_of<Operation::Virtual, Operation::FocusOrVirtual, Operation::VirtualNumber, Operation::VirtualAdd>(events);
    if (!operation) return;
    const auto rows = rows_in_use(strips);
    if (!rows) return;

    std::optional<types::Direction> step;
    if (const auto* virtual_step = operation->get_if<Operation::Virtual>()) step = virtual_step->direction;
    if (const auto* focus_or = operation->get_if<Operation::FocusOrVirtual>()) {
        const auto kind = focus_or->direction.kind();
        // Only north and south can lead to another row, so FocusOrVirtual does nothing for other
        // directions, not even a focus change.
        if (kind != types::Direction::Kind::North && kind != types::Direction::Kind::South) return;
        if (const auto window = focused_window(focused)) {
            // A neighbour inside the strip wins over a row change. The step to another row is
            // taken only when no window is focused or the strip has no window in that direction.
            if (const auto neighbour = layout::get_window_in_direction(focus_or->direction, *window, *rows->in_use_strip)) {
                model::focus_entity(commands, *neighbour, true);
                model::reshuffle_around(commands, *neighbour);
                return;
            }
        }
        step = focus_or->direction;
    }

    layout::RowChoice choice;
    if (step) {
        choice = layout::step_row(*step, rows->numbers, rows->current, !rows->in_use_strip->columns().empty(),
                                  config->create_virtual_workspace_automatically());
    } else if (const auto* number = operation->get_if<Operation::VirtualNumber>()) {
        choice = layout::numbered_row(number->index, rows->numbers, rows->current);
    } else {
        // Virtual and FocusOrVirtual have set step and VirtualNumber was tested above, so of the
        // four operations in this family only VirtualAdd gets here.
        choice = layout::added_row(rows->numbers);
    }

    // A missing display is tolerated at this point: showing an existing row uses it just for the
    // log line, while making a row needs it as parent and for the origin.
    auto display = displays.single();
    switch (choice.kind) {
        case layout::RowChoice::Kind::None: return;
        case layout::RowChoice::Kind::Show: {
            const Entity row = rows->rows[choice.position];
            // Adding the marker is what makes show_active_workspace park the other rows and bring
            // this one back.
            commands.entity(row).try_insert(model::ActiveWorkspaceMarker{});
            show_row_number(commands, *config, choice.virtual_index);
            spdlog::debug("Switched virtual workspace on display {} from {} to {}",
                          display ? std::to_string(std::get<1>(*display).id) : std::string("none"),
                          rows->numbers[rows->current], choice.virtual_index);
            return;
        }
        case layout::RowChoice::Kind::Create: {
            if (!display) return;
            const auto& [display_entity, in_use_display] = *display;
            model::spawn_layout_strip(commands,
                                      model::LayoutStrip::for_space(rows->in_use_strip->id, choice.virtual_index),
                                      intake::strip_origin(in_use_display), display_entity, true);
            show_row_number(commands, *config, choice.virtual_index);
            return;
        }
    }
}

// Settles only the target row and the follow mode. The strips stay as they are until
// manage_virtual_rows finds the marker left on the window.
void move_virtual_workspace_bind(ecs::MessageReader<platform::Event> events, ecs::Res<config::Config> config,
                                 RowStrips strips, TiledFocusedWindow focused, ecs::Commands commands) {
    using namespace row_commands_detail;
    const auto operation = next_of<Operation::VirtualMove, Operation::VirtualMoveNumber>(events);
    if (!operation) return;
    const auto window = focused.first();
    const auto rows = rows_in_use(strips);
    if (!window || !rows) return;

    std::optional<std::uint32_t> target;
    types::FollowMode mode = types::FollowMode::Follow;
    if (const auto* move = operation->get_if<Operation::VirtualMove>()) {
        mode = move->follow;
        // The step takes the current row's position in the sorted list, together with its column
        // count, whereas the numbered move below compares against the row's own number.
        target = layout::row_move_target(move->direction, rows->numbers, rows->current, rows->in_use_strip->columns().size(),
                                         config->create_virtual_workspace_automatically());
    } else if (const auto* numbered = operation->get_if<Operation::VirtualMoveNumber>()) {
        mode = numbered->follow;
        target = layout::numbered_move_target(numbered->index, rows->numbers[rows->current]);
    }
    if (!target) return;
    commands.entity(*window).try_insert(model::VirtualMoveMarker{*target, mode});
    // When the move is not to be followed, the row on show stays, so its number is not flashed.
    if (mode == types::FollowMode::Follow) show_row_number(commands, *config, *target);
    spdlog::debug("Moving {} to new virtual space {}", window->to_string(), *target);
}

}  // namespace korvix_engine::workspaces
