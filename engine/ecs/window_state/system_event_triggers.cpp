/*
 * Three systems react to happenings of the whole desktop, each reading the platform events and
 * passing over the kinds it does not handle. Opening Mission Control sets a flag and stops the
 * strips' scrolling; closing it clears the flag and compares the active strip with the window
 * server's list. A theme event only prompts a fresh look at the appearance, which is stored and
 * then used for dimming. A configuration change runs in a fixed order: a link's watch is renewed,
 * the file is loaded, and only then do the displays and the focused window get values read from
 * the configuration.
 */
#include "engine/ecs/window_state/system_event_triggers.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "base/spdlog.h"
#include "engine/core/keyboard_layout.h"
#include "engine/ecs/focus/focus_intake.h"
#include "engine/formats/option_loading.h"
#include "engine/manager/application_os.h"

namespace korvix_engine::window_state {

namespace macos = platform::macos;

namespace system_events_detail {

using namespace model;
namespace events = platform::events;
namespace fs = std::filesystem;

bool shows_mission_control(const platform::Event& event) {
    return event.is<events::MissionControlShowAllWindows>() || event.is<events::MissionControlShowFrontWindows>() ||
           event.is<events::MissionControlShowDesktop>();
}

// Windows of the active strip that the window server no longer lists on its
// Space (dragged to another Space while Mission Control showed) leave the strip.
void drop_windows_moved_away(ecs::Mut<LayoutStrip>& strip, const ecs::Query<Entity, Window>& windows,
                             manager::WindowManagerApi& window_manager) {
    auto on_space = window_manager.windows_in_space(strip.get().id);
    // No list is not the same as an empty list: going on without one would take every window out
    // of the strip.
    if (!on_space) return;
    for (Entity w : strip.get().all_windows()) {
        auto window = windows.get(w);
        // An entity without a Window has no id to look up, so it is reported and stays in the
        // strip.
        if (!window) {
            spdlog::warn("unable to find window: entity {} is not a window", w.to_string());
            continue;
        }
        const macos::WindowId id = std::get<1>(*window)->id();
        if (std::find(on_space->begin(), on_space->end(), id) != on_space->end()) continue;
        spdlog::debug("window {} {} moved, removing from workspace {}", id, w.to_string(), strip.get().id);
        strip->remove_window(w);
    }
}

// The kinds that mean the file may hold new content. A save that replaces the
// file by a rename shows up as Created or Renamed in the folder's watch; taking
// only Modified would miss every save of an editor that works that way.
bool content_may_have_changed(platform::ConfigChange::Kind kind) {
    using Kind = platform::ConfigChange::Kind;
    return kind == Kind::Modified || kind == Kind::Created || kind == Kind::Renamed;
}

// The comparison works on the text alone and never touches the disk: "/a/./b" equals "/a/b", while
// a link and its target stay different paths. That difference is what replace_watcher needs.
bool same_path(const fs::path& a, const fs::path& b) { return a.lexically_normal() == b.lexically_normal(); }

void replace_watcher(const fs::path& changed, const fs::path& target, const fs::path& configuration,
                     ConfigWatcher& watcher, manager::WindowManagerApi& window_manager) {
    spdlog::debug("symlink '{}' changed, replacing the watcher.", target.string());
    // A watch of the configuration file follows its link and polls the target,
    // so the new watch is made on the file itself whichever link in front of it changed.
    const fs::path& watched = same_path(changed, configuration) ? changed : configuration;
    auto fresh = window_manager.watch_config_file(watched);
    // The new watch is made before the old one is given up, so a failure here leaves the existing
    // watcher in place.
    if (!fresh) {
        spdlog::error("watching the config '{}': {}", changed.string(), fresh.error().display());
        return;
    }
    watcher.watcher = std::move(*fresh);
}

void reload(const fs::path& path, const config::Config& config, config::KeyboardLayoutService* layouts) {
    spdlog::info("Reloading configuration file; {}", path.string());
    // Declared outside the branch because `layouts` may point into it until the load below is
    // done.
    std::unique_ptr<config::FixedKeyboardLayoutService> us;
    if (!layouts) {
        us = std::make_unique<config::FixedKeyboardLayoutService>(
            std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
        layouts = us.get();
    }
    if (auto loaded = config::load_config_file(config, path, *layouts); !loaded)
        spdlog::error("loading config '{}': {}", path.string(), loaded.error().display());
}

}  // namespace system_events_detail

bool is_lua_file(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which the
    // bytes of a non-ASCII name can be. "init.LUA" matches; "init.lua.toml" does not, as only the
    // last extension counts.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".lua";
}

void mission_control_trigger(ecs::MessageReader<platform::Event> events,
                             ecs::ResMut<model::MissionControlActive> shown,
                             ecs::Query<Entity, ecs::With<model::Scrolling>> scrolling,
                             ecs::Query<ecs::Mut<LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>> active_strips,
                             ecs::Query<Entity, model::Window> windows,
                             ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    using namespace system_events_detail;
    // Events are taken in order, so after a show and an exit in the same batch the flag ends up
    // false.
    for (const platform::Event& event : events.read()) {
        if (shows_mission_control(event)) {
            shown->active = true;
            for (Entity strip : scrolling) commands.entity(strip).try_remove<Scrolling>();
        } else if (event.is<events::MissionControlExit>()) {
            shown->active = false;
            auto strip = active_strips.begin();
            // The flag is already cleared at this point; without an active strip or a window
            // manager only the comparison is skipped, and later events are still handled.
            if (strip == active_strips.end() || !window_manager->api) continue;
            ecs::Mut<LayoutStrip> active = *strip;
            drop_windows_moved_away(active, windows, *window_manager->api);
        }
    }
}

void follow_appearance(bool dark, ecs::ResMut<model::DarkMode>& stored, const config::Config& config,
                       manager::WindowManagerApi* window_manager,
                       const ecs::Query<model::Window, ecs::Without<model::FocusedMarker>>& unfocused) {
    using namespace system_events_detail;
    // A repeated report of the same appearance ends here, so the windows are not dimmed again.
    if (stored->dark == dark) return;
    // Stored ahead of the returns below, so the flag is right even when there is no window manager
    // or no opacity for this appearance.
    stored->dark = dark;
    spdlog::info("System theme changed: dark_mode={}", dark);
    if (!window_manager) return;
    const auto opacity = config.dim_opacity(dark);
    if (!opacity) return;
    // The ids are gathered first so that one call dims the whole group; the query has already left
    // out the focused window.
    std::vector<macos::WindowId> ids;
    for (const Window& window : unfocused) ids.push_back(window->id());
    window_manager->dim_windows(ids, *opacity);
}

void theme_changed_trigger(ecs::MessageReader<platform::Event> events,
                           ecs::ResMut<model::DarkMode> stored, ecs::Res<model::PlatformHandle> platform,
                           ecs::Res<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                           ecs::Query<model::Window, ecs::Without<model::FocusedMarker>> unfocused) {
    using namespace system_events_detail;
    for (const platform::Event& event : events.read()) {
        if (!event.is<events::ThemeChanged>()) continue;
        // The appearance is read now rather than taken from the event. Two theme events in one
        // batch therefore normally read the same value, and follow_appearance drops the second.
        const bool dark = manager::app::dark_mode_enabled(platform->handlers->ports().workspace());
        follow_appearance(dark, stored, *config, window_manager->api.get(), unfocused);
    }
}

void config_watch_trigger(ecs::MessageReader<platform::Event> events,
                          ecs::ResMut<model::ConfigWatcher> watcher, ecs::Res<model::ConfigurationFile> file,
                          ecs::ResMut<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                          ecs::Query<ecs::Mut<model::Display>> displays,
                          ecs::Query<model::Window, ecs::ChildOf, ecs::With<model::FocusedMarker>> focused,
                          Applications applications) {
    using namespace system_events_detail;
    for (const platform::Event& event : events.read()) {
        const auto* refresh = event.get_if<events::ConfigRefresh>();
        if (!refresh) continue;
        // A removed file needs no unwatching: the watch is on its folder and
        // sees the file again when it comes back.
        if (!content_may_have_changed(refresh->change.kind)) continue;
        if (!file->path) continue;
        const fs::path& configuration = *file->path;
        // One change can name several paths, and each one that is not a Lua file is loaded on its
        // own, in the order given.
        for (const std::string& text : refresh->change.paths) {
            const fs::path path(text);
            if (is_lua_file(path)) continue;
            if (auto target = manager::resolve_symlink(path); target && window_manager->api)
                replace_watcher(path, *target, configuration, *watcher, *window_manager->api);
            reload(path, *config, file->layouts);
        }
        // Read after the loads so that a new height counts at once. With no height configured the
        // override is cleared, which undoes one set by an earlier version of the file.
        const auto menubar = config->menubar_height();
        for (ecs::Mut<Display> display : displays)
            display->menubar_height_override = menubar ? std::optional<std::uint32_t>(*menubar) : std::nullopt;
        // Bindings are refreshed for the focused window alone. Its parent entity leads to the
        // application they depend on; if that parent is not an application, nothing is updated.
        if (auto window = focused.first()) {
            const auto& [handle, parent] = *window;
            if (const Application* app = applications.get(parent.parent))
                focus::update_passthrough_bindings(*handle, *app->application, *config);
        }
    }
}

}  // namespace korvix_engine::window_state
