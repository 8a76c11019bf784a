/*
 * Answers questions about displays, Spaces and windows by calling the platform ports and turning
 * their raw results into engine types. Nearly every window-server call carries the connection id
 * taken in the constructor, and displays are matched to their Spaces through a UUID. Listing an
 * application's windows combines two sources, the window server's ids and the application's own
 * accessibility windows, and reports the ids that only the first one knows. Failures come back as
 * errors, empty optionals or plain defaults, depending on the method's return type.
 */
#include "engine/manager/window_manager_os.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/spdlog.h"
#include "engine/manager/application_os.h"
#include "engine/manager/window_frame.h"
#include "engine/manager/window_query.h"
#include "engine/platform/error_texts.h"
#include "engine/platform/window_under_point.h"

namespace korvix_engine::manager {

namespace {

// These names go into the error values, so that a failure tells which operation it came from.
constexpr std::string_view kExistingWindows = "korvix_engine::manager::existing_application_window_list";
constexpr std::string_view kFindWindow = "korvix_engine::manager::WindowManagerOS::find_window_at_point";
constexpr std::string_view kDimWindows = "korvix_engine::manager::WindowManagerOS::dim_windows";
constexpr int kFullScreenSpace = 4;
constexpr std::uint32_t kOnScreenWithoutDesktop = macos::window_list_option::on_screen_only |
                                                  macos::window_list_option::exclude_desktop_elements;

std::string psn_debug(macos::Psn psn) {
    return fmt::format("ProcessSerialNumber {{ high: {}, low: {} }}", psn.high, psn.low);
}

std::string point_debug(macos::Point point) {
    return fmt::format("CGPoint {{ x: {}, y: {} }}", point.x, point.y);
}

}  // namespace

std::optional<std::filesystem::path> resolve_symlink(const std::filesystem::path& path) {
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and never report a link. A
    // missing path therefore ends here too, and a dangling link fails at realpath below.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return std::nullopt;
    return std::filesystem::path(resolved);
}

WindowManagerOS::WindowManagerOS(macos::Ports& ports, platform::EventSender events,
                                 platform::ResolverSender resolver)
    : ports_(ports),
      events_(std::move(events)),
      resolver_(std::move(resolver)),
      connection_(ports.window_server().main_connection_id()) {
    spdlog::debug("My connection id: {}", connection_);
}

EngineResult<std::unique_ptr<ApplicationApi>> WindowManagerOS::new_application(const ProcessApi& process) {
    // The application gets its own copies of both senders, so this object can go on creating
    // others. The concrete pointer is then moved into one of the interface type.
    auto application = app::ApplicationOS::create(ports_, connection_, process, events_, resolver_);
    if (!application) return korvix::fail(std::move(application).error());
    return std::unique_ptr<ApplicationApi>(std::move(*application));
}

std::vector<macos::WindowId> WindowManagerOS::get_associated_windows(macos::WindowId window) {
    std::vector<macos::WindowId> ids;
    // No array at all reads as no associated windows.
    const auto associated = ports_.window_server().copy_associated_windows(connection_, window);
    if (!associated) return ids;
    for (const std::int64_t id : *associated) {
        // Ids outside the signed 32-bit range are dropped rather than cut down to some other
        // window's number. A negative one passes and keeps its bit pattern through the two casts.
        if (id >= std::numeric_limits<std::int32_t>::min() && id <= std::numeric_limits<std::int32_t>::max())
            ids.push_back(static_cast<macos::WindowId>(static_cast<std::int32_t>(id)));
    }
    return ids;
}

std::vector<DisplaySpaces> WindowManagerOS::present_displays() {
    std::vector<DisplaySpaces> present;
    auto& displays = ports_.displays();
    auto& window_server = ports_.window_server();
    const auto active = displays.active_display_list();
    for (const macos::DisplayId id : active.displays) {
        const auto bounds = displays.display_bounds(id);
        // A display that lacks bounds, a UUID or a Space list is left out whole, so callers get
        // only displays they can lay windows out on. One display failing does not stop the others.
        if (!bounds) continue;
        Display display;
        display.id = id;
        display.bounds = frame_from_rect(*bounds);
        // An unreadable menu bar height counts as 0 and, unlike the other answers, does not drop
        // the display.
        display.menubar_height = window_server.display_menubar_height(id).height.value_or(0);
        spdlog::debug("menubar height: {}", display.menubar_height);
        const auto uuid = Display::uuid_from_id(displays, id);
        if (!uuid) continue;
        // The answer covers all displays, and the UUID picks this one's Spaces out of it.
        const auto managed = window_server.copy_managed_display_spaces(connection_);
        if (!managed) continue;
        auto spaces = display::display_spaces(*managed, *uuid);
        if (!spaces) continue;
        spdlog::debug("spaces [{}]", fmt::join(*spaces, ", "));
        present.emplace_back(display, std::move(*spaces));
    }
    spdlog::debug("present_displays: {} display(s)", present.size());
    return present;
}

EngineResult<macos::DisplayId> WindowManagerOS::active_display_id() {
    // The window server names the display holding the active menu bar by its UUID string, which is
    // then mapped back to a display id.
    const auto identifier = ports_.window_server().copy_active_menu_bar_display_identifier(connection_);
    if (!identifier)
        return korvix::fail(platform::EngineError::not_found(
            fmt::format("can not find active display for connection {}.", connection_)));
    return Display::id_from_uuid(ports_.displays(), *identifier);
}

EngineResult<macos::SpaceId> WindowManagerOS::active_display_space(macos::DisplayId display) {
    auto uuid = Display::uuid_from_id(ports_.displays(), display);
    // The current Space is looked up by UUID, so an unknown display fails here before the window
    // server is asked.
    if (!uuid) return korvix::fail(std::move(uuid).error());
    return ports_.window_server().managed_display_current_space(connection_, *uuid);
}

bool WindowManagerOS::is_fullscreen_space(macos::DisplayId display) {
    const auto space = active_display_space(display);
    // When the current Space cannot be found the answer is false, the same as for an ordinary
    // Space.
    return space && ports_.window_server().space_type(connection_, *space) == kFullScreenSpace;
}

void WindowManagerOS::warp_mouse(std::int32_t x, std::int32_t y) {
    // macOS holds back local mouse events for a moment after a warp. Setting the interval to zero
    // first and tying mouse and cursor together again afterwards lets the pointer follow the hand
    // at once. Failures are ignored, as the caller gets no result.
    auto& displays = ports_.displays();
    (void)displays.set_local_events_suppression_interval(0.0);
    (void)displays.warp_mouse_cursor_position(macos::Point{double(x), double(y)});
    (void)displays.associate_mouse_and_cursor_position(true);
}

EngineResult<ApplicationWindows> WindowManagerOS::existing_application_window_list(
    ApplicationApi& application, std::span<const macos::SpaceId> spaces, const config::Config& config) {
    // Without a Space the search below has nowhere to look, so this is reported as its own error,
    // apart from an application that has no windows.
    if (spaces.empty())
        return korvix::fail(platform::EngineError::not_found(std::string(kExistingWindows) + ": no spaces returned"));
    const auto no_windows = [&] {
        return korvix::fail(
            platform::EngineError::invalid_input(fmt::format("No windows found for {}", display_name(application))));
    };
    // Without a connection of its own the application owns no window-server window;
    // asking with owner 0 would take every other application's windows for its own.
    const auto owner = application.connection();
    if (!owner) return no_windows();
    // These ids are the reference list: they come from the window server and do not depend on the
    // application answering accessibility calls.
    auto ids = window_iterator_for_connection(ports_.window_server(), connection_, spaces, *owner);
    if (!ids) return korvix::fail(std::move(ids).error());
    if (ids->empty()) return no_windows();
    spdlog::debug("{} has global windows: [{}]", display_name(application), fmt::join(*ids, ", "));

    // Each window is observed as it is found, so that one read after that
    // serves both its admission and its first state.
    ApplicationWindows result{application.observed_window_list(config), {}};
    // Unresolved: every window-server id that no accessibility window reports,
    // even when the counts happen to agree.
    for (const macos::WindowId id : *ids) {
        // With ids 10, 11 and 12 from the window server and observed windows 10 and 12, only 11
        // ends up unresolved. An observed window that the window server did not list stays in the
        // result.
        const bool resolved = std::any_of(result.windows.begin(), result.windows.end(),
                                          [&](const ObservedWindow& observed) { return observed.window->id() == id; });
        if (!resolved) result.unresolved.push_back(id);
    }
    if (result.unresolved.empty()) {
        spdlog::debug("All windows for {} are now resolved", psn_debug(application.psn()));
    } else {
        spdlog::debug("{} has {} windows that are not yet resolved", psn_debug(application.psn()),
                      result.unresolved.size());
    }
    return result;
}

EngineResult<macos::WindowId> WindowManagerOS::find_window_at_point(macos::Point point) {
    const auto found = platform::window_under_point(ports_.window_server(), connection_, point);
    // Two failures are kept apart: a call that went wrong carries its status code, while a point
    // with no window under it gives an invalid-window error.
    if (found.status != macos::cg_error::success) return korvix::fail(platform::macos_error(kFindWindow, found.status));
    if (found.window_id == 0) {
        spdlog::debug("could not find a window at {}", point_debug(point));
        return korvix::fail(platform::EngineError::invalid_window());
    }
    return found.window_id;
}

EngineResult<std::vector<macos::WindowId>> WindowManagerOS::windows_in_space(macos::SpaceId space) {
    const macos::SpaceId spaces[] = {space};
    // Owner 0 stands for no particular application, so the windows of all of them are listed.
    return window_iterator_for_connection(ports_.window_server(), connection_, spaces, 0);
}

bool WindowManagerOS::is_window_ordered_out(macos::WindowId window) {
    const auto ordered = ports_.window_server().window_is_ordered_in(connection_, window);
    // Only a successful answer can make a window ordered out. When the query fails the window
    // counts as still ordered in, so a passing error does not make it look hidden.
    return ordered.status == macos::cg_error::success && !ordered.ordered_in;
}

// Quitting is only a request: the Exit event goes into the channel and whoever reads it does the
// stopping.
EngineStatus WindowManagerOS::quit() { return events_.send(platform::events::Exit{}); }

EngineResult<std::unique_ptr<platform::ConfigFileWatcher>> WindowManagerOS::watch_config_file(
    const std::filesystem::path& path) {
    // The link is resolved once, when the watch starts. For an ordinary file the watcher gets no
    // target.
    return platform::ConfigFileWatcher::start(path, events_, resolve_symlink(path));
}

std::optional<macos::Point> WindowManagerOS::cursor_position() {
    const auto cursor = ports_.window_server().current_cursor_location(connection_);
    if (cursor.status != macos::cg_error::success) return std::nullopt;
    return cursor.location;
}

void WindowManagerOS::dim_windows(std::span<const macos::WindowId> windows, float level) {
    // The port takes one level per window, so the single level is repeated to match the list's
    // length.
    const std::vector<float> levels(windows.size(), level);
    const macos::CgError result = ports_.window_server().set_window_list_brightness(connection_, windows, levels);
    // Dimming is cosmetic, so a failure is logged at debug level and goes no further.
    if (result != macos::cg_error::success)
        spdlog::debug("{}", platform::macos_error(kDimWindows, result).display());
}

namespace {

// A free function that needs only the port, so the direct query and the reader handed to other
// threads share it without touching the manager.
std::optional<std::vector<macos::WindowId>> read_on_screen_window_ids(macos::WindowServerPort& window_server) {
    const auto infos = window_server.copy_window_list_info(kOnScreenWithoutDesktop, 0, macos::window_info_key::number);
    // No list at all is different from an empty one: the caller gets none and can tell a failed
    // query from a bare screen.
    if (!infos) return std::nullopt;
    std::vector<macos::WindowId> ids;
    for (const auto& info : *infos) {
        // Entries without a number, or with one beyond 32 bits, are skipped and the rest still
        // count.
        if (!info.window_number) continue;
        const std::int64_t number = *info.window_number;
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
            continue;
        ids.push_back(static_cast<macos::WindowId>(number));
    }
    return ids;
}

}  // namespace

std::optional<std::vector<macos::WindowId>> WindowManagerOS::on_screen_window_ids() {
    return read_on_screen_window_ids(ports_.window_server());
}

std::function<std::optional<std::vector<macos::WindowId>>()> WindowManagerOS::on_screen_window_ids_reader() {
    // The port's address is captured instead of this object, so the function still works after the
    // manager is gone, as long as the ports live.
    return [window_server = &ports_.window_server()] { return read_on_screen_window_ids(*window_server); };
}

}  // namespace korvix_engine::manager
