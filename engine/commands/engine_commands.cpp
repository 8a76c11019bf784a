/*
 * Ends the engine on request, answers a restart with a warning, and writes the engine's state to
 * the log. The dump is built in layers: internal_state_records walks displays and their strips,
 * column_list gives a strip's shape, window_line describes one window, and PrintStateCommand only
 * logs the finished records. Building the records reads the world without changing it. A set of
 * windows already printed under a strip links the two halves of the dump, so the strips must be
 * walked before the remaining windows.
 */
#include "engine/commands/engine_commands.h"

#include <unordered_set>

#include "base/spdlog.h"
#include "base/utf8/utf8.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "engine/commands/command_handler.h"

namespace korvix_engine::commands {

bool QuitCommand::accepts(const types::Command& command) { return command.is<types::Command::Quit>(); }

void QuitCommand::operator()(const types::Command&, Scene& scene) {
    spdlog::trace("command_quit_handler");
    // The main loop ends on the Exit this sends; the exit clean-up puts the windows back.
    if (scene.window_manager) (void)scene.window_manager->quit();
}

bool RestartCommand::accepts(const types::Command& command) { return command.is<types::Command::Restart>(); }

void RestartCommand::operator()(const types::Command&, Scene&) {
    // The engine's command line takes no "restart": a copy started with it
    // would only refuse and exit. Restarting is the supervising application's.
    spdlog::warn("restart: the engine is restarted by the application that supervises it; nothing was restarted");
}

bool PrintStateCommand::accepts(const types::Command& command) { return command.is<types::Command::PrintState>(); }

void PrintStateCommand::operator()(const types::Command&, Scene& scene) {
    // Each record is passed as an argument, not as the format string, so braces in a window title
    // are printed as they are. A record may span several lines but is a single log call.
    for (const std::string& record : internal_state_records(scene.world)) spdlog::info("{}", record);
}

namespace {

std::string entity_list(const std::vector<Entity>& windows) {
    std::string out = "[";
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (i) out += ", ";
        out += windows[i].to_string();
    }
    return out + "]";
}

// Single and Fullscren columns hold one window and print it bare; Tabs and Stack print a bracketed
// list, as in "Stack([a, b])". The empty string after the switch is reached only by a kind outside
// these four.
std::string column_form(const layout::StripColumn& column) {
    switch (column.kind()) {
        case layout::ColumnKind::Single: return "Single(" + column.window().to_string() + ")";
        case layout::ColumnKind::Fullscren: return "Fullscren(" + column.window().to_string() + ")";
        case layout::ColumnKind::Tabs: return "Tabs(" + entity_list(column.tab_windows()) + ")";
        case layout::ColumnKind::Stack: return "Stack(" + entity_list(column.windows()) + ")";
    }
    return {};
}

const char* reason_name(std::uint8_t reason) {
    switch (reason) {
        case model::Unmanaged::Floating: return "Floating";
        case model::Unmanaged::Minimized: return "Minimized";
        case model::Unmanaged::Hidden: return "Hidden";
        case model::Unmanaged::Fullscreen: return "Fullscreen";
    }
    return "Unknown";
}

// The caller must have checked that window.window is set, because it is dereferenced at once; both
// callers in internal_state_records do. The application is found through the window's ChildOf
// parent, and a missing parent or application leaves the bundle empty instead of dropping the
// line.
std::string window_line(ecs::World& world, Entity entity, const model::Window& window, std::optional<Entity> focused) {
    const manager::WindowApi& api = *window.window;
    const layout::Rect frame = api.frame();
    const auto* unmanaged = world.get<model::Unmanaged>(entity);
    const auto* parent = world.get<ecs::ChildOf>(entity);
    const auto* application = parent ? world.get<model::Application>(parent->parent) : nullptr;
    std::string bundle;
    if (application && application->application) bundle = (*application)->bundle_id().value_or("");
    // A role, subrole or title that could not be read prints as empty text.
    auto text = [](const auto& read) { return read ? *read : std::string(); };
    // An empty `focused` equals no entity, so with nothing focused no line gets the mark. Titles
    // are cut to their first 70 characters.
    return fmt::format("\tid: {}, {}, {}:{}, {}x{}{}{}, bundle: {}, role: {}, subrole: {}, title: '{}'", api.id(),
                       entity.to_string(), frame.min.x, frame.min.y, layout::width_of(frame), layout::height_of(frame),
                       focused == entity ? ", focused" : "",
                       unmanaged ? std::string(", ") + reason_name(unmanaged->reason) : std::string(), bundle,
                       text(api.role()), text(api.subrole()), korvix::utf8::first_characters(text(api.title()), 70));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

std::string column_list(const layout::LayoutStrip& strip) {
    std::string out = "[";
    for (std::size_t i = 0; i < strip.columns().size(); ++i) {
        if (i) out += ", ";
        out += column_form(strip.columns()[i]);
    }
    return out + "]";
}

std::vector<std::string> internal_state_records(ecs::World& world) {
    const auto focused = ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world).first();
    std::vector<std::string> records;
    // Filled while the strips are printed and read at the end to find the windows left over.
    std::unordered_set<Entity> printed;
    for (auto [display_entity, display, active_display] :
         ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>>(world)) {
        for (auto [strip_entity, strip, parent, active, selected] :
             ecs::Query<Entity, model::LayoutStrip, ecs::ChildOf, ecs::Maybe<model::ActiveWorkspaceMarker>,
                        ecs::Maybe<model::SelectedVirtualMarker>>(world)) {
            // The inner query visits the strips of all displays, so this keeps only those of the
            // current one. A strip whose parent is not a display never passes, and its windows
            // turn up under "Remaining:" unless another printed strip holds them.
            if (parent.parent != display_entity) continue;
            std::vector<std::string> lines;
            for (Entity w : strip.all_windows()) {
                const auto* window = world.get<model::Window>(w);
                // A window without a component or a handle gets no line of its own, though
                // column_list still shows its entity in the header.
                if (window == nullptr || !window->window) continue;
                lines.push_back(window_line(world, w, *window, focused));
                printed.insert(w);
            }
            records.push_back(fmt::format("Display {}{}, workspace id {} ({}){}{}: {}:\n{}", display.id,
                                          active_display ? ", active" : "", strip.id, strip_entity.to_string(),
                                          active ? ", active" : "", selected ? ", selected" : "", column_list(strip),
                                          joined(lines)));
        }
    }
    std::vector<std::string> remaining;
    for (auto [entity, window] : ecs::Query<Entity, model::Window>(world))
        if (window.window && !printed.contains(entity)) remaining.push_back(window_line(world, entity, window, focused));
    // Added even when no window is left over, so the heading is always present in the dump.
    records.push_back("Remaining:\n" + joined(remaining));
    if (const auto* pool = world.resource<ecs::TaskPool>())
        records.push_back(fmt::format("Running with {} threads", pool->worker_count()));
    return records;
}

}  // namespace korvix_engine::commands
