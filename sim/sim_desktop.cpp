/*
 * Holds the state of a simulated macOS desktop and the steps that change it: displays, Spaces,
 * processes, windows, stacking and focus. A step changes the maps in Impl and queues callback
 * records for the clients whose registrations match. Public queries lock the mutex, while Impl's
 * methods take no lock and call one another, so their caller must hold the state. Delayed steps
 * wait in a timer list that waiting clients drive through wait_for_client. The window map, the
 * element index and z_order must change together, as add_window and remove_window do.
 */
#include "sim/sim_desktop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

// ---- UUIDs ---------------------------------------------------------------------

macos::Uuid display_uuid_for(macos::DisplayId id) {
    // A fixed pattern per display id, so that the same world always has the same UUIDs.
    macos::Uuid uuid{0x37, 0xD8, 0x83, 0x2A, 0x2D, 0x66, 0x42, 0xCA,
                     0xB9, 0xF7, 0x8F, 0x30, 0x00, 0x00, 0x00, 0x00};
    // The last four bytes hold the id, high byte first, so ids of up to 32 bits give distinct
    // UUIDs: id 258 ends in 00 00 01 02.
    uuid[12] = std::uint8_t(id >> 24);
    uuid[13] = std::uint8_t(id >> 16);
    uuid[14] = std::uint8_t(id >> 8);
    uuid[15] = std::uint8_t(id);
    return uuid;
}

std::string uuid_text(const macos::Uuid& uuid) {
    // Room for 32 hex digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", uuid[0],
                  uuid[1], uuid[2], uuid[3], uuid[4], uuid[5], uuid[6], uuid[7], uuid[8], uuid[9],
                  uuid[10], uuid[11], uuid[12], uuid[13], uuid[14], uuid[15]);
    return text;
}

// Reads back what uuid_text writes, with hex digits of either case. Other input gives nullopt, not
// a partly filled UUID.
std::optional<macos::Uuid> parse_uuid_text(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    macos::Uuid uuid{};
    std::size_t byte = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The groups between hyphens have even lengths, so stepping by pairs lands on each hyphen
        // exactly: 0, 2, 4, 6, 8, then 9, 11, 13. The 32 characters left over make 16 pairs, which
        // is why byte cannot run past the array.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        auto nibble = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            // 0 is a valid digit, so a negative value has to mark a character that is not hex.
            return -1;
        };
        int hi = nibble(text[i]);
        int lo = i + 1 < text.size() ? nibble(text[i + 1]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        // The pair D8, for example, gives 13 * 16 + 8 = 216.
        uuid[byte++] = std::uint8_t(hi * 16 + lo);
        i += 2;
    }
    return uuid;
}

// ---- construction ----------------------------------------------------------------

SimDesktop::SimDesktop(const WorldSpec& world, bool virtual_time)
    : clock_(virtual_time), impl_(std::make_unique<Impl>(clock_)) {
    Impl& s = *impl_;
    s.trusted = world.trusted;
    s.separate_spaces = world.separate_spaces;
    s.dark = world.dark;
    s.low_power = world.low_power;
    s.os_version = {world.os_major_version, 0, 0};
    // Displays come first: the Dock, the cursor and the placing of windows below need a main and
    // an active display, and the first add_display sets both.
    for (const DisplaySpec& spec : world.displays) s.add_display(spec);
    // A world described without displays still gets one with default values. Without it the lookup
    // of the main display below would throw and display_at would have nothing to return.
    if (s.displays.empty()) s.add_display(DisplaySpec{});
    SimDisplay& main = s.displays.at(s.main_display);
    main.dock_edge = world.dock_edge;  // the Dock starts on the main display
    // With size 0 a hidden Dock does not show up with a thickness in snapshots; visible_frame
    // ignores the size for Hidden anyway.
    main.dock_size = world.dock_edge == DockEdge::Hidden ? 0 : world.dock_size;
    s.write_dock_preferences();
    s.cursor = {main.bounds.origin.x + main.bounds.size.width / 2,
                main.bounds.origin.y + main.bounds.size.height / 2};

    // The Dock is an ordinary process flagged is_dock, which is how dock_pid and restart_dock find
    // it. As an accessory it is passed over when terminate looks for the next front application.
    AppSpec dock;
    dock.bundle_id = "com.apple.dock";
    dock.name = "Dock";
    dock.activation_policy = macos::activation_policy::accessory;
    s.add_process(dock, true);

    // Launch in order; the last regular app with a window ends up frontmost, as if
    // the user had opened them one after the other.
    for (const AppSpec& app : world.apps) {
        macos::Pid pid = s.add_process(app, false);
        SimProcess& process = s.processes.at(pid);
        for (const WindowSpec& window : app.windows) {
            macos::WindowId id = s.add_window(pid, window);
            // Set directly, because focus_in_app would send notifications and could move the menu
            // bar. The last window listed for an application ends up focused.
            process.focused_window = id;
            s.raise(id);
        }
        if (app.activation_policy == macos::activation_policy::regular) s.front_pid = pid;
    }
}

SimDesktop::~SimDesktop() = default;

// ---- helpers -----------------------------------------------------------------------

void SimDesktop::Impl::schedule(macos::Duration after, std::function<void(Impl&)> step) {
    // The sequence number settles ties: steps due at the same instant run in the order they were
    // scheduled.
    timers.push_back(Timer{clock.now() + after, next_sequence++, std::move(step)});
}

// The lookups are written once, const; the changing forms only drop the const
// of what the state (held alone then) owns.
const SimDesktop::Impl::Client* SimDesktop::Impl::client(ClientId id) const {
    auto it = clients.find(id);
    return it == clients.end() ? nullptr : &it->second;
}

SimDesktop::Impl::Client* SimDesktop::Impl::client(ClientId id) {
    // Casting the const away is allowed because this overload runs on a non-const Impl, whose maps
    // own non-const objects. The same holds for the pairs below.
    return const_cast<Client*>(std::as_const(*this).client(id));
}

const SimProcess* SimDesktop::Impl::find_process(macos::Pid pid) const {
    auto it = processes.find(pid);
    return it == processes.end() ? nullptr : &it->second;
}

SimProcess* SimDesktop::Impl::find_process(macos::Pid pid) {
    return const_cast<SimProcess*>(std::as_const(*this).find_process(pid));
}

// Processes are keyed by pid, so a search by serial number walks the map. add_process draws a
// fresh number for each process, so the first match will do.
const SimProcess* SimDesktop::Impl::find_process(macos::Psn psn) const {
    for (const auto& [pid, process] : processes)
        if (process.psn == psn) return &process;
    return nullptr;
}

SimProcess* SimDesktop::Impl::find_process(macos::Psn psn) {
    return const_cast<SimProcess*>(std::as_const(*this).find_process(psn));
}

const SimWindow* SimDesktop::Impl::find_window(macos::WindowId id) const {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
}

SimWindow* SimDesktop::Impl::find_window(macos::WindowId id) {
    return const_cast<SimWindow*>(std::as_const(*this).find_window(id));
}

// The key is the pair of pid and element id, since element ids are counted per process and two
// applications can both use the same one. An element that is not a window gives null, and so does
// a window already removed, whose index entry remove_window erases.
const SimWindow* SimDesktop::Impl::window_of(const macos::AxElement& element) const {
    if (element.kind != macos::AxElement::Kind::Window) return nullptr;
    auto it = window_by_element.find({element.pid, element.element_id});
    return it == window_by_element.end() ? nullptr : find_window(it->second);
}

SimWindow* SimDesktop::Impl::window_of(const macos::AxElement& element) {
    return const_cast<SimWindow*>(std::as_const(*this).window_of(element));
}

const SimDisplay* SimDesktop::Impl::find_display(macos::DisplayId id) const {
    auto it = displays.find(id);
    return it == displays.end() ? nullptr : &it->second;
}

SimDisplay* SimDesktop::Impl::find_display(macos::DisplayId id) {
    return const_cast<SimDisplay*>(std::as_const(*this).find_display(id));
}

// Null when the Space is gone or its display is no longer in the map; callers have to check.
SimDisplay* SimDesktop::Impl::display_of_space(macos::SpaceId space) {
    auto it = spaces.find(space);
    return it == spaces.end() ? nullptr : find_display(it->second.display);
}

// Finds the display nearest to the point by squared distance, which is 0 inside or on the edge of
// its bounds. A point 30 to the right of and 40 below a display scores 900 + 1600 = 2500. The
// first display met wins a tie. At least one display must exist, as the result is dereferenced
// unchecked.
SimDisplay& SimDesktop::Impl::display_at(macos::Point point) {
    SimDisplay* nearest = nullptr;
    double best = 0;
    for (auto& [id, display] : displays) {
        const macos::Rect& b = display.bounds;
        // Left of the display the first term is positive, right of it the last; between the edges
        // neither is, and 0.0 wins.
        double dx = std::max({b.min_x() - point.x, 0.0, point.x - b.max_x()});
        double dy = std::max({b.min_y() - point.y, 0.0, point.y - b.max_y()});
        double distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = &display;
            best = distance;
        }
    }
    return *nearest;
}

// Each display has its own current Space, so several Spaces can be current at once.
bool SimDesktop::Impl::space_is_current(macos::SpaceId space) const {
    auto it = spaces.find(space);
    if (it == spaces.end()) return false;
    auto display = displays.find(it->second.display);
    return display != displays.end() && display->second.current_space == space;
}

// True when the window could be seen on screen, leaving aside what covers it: it is ordered in,
// not minimized, on a Space now shown, and its process exists and is not hidden.
bool SimDesktop::Impl::window_visible(const SimWindow& window) const {
    if (!window.ordered_in || window.minimized || !space_is_current(window.space)) return false;
    auto process = processes.find(window.pid);
    return process != processes.end() && !process->second.hidden;
}

// Looser than window_visible: minimized windows and those of hidden applications stay in the list,
// while ordered-out windows and those on a Space not shown drop out.
bool SimDesktop::Impl::window_in_ax_list(const SimWindow& window) const {
    return window.ordered_in && space_is_current(window.space);
}

// Takes the menu bar off the top, then the Dock off its edge. A display 900 high at y 0, with a
// menu bar of 24 and a bottom Dock of 70, leaves a frame that starts at y 24 and is 806 high.
macos::Rect SimDesktop::Impl::visible_frame(const SimDisplay& display) const {
    macos::Rect r = display.bounds;
    double top = menu_bar_hidden ? 0 : display.menu_bar_height;
    r.origin.y += top;
    r.size.height -= top;
    switch (display.dock_edge) {
        case DockEdge::Bottom:
            r.size.height -= display.dock_size;
            break;
        case DockEdge::Left:
            // The origin is the top left corner, so a Dock on the left shifts it as well as
            // narrowing the frame; one at the bottom or right changes the size alone.
            r.origin.x += display.dock_size;
            r.size.width -= display.dock_size;
            break;
        case DockEdge::Right:
            r.size.width -= display.dock_size;
            break;
        case DockEdge::Hidden:
            break;
    }
    return r;
}

double SimDesktop::Impl::primary_height() const {
    auto it = displays.find(main_display);
    return it == displays.end() ? 0 : it->second.bounds.size.height;
}

// AppKit counts y upwards from the bottom of the primary display, these frames count downwards
// from its top. With a primary height of 900, a frame at y 100 and 200 high gets y 900 - 100 - 200
// = 600, the height of its lower edge.
macos::Rect SimDesktop::Impl::to_appkit(const macos::Rect& rect) const {
    return {{rect.origin.x, primary_height() - rect.origin.y - rect.size.height}, rect.size};
}

std::string SimDesktop::Impl::display_uuid_string(const SimDisplay& display) const {
    return uuid_text(display.uuid);
}

// ---- emitting ----------------------------------------------------------------------

void SimDesktop::Impl::push(ClientId id, CallbackRecord record) {
    // A record for a client that is no longer connected is dropped without an error.
    if (Client* c = client(id)) c->inbox->push(std::move(record));
}

void SimDesktop::Impl::drop_queued(ClientId id, const Removal& removal) {
    if (Client* c = client(id)) c->inbox->drop_queued_for(removal);
}

// Delivery needs a source that still exists, has been added and is valid. emit_ax checks this at
// the moment of sending, so adding a source later does not bring back what it missed.
bool SimDesktop::Impl::source_live(macos::RunLoopSourceRef source) const {
    auto it = sources.find(source.id);
    return it != sources.end() && it->second.added && it->second.valid;
}

// `on` is the element the observer registered for, `element` the one it is told about: a window's
// move is registered on the application element but reports the window. Pid, element and name must
// all match, and an observer gets one record per matching registration.
void SimDesktop::Impl::emit_ax(macos::Pid pid, const macos::AxElement& on,
                               std::string_view notification,
                               const std::optional<macos::AxElement>& element) {
    for (auto& [id, observer] : observers) {
        if (observer.pid != pid || !source_live(observer.source)) continue;
        for (const ObserverRegistration& r : observer.registrations) {
            if (r.element == on && r.notification == notification)
                push(observer.client,
                     AxNotificationRecord{observer.source, observer.callback, observer.ref, element,
                                          std::string(notification), r.refcon});
        }
    }
}

// Sent on the application element with the window as its subject; a null window sends the record
// without an element.
void SimDesktop::Impl::emit_app_ax(macos::Pid pid, std::string_view notification,
                                   const SimWindow* window) {
    std::optional<macos::AxElement> element;
    if (window) element = window_element(*window);
    emit_ax(pid, app_element(pid), notification, element);
}

// Here the window's own element is both the one registered on and the one reported, so an observer
// of the application element does not hear of it.
void SimDesktop::Impl::emit_window_ax(const SimWindow& window, std::string_view notification) {
    emit_ax(window.pid, window_element(window), notification, window_element(window));
}

void SimDesktop::Impl::emit_notify(std::uint32_t type, std::vector<std::uint8_t> data) {
    // The data is copied into each record, so that clients receive separate bytes.
    for (const NotifyProc& proc : notify_procs)
        if (proc.type == type) push(proc.client, ConnectionNotifyRecord{proc.callback, type, data});
}

void SimDesktop::Impl::emit_space_notify(std::uint32_t type, macos::SpaceId space) {
    std::vector<std::uint8_t> data(sizeof space);
    std::memcpy(data.data(), &space, sizeof space);
    emit_notify(type, std::move(data));
}

void SimDesktop::Impl::emit_window_destroyed_notify(const SimWindow& window) {
    // Twelve bytes without padding: the Space id in bytes 0 to 7, the window id in bytes 8 to 11.
    // The fields are copied one by one because a struct of the two would be padded to 16.
    std::vector<std::uint8_t> data(12);
    std::uint64_t space = window.space;
    std::uint32_t id = window.id;
    std::memcpy(data.data(), &space, 8);
    std::memcpy(data.data() + 8, &id, 4);
    emit_notify(macos::notify_type::window_destroyed, std::move(data));
}

void SimDesktop::Impl::emit_reconfiguration(macos::DisplayId display, std::uint32_t flags) {
    // Not filtered by display: a registered client hears about changes to displays it has no
    // interest in as well.
    for (const Reconfiguration& r : reconfigurations)
        push(r.client, DisplayReconfigurationRecord{r.callback, display, flags});
    // The application's screens change when a display's change ends.
    if (!(flags & macos::display_change::begin_configuration))
        emit_app_notification(app_ports::NotificationCenter::application,
                              app_ports::notification_name::screenParametersChanged);
}

void SimDesktop::Impl::emit_carbon(std::uint32_t kind, macos::Psn psn) {
    for (const CarbonHandler& handler : carbon_handlers) {
        // One match is enough, so a handler gets a single record even if its list names the kind
        // twice.
        bool wanted = std::any_of(handler.types.begin(), handler.types.end(), [&](const auto& t) {
            return t.event_class == macos::event_class_application && t.kind == kind;
        });
        if (wanted)
            push(handler.client,
                 CarbonEventRecord{
                     handler.callback, handler.ref, {macos::event_class_application, kind, psn}});
    }
}

void SimDesktop::Impl::emit_kvo(macos::Pid pid, std::string_view key_path, std::int64_t value) {
    for (const Kvo& kvo : kvos)
        if (kvo.pid == pid && kvo.key_path == key_path)
            push(kvo.client, KvoRecord{kvo.callback, kvo.key_path, pid, {value}});
}

void SimDesktop::Impl::emit_workspace(macos::NotificationCenter center, std::string_view name,
                                      std::optional<macos::Pid> pid) {
    macos::Notification note;
    note.name = std::string(name);
    note.application_pid = pid;
    // Built in the style of a printed NSNotification. For name X and pid 42 the text is
    // NSConcreteNotification {name = X; userInfo = {NSWorkspaceApplicationKey = 42}}; without a
    // pid the userInfo part is left out.
    note.description = "NSConcreteNotification {name = " + note.name;
    if (pid)
        note.description +=
            "; userInfo = {NSWorkspaceApplicationKey = " + std::to_string(*pid) + "}";
    note.description += "}";
    for (const WorkspaceObserver& o : workspace_observers)
        if (o.center == center && o.name == name)
            push(o.client, NotificationRecord{o.callback, center, note});
    // Passed on to the application-level center whether or not a workspace observer matched above.
    // Notifications of the Default center are not passed on.
    if (center == macos::NotificationCenter::Workspace)
        emit_app_notification(app_ports::NotificationCenter::workspace, name, pid);
}

// ---- shared scenario steps ------------------------------------------------------------

SimDisplay& SimDesktop::Impl::add_display(const DisplaySpec& spec) {
    macos::DisplayId id = next_display++;
    // The entry must be in the map before the Spaces are added, because add_space looks the
    // display up there.
    SimDisplay& display = displays[id];
    display.id = id;
    display.bounds = spec.bounds;
    display.menu_bar_height = spec.menu_bar_height;
    display.safe_area_top = spec.safe_area_top;
    display.scale = spec.scale;
    display.built_in = spec.built_in;
    display.uuid = display_uuid_for(id);
    // A spec asking for 0 Spaces still gets one, since a display needs a current Space and front()
    // below needs an element.
    for (int i = 0; i < std::max(spec.spaces, 1); ++i) add_space(id, macos::space_type::user);
    display.current_space = display.spaces.front();
    // 0 stands for not chosen yet, so the first display becomes both main and active and later
    // ones leave that alone.
    if (main_display == 0) main_display = id;
    if (active_display == 0) active_display = id;
    return display;
}

// Enters the Space in the map and in its display's list, which must stay in step: whoever removes
// a Space has to erase it from both. The new Space goes last and is not shown until current_space
// is set to it. An unknown display makes at() throw.
macos::SpaceId SimDesktop::Impl::add_space(macos::DisplayId display, int type) {
    macos::SpaceId id = next_space++;
    spaces[id] = SimSpace{id, display, type, 0};
    displays.at(display).spaces.push_back(id);
    return id;
}

macos::Pid SimDesktop::Impl::add_process(const AppSpec& app, bool is_dock) {
    SimProcess process;
    process.pid = next_pid++;
    // Serial numbers and connection numbers come from the counters that connect uses too, so a
    // simulated process and a client do not end up with the same one.
    process.psn = {0, next_psn_low++};
    process.name = app.name;
    if (!app.bundle_id.empty()) process.bundle_id = app.bundle_id;
    process.connection = next_connection++;
    process.activation_policy = app.activation_policy;
    process.finished_launching = app.finished_launching;
    process.ax_ready = app.ax_ready;
    process.is_dock = is_dock;
    if (app.color) {
        process.color = *app.color;
    } else {
        // A stable colour from the name, bright enough to read a title on.
        std::uint32_t h = 2166136261u;
        // The FNV-1a hash of the name's bytes; unsigned multiplication wraps at 32 bits, as the
        // hash expects.
        for (unsigned char ch : app.name) h = (h ^ ch) * 16777619u;
        // The mask clears bit 6 of each colour byte and the OR sets it, so a channel is at least
        // 0x40: a hash whose low 24 bits are 0 gives 0x404040.
        process.color = 0x404040 | (h & 0xbfbfbf);
    }
    macos::Pid pid = process.pid;
    processes[pid] = std::move(process);
    emit_app_notification(app_ports::NotificationCenter::workspace,
                          app_ports::notification_name::didLaunchApplication, pid);
    return pid;
}

macos::Rect SimDesktop::Impl::place_window(const WindowSpec& spec, const SimDisplay& display,
                                           int index) const {
    // A frame in the spec is used as it stands; neither the minimum size nor the visible area is
    // applied to it.
    if (spec.frame) return *spec.frame;
    macos::Rect area = visible_frame(display);
    // Windows cascade 28 points right and down and start over after eight: index 10 gives 10 % 8 =
    // 2, a shift of 56.
    double step = 28.0 * (index % 8);
    double width = std::min(900.0, area.size.width - 80);
    double height = std::min(620.0, area.size.height - 60);
    // The minimum size wins over fitting the area. In an area 800 wide the width would be 720, but
    // a minimum of 750 makes it 750.
    return {{area.origin.x + 40 + step, area.origin.y + 20 + step},
            {std::max(width, spec.min_size.width), std::max(height, spec.min_size.height)}};
}

// Creates the window and places it in front, but neither focuses it nor sends a notification; that
// is left to the caller. The process must exist, or at() throws.
macos::WindowId SimDesktop::Impl::add_window(macos::Pid pid, const WindowSpec& spec) {
    SimProcess& process = processes.at(pid);
    SimWindow window;
    window.id = next_window++;
    window.pid = pid;
    window.element_id = process.next_element_id++;
    int count = 0;
    for (const auto& [id, w] : windows) count += w.pid == pid;
    // With a frame, the display it overlaps most is chosen, or the one nearest its origin when it
    // overlaps none. Without a frame the window opens on the active display.
    const SimDisplay* holder = spec.frame ? display_holding_most_of(*spec.frame) : nullptr;
    const SimDisplay& display = holder       ? *holder
                                : spec.frame ? display_at(spec.frame->origin)
                                             : displays.at(active_display);
    window.space = display.current_space;
    // A full-screen Space holds its one window: another opens on the desktop
    // Space the display showed before it.
    if (const auto shown = spaces.find(display.current_space);
        shown != spaces.end() && shown->second.type == macos::space_type::full_screen) {
        const SimWindow* full = find_window(shown->second.full_screen_of);
        // The remembered Space counts only if this display still lists it; it may have been
        // removed, or belong to another display by now.
        const bool back_there = full && std::find(display.spaces.begin(), display.spaces.end(),
                                                  full->space_before_full_screen) != display.spaces.end();
        if (back_there) {
            window.space = full->space_before_full_screen;
        } else {
            // Takes the first Space that is not full screen. If the display has none, the window
            // stays on the current Space set above.
            for (macos::SpaceId space : display.spaces)
                if (spaces.at(space).type != macos::space_type::full_screen) {
                    window.space = space;
                    break;
                }
        }
    }
    // The cascade index adds the application's own windows to those of the whole world. The second
    // window of an application in a world of 3 windows gets 1 + 3 = 4, a shift of 112.
    window.frame = place_window(spec, display, count + int(windows.size()));
    window.opened_frame = window.frame;
    window.min_size = spec.min_size;
    window.max_size = spec.max_size;
    window.role = spec.role;
    window.subrole = spec.subrole;
    window.title = spec.title;
    window.identifier = spec.identifier;
    window.resizable = spec.resizable;
    window.minimized = spec.minimized;
    macos::WindowId id = window.id;
    window.stacked_at = next_stack++;
    // The element index, the window map and z_order gain the window together. Code that walks
    // z_order uses windows.at, which throws if an id is left in one and not the other.
    window_by_element[{pid, window.element_id}] = id;
    windows[id] = std::move(window);
    z_order.insert(z_order.begin(), id);
    return id;
}

// Changes the stacking alone, not focus or visibility. An id not in z_order is ignored. The new
// stacked_at is higher than those given out before, so it tells which window came forward last.
void SimDesktop::Impl::raise(macos::WindowId id) {
    auto it = std::find(z_order.begin(), z_order.end(), id);
    if (it == z_order.end()) return;
    z_order.erase(it);
    z_order.insert(z_order.begin(), id);
    windows.at(id).stacked_at = next_stack++;
}

// Focusing the window that already has the focus sends nothing. An unknown id or 0 clears the
// focus without a notification. The menu bar moves just for the front application, so a focus
// change in the background leaves it where it is.
void SimDesktop::Impl::focus_in_app(SimProcess& process, macos::WindowId window) {
    if (process.focused_window == window) return;
    process.focused_window = window;
    if (SimWindow* w = find_window(window)) emit_app_ax(process.pid, "AXFocusedWindowChanged", w);
    if (process.pid == front_pid) menu_bar_follows(window);
}

// Makes the display that holds the window the active one and announces it if that is a change. A
// minimized window leaves the menu bar in place.
void SimDesktop::Impl::menu_bar_follows(macos::WindowId window) {
    const SimWindow* w = find_window(window);
    if (!w || w->minimized) return;
    const SimDisplay* display = display_of_space(w->space);
    if (!display || display->id == active_display) return;
    active_display = display->id;
    emit_workspace(macos::NotificationCenter::Workspace, macos::notification_name::active_display_did_change);
}

// Decides which window an application focuses when asked for one, and changes nothing itself. A
// redirect counts while its target exists and belongs to the same application; otherwise the
// application keeps its present focus, as with Ignore.
macos::WindowId SimDesktop::Impl::answered_focus(const SimProcess& process, macos::WindowId asked) const {
    switch (process.focus_answer) {
        case FocusAnswer::Obey: return asked;
        case FocusAnswer::Ignore: return process.focused_window;
        case FocusAnswer::Redirect: {
            auto it = windows.find(process.focus_redirect);
            return it != windows.end() && it->second.pid == process.pid ? process.focus_redirect
                                                                         : process.focused_window;
        }
    }
    return asked;
}

// Brings an application to the front; window 0 means the one it has focused. Observers are told in
// a fixed order: the old application deactivated, the new one unhidden if it was hidden, then
// activated, then the Carbon switch, then the focus. An unknown pid is ignored.
void SimDesktop::Impl::activate(macos::Pid pid, macos::WindowId window) {
    SimProcess* process = find_process(pid);
    if (!process) return;
    macos::WindowId target = window ? window : process->focused_window;
    if (front_pid == pid) {
        // In front of the others already, but the menu-bar application was active:
        // it comes to the front again.
        if (app.active_client) {
            app.active_client = 0;
            emit_workspace(macos::NotificationCenter::Workspace,
                           macos::notification_name::did_activate_application, pid);
            emit_carbon(macos::app_event_kind::front_switched, process->psn);
        }
        focus_in_app(*process, target);
        return;
    }
    // After the front application has quit there may be none in front, and then there is nobody to
    // announce as deactivated.
    if (find_process(front_pid))
        emit_workspace(macos::NotificationCenter::Workspace,
                       macos::notification_name::did_deactivate_application, front_pid);
    front_pid = pid;
    app.active_client = 0;  // another application comes in front of the menu-bar application
    if (process->hidden) {
        process->hidden = false;
        emit_workspace(macos::NotificationCenter::Workspace,
                       macos::notification_name::did_unhide_application, pid);
    }
    emit_workspace(macos::NotificationCenter::Workspace,
                   macos::notification_name::did_activate_application, pid);
    emit_carbon(macos::app_event_kind::front_switched, process->psn);
    // Assigned directly, since focus_in_app stays silent when the window is unchanged. An
    // application coming to the front announces its focused window even if it is the one it had
    // before.
    process->focused_window = target;
    if (SimWindow* w = find_window(target)) {
        emit_app_ax(pid, "AXFocusedWindowChanged", w);
        emit_app_ax(pid, "AXFocusedUIElementChanged", w);
    }
    menu_bar_follows(target);
}

// z_order runs front to back, so the first hit is the topmost visible window of the application.
// `except` leaves out a window on its way out. 0 means there is no candidate.
macos::WindowId SimDesktop::Impl::next_focus_candidate(macos::Pid pid,
                                                       macos::WindowId except) const {
    for (macos::WindowId id : z_order) {
        if (id == except) continue;
        const SimWindow& w = windows.at(id);
        if (w.pid == pid && window_visible(w)) return id;
    }
    return 0;
}

// Removes a window and repairs what depended on it: its full-screen Space, its tab group and the
// application's focus. With notify false its own death is not announced, as in terminate, which
// has done so already; notices about Spaces and focus still go out.
void SimDesktop::Impl::remove_window(macos::WindowId id, bool notify) {
    SimWindow* found = find_window(id);
    if (!found) return;
    // A copy, because the entry is erased below while its Space, tab group and element id are
    // still needed.
    SimWindow window = *found;
    if (notify) {
        emit_window_ax(window, "AXUIElementDestroyed");
        emit_window_destroyed_notify(window);
    }
    windows.erase(id);
    window_by_element.erase({window.pid, window.element_id});
    z_order.erase(std::remove(z_order.begin(), z_order.end(), id), z_order.end());
    menus_open.erase(id);
    if (window.full_screen) {
        // The window's own full-screen Space goes with it.
        if (SimDisplay* display = display_of_space(window.space)) {
            std::erase(display->spaces, window.space);
            if (display->current_space == window.space) {
                // The display returns to the Space the window came from if that still exists, else
                // to its first one left. The erase above must come first, or front() could name
                // the Space being removed.
                display->current_space =
                    window.space_before_full_screen && spaces.count(window.space_before_full_screen)
                        ? window.space_before_full_screen
                        : display->spaces.front();
                emit_workspace(macos::NotificationCenter::Workspace,
                               macos::notification_name::active_space_did_change);
            }
        }
        spaces.erase(window.space);
        emit_space_notify(macos::notify_type::space_destroyed, window.space);
    }
    macos::WindowId promoted = 0;
    // Closing the tab in view brings the first other tab of the group forward, and it takes the
    // focus ahead of the windows next in the stack. A tab that was ordered out closes without
    // promoting another.
    if (window.tab_group && window.ordered_in) {
        for (auto& [other_id, other] : windows) {
            if (other.tab_group == window.tab_group) {
                other.ordered_in = true;
                promoted = other_id;
                raise(other_id);
                break;
            }
        }
    }
    if (window.tab_group) {
        // The last tab left is a window of its own again, without a tab bar.
        std::vector<SimWindow*> left;
        for (auto& [other_id, other] : windows)
            if (other.tab_group == window.tab_group) left.push_back(&other);
        if (left.size() == 1) left.front()->tab_group = 0;
    }
    SimProcess* process = find_process(window.pid);
    if (process && process->focused_window == id) {
        macos::WindowId next = promoted ? promoted : next_focus_candidate(window.pid, id);
        // Stays 0 when no window is left to take the focus. Otherwise focus_in_app announces the
        // new one and, for the front application, lets the menu bar follow.
        process->focused_window = 0;
        if (next) focus_in_app(*process, next);
    }
}

void SimDesktop::Impl::restart_dock() {
    for (auto& [pid, p] : processes)
        if (p.is_dock) {
            // The loop has to stop here, as terminate erases the entry it stands on.
            terminate(pid);
            break;
        }
    AppSpec dock;
    dock.bundle_id = "com.apple.dock";
    dock.name = "Dock";
    dock.activation_policy = macos::activation_policy::accessory;
    // The new Dock has another pid and serial number, so whoever kept the old ones must look them
    // up again after the restart notification.
    macos::Pid pid = add_process(dock, true);
    emit_carbon(macos::app_event_kind::launched, processes.at(pid).psn);
    emit_workspace(macos::NotificationCenter::Default, macos::notification_name::dock_did_restart);
}

// Ends a process in stages: accessibility notices for its windows, then their window-server
// notices, then the removal of the windows, and last the process. The entry has to outlast the
// windows, since remove_window still looks up the process to move its focus.
void SimDesktop::Impl::terminate(macos::Pid pid) {
    SimProcess* process = find_process(pid);
    if (!process) return;
    // The ids are gathered first because remove_window changes both z_order and the window map,
    // which would upset a loop over either.
    std::vector<macos::WindowId> own;
    for (macos::WindowId id : z_order)
        if (windows.at(id).pid == pid) own.push_back(id);
    for (const auto& [id, w] : windows)
        if (w.pid == pid && std::find(own.begin(), own.end(), id) == own.end()) own.push_back(id);
    // Every window dies first, then the process itself.
    for (macos::WindowId id : own) {
        SimWindow& w = windows.at(id);
        emit_window_ax(w, "AXUIElementDestroyed");
    }
    for (macos::WindowId id : own) emit_window_destroyed_notify(windows.at(id));
    for (macos::WindowId id : own) remove_window(id, false);
    macos::Psn psn = process->psn;
    emit_carbon(macos::app_event_kind::terminated, psn);
    emit_app_notification(app_ports::NotificationCenter::workspace,
                          app_ports::notification_name::didTerminateApplication, pid);
    std::erase_if(kvos, [&](const Kvo& k) { return k.pid == pid; });
    processes.erase(pid);
    if (front_pid == pid) {
        front_pid = 0;
        macos::Pid next = 0;
        // The owner of the frontmost visible window takes over, provided it is a regular
        // application; windows of accessories are passed over. The dead process's windows are gone
        // from z_order by now, so processes.at finds each owner. Without a match front_pid stays
        // 0.
        for (macos::WindowId id : z_order) {
            const SimWindow& w = windows.at(id);
            SimProcess& p = processes.at(w.pid);
            if (window_visible(w) && p.activation_policy == macos::activation_policy::regular) {
                next = w.pid;
                break;
            }
        }
        if (next) activate(next, 0);
    }
}

// Goes from unfinished to finished once; a repeated call, or one for an unknown pid, sends
// nothing.
void SimDesktop::Impl::finish_launching(macos::Pid pid) {
    SimProcess* p = find_process(pid);
    if (!p || p->finished_launching) return;
    p->finished_launching = true;
    emit_kvo(pid, "finishedLaunching", 1);
}

// Puts a display edge to edge with the anchor, lined up at the top or the left, not centred. A
// side other than the three named below means to the right. Beside an anchor at 0, 0, a display
// 1280 wide placed leftOf starts at x -1280.
macos::Rect display_beside(const macos::Rect& anchor, macos::Size size, std::string_view side) {
    macos::Point origin{anchor.max_x(), anchor.origin.y};
    if (side == "leftOf") origin = {anchor.origin.x - size.width, anchor.origin.y};
    if (side == "below") origin = {anchor.origin.x, anchor.max_y()};
    if (side == "above") origin = {anchor.origin.x, anchor.origin.y - size.height};
    return {origin, size};
}

DisplaySpec plugged_display(const macos::Rect& bounds) {
    DisplaySpec spec;
    spec.bounds = bounds;
    spec.menu_bar_height = 24;
    spec.scale = 1;
    return spec;
}

namespace {

// The area two rectangles share; 0 when they do not meet.
double area_shared_by(const macos::Rect& a, const macos::Rect& b) {
    // The nearer right edge less the farther left edge: spans 0 to 100 and 60 to 200 share 40. A
    // gap comes out negative, and both values are tested because two negatives would multiply to a
    // positive area.
    const double w = std::min(a.max_x(), b.max_x()) - std::max(a.min_x(), b.min_x());
    const double h = std::min(a.max_y(), b.max_y()) - std::max(a.min_y(), b.min_y());
    return w > 0 && h > 0 ? w * h : 0.0;
}

}  // namespace

// Null when the frame overlaps no display, touching edges included, so callers need a fallback. On
// equal areas the first display met is kept.
const SimDisplay* SimDesktop::Impl::display_holding_most_of(const macos::Rect& frame) const {
    const SimDisplay* most = nullptr;
    double most_area = 0;
    for (const auto& [id, display] : displays) {
        const double area = area_shared_by(frame, display.bounds);
        if (area > most_area) {
            most = &display;
            most_area = area;
        }
    }
    return most;
}

// Keeps the window's offset from its display's corner, then pulls the origin back so that it lies
// at least 100 points short of the right and bottom of the visible area. An offset of 1500 on a
// target visible from 0 to 1280 becomes 1180. The size stays, so a large window may reach past the
// edge.
macos::Rect SimDesktop::Impl::frame_carried_to(const SimDisplay& from, const SimDisplay& to,
                                               const macos::Rect& frame) const {
    const macos::Rect area = visible_frame(to);
    macos::Point origin{to.bounds.origin.x + (frame.origin.x - from.bounds.origin.x),
                        to.bounds.origin.y + (frame.origin.y - from.bounds.origin.y)};
    // In an area under 100 wide the upper bound would fall below the lower one, which std::clamp
    // does not allow; the max prevents that.
    origin.x = std::clamp(origin.x, area.min_x(), std::max(area.min_x(), area.max_x() - 100));
    origin.y = std::clamp(origin.y, area.min_y(), std::max(area.min_y(), area.max_y() - 100));
    return {origin, frame.size};
}

// Stores a frame and moves the window to the Space shown by the display that now holds the larger
// part of it. A window 1000 wide with 600 on the neighbour changes over; at 500 each it stays.
// `echo` controls just the moved and resized notifications, not the change of Space.
void SimDesktop::Impl::set_frame(SimWindow& window, macos::Rect frame, bool echo) {
    // Compared before the frame is stored; afterwards there would be no difference to find.
    bool moved = frame.origin != window.frame.origin;
    bool resized = frame.size != window.frame.size;
    window.frame = frame;
    if ((moved || resized) && !window.full_screen && !window.minimized && !window.parent) {
        // A window that lies off every display, or evenly across its own and
        // another, stays on its Space.
        const SimDisplay* holder = display_holding_most_of(frame);
        const SimDisplay* home = display_of_space(window.space);
        if (holder && home && holder != home &&
            area_shared_by(frame, holder->bounds) > area_shared_by(frame, home->bounds)) {
            window.space = holder->current_space;
            // Attached windows have a parent and so do not change Space by themselves in
            // set_frame; they are taken along here.
            for (macos::WindowId child : window.associated)
                if (SimWindow* sheet = find_window(child)) sheet->space = window.space;
            if (const SimProcess* front = find_process(front_pid); front && front->focused_window == window.id)
                menu_bar_follows(window.id);
        }
    }
    if (!echo) return;
    if (moved) emit_app_ax(window.pid, "AXWindowMoved", &window);
    if (resized) emit_app_ax(window.pid, "AXWindowResized", &window);
}

// Applies a position a client writes; in full screen it is ignored. With the clamp set, the
// display under the middle of the window's top edge decides the limit: on a display at y 0 with a
// menu bar of 24, a write of y 10 ends up at 24. x is left as asked.
void SimDesktop::Impl::write_position(SimWindow& window, macos::Point point) {
    if (window.full_screen) return;
    if (window.clamp_below_menu_bar) {
        const SimDisplay& display = display_at({point.x + window.frame.size.width / 2, point.y});
        double top = display.bounds.origin.y + (menu_bar_hidden ? 0 : display.menu_bar_height);
        if (point.y < top) point.y = top;
    }
    set_frame(window, {point, window.frame.size}, echo_writes);
}

// Limits are applied in turn: minimum, maximum, then the room on the display, which does not push
// below the minimum. With the origin at x 1000 on a display ending at 1440, a width of 600 becomes
// 440, or 500 if that is the minimum.
void SimDesktop::Impl::write_size(SimWindow& window, macos::Size size) {
    if (window.full_screen || !window.resizable) return;
    double width = std::max(size.width, window.min_size.width);
    double height = std::max(size.height, window.min_size.height);
    if (window.max_size) {
        width = std::min(width, window.max_size->width);
        height = std::min(height, window.max_size->height);
    }
    if (window.clamp_to_display) {
        // The display under the window's origin; with the origin on none
        // (parked past an edge), the display holding most of the window at
        // the size asked for, else the one nearest the origin.
        const macos::Point origin = window.frame.origin;
        const bool on_a_display = std::any_of(displays.begin(), displays.end(), [&](const auto& entry) {
            const macos::Rect& b = entry.second.bounds;
            return origin.x >= b.min_x() && origin.x < b.max_x() && origin.y >= b.min_y() && origin.y < b.max_y();
        });
        const SimDisplay* holder = on_a_display ? nullptr : display_holding_most_of({origin, {width, height}});
        const SimDisplay& display = holder ? *holder : display_at(window.frame.origin);
        double room_x = display.bounds.max_x() - window.frame.origin.x;
        double room_y = display.bounds.max_y() - window.frame.origin.y;
        // With the origin on or past the right or bottom edge there is no room to fit into, and
        // that dimension is left as it is.
        if (room_x > 0) width = std::min(width, std::max(room_x, window.min_size.width));
        if (room_y > 0) height = std::min(height, std::max(room_y, window.min_size.height));
    }
    set_frame(window, {window.frame.origin, {width, height}}, echo_writes);
}

void SimDesktop::Impl::enter_full_screen(SimWindow& window) {
    if (window.full_screen) return;
    SimDisplay* display = display_of_space(window.space);
    if (!display) return;
    // Saved before they are overwritten: exit_full_screen restores both, and add_window and
    // remove_window use the Space to find the desktop behind the full-screen one.
    window.frame_before_full_screen = window.frame;
    window.space_before_full_screen = window.space;
    macos::SpaceId space = add_space(display->id, macos::space_type::full_screen);
    spaces.at(space).full_screen_of = window.id;
    emit_space_notify(macos::notify_type::space_created, space);
    window.space = space;
    // Set before set_frame below, which would otherwise be free to move the window off its new
    // Space.
    window.full_screen = true;
    display->current_space = space;
    emit_workspace(macos::NotificationCenter::Workspace,
                   macos::notification_name::active_space_did_change);
    // The echo is on whatever echo_writes says, since this is the system's own change and not a
    // client's write.
    set_frame(window, display->bounds, true);
}

void SimDesktop::Impl::exit_full_screen(SimWindow& window) {
    if (!window.full_screen) return;
    SimDisplay* display = display_of_space(window.space);
    macos::SpaceId old = window.space;
    // Cleared before the old frame is put back, so that set_frame may give the window a new Space
    // if that frame now lies mostly on another display.
    window.full_screen = false;
    window.space = spaces.count(window.space_before_full_screen) ? window.space_before_full_screen
                   : display                                     ? display->spaces.front()
                                                                 : window.space;
    // The display drops the full-screen Space and shows the window's new one before the notices go
    // out.
    if (display) {
        std::erase(display->spaces, old);
        display->current_space = window.space;
    }
    spaces.erase(old);
    emit_space_notify(macos::notify_type::space_destroyed, old);
    emit_workspace(macos::NotificationCenter::Workspace,
                   macos::notification_name::active_space_did_change);
    if (window.frame_before_full_screen) set_frame(window, *window.frame_before_full_screen, true);
    window.frame_before_full_screen.reset();
}

// Moves the windows of one display to another and returns the Space and frame each had, along with
// where it went, so that the move can be undone later.
std::vector<SimDesktop::Impl::Unplugged::MovedWindow> SimDesktop::Impl::relocate_windows_of_display(
    macos::DisplayId from, macos::DisplayId to, bool keep_spaces) {
    SimDisplay& source = displays.at(from);
    SimDisplay& target = displays.at(to);
    std::vector<Unplugged::MovedWindow> moved;
    for (auto& [id, window] : windows) {
        auto space = spaces.find(window.space);
        if (space == spaces.end() || space->second.display != from) continue;
        // With keep_spaces the window stays on its Space, and handing that Space over to the
        // target display is up to the caller.
        const macos::SpaceId destination = keep_spaces ? window.space : target.current_space;
        // Recorded before the lines below change the window's Space and frame.
        moved.push_back({id, window.space, window.frame, destination});
        window.full_screen = false;
        set_frame(window, frame_carried_to(source, target, window.frame), true);
        // Must follow set_frame, which may itself choose the Space shown by whichever display
        // holds the new frame; the destination has the last word.
        window.space = destination;
    }
    return moved;
}

void SimDesktop::Impl::emit_configuration_begins(std::optional<macos::DisplayId> also) {
    for (const auto& [id, display] : displays) emit_reconfiguration(id, macos::display_change::begin_configuration);
    // Covers a display that is not in the map at this moment. One that is listed was told in the
    // loop above and must not hear it twice.
    if (also && !displays.contains(*also)) emit_reconfiguration(*also, macos::display_change::begin_configuration);
}

SimDesktop::Reading SimDesktop::read() {
    Reading reading(mutex_, *impl_);
    // The hook runs with the state already held for reading, so it must not ask on this thread to
    // hold the state alone: it would wait for this very reading.
    if (while_reading_) while_reading_();
    return reading;
}

// ---- clients, timers and waiting ------------------------------------------------------

ClientId SimDesktop::connect(std::shared_ptr<ClientInbox> inbox, std::string name, macos::Pid pid) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    Impl::Client c;
    c.id = s.next_client++;
    c.name = std::move(name);
    c.pid = pid;
    c.inbox = std::move(inbox);
    c.connection = s.next_connection++;
    c.psn = {0, s.next_psn_low++};
    ClientId id = c.id;
    s.clients[id] = std::move(c);
    return id;
}

// Removes what the client registered, one kind after another, so a new kind of registration needs
// its own line here. The client's entry goes near the end, as steps before it still look it up.
void SimDesktop::disconnect(ClientId client) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    std::erase_if(s.observers, [&](const auto& o) { return o.second.client == client; });
    std::erase_if(s.sources, [&](const auto& o) { return o.second.client == client; });
    std::erase_if(s.notify_procs, [&](const auto& o) { return o.client == client; });
    std::erase_if(s.reconfigurations, [&](const auto& o) { return o.client == client; });
    std::erase_if(s.carbon_handlers, [&](const auto& o) { return o.client == client; });
    std::erase_if(s.kvos, [&](const auto& o) { return o.client == client; });
    std::erase_if(s.workspace_observers, [&](const auto& o) { return o.client == client; });
    // Pending inputs refer to taps by ref, so the refs are noted before the taps are erased and
    // used at the end to clean up the inputs.
    std::vector<macos::TapRef> gone;
    for (const auto& tap : s.taps)
        if (tap.client == client) gone.push_back(tap.ref);
    std::erase_if(s.taps, [&](const auto& t) { return t.client == client; });
    std::erase_if(s.overlays, [&](const auto& o) { return o.second.owner == client; });
    std::erase_if(s.status_items, [&](const auto& o) { return o.second.owner == client; });
    s.remove_app_windows_of(client);
    std::erase_if(s.app.updaters, [&](const auto& u) { return u.second.owner == client; });
    s.app.main_menus.erase(client);
    s.app.menu_action_handlers.erase(client);
    if (s.app.active_client == client) s.app.active_client = 0;
    // Launch events are keyed by pid, which has to be read from the client's entry while it
    // exists.
    if (const Impl::Client* c = s.client(client)) s.app.launch_events.erase(c->pid);
    // A menu item knows its menu but is not matched by owner here, so the client's menu ids are
    // collected first, then the items go, then the menus.
    std::vector<std::uint64_t> gone_menus;
    for (const auto& [id, menu] : s.menus)
        if (menu.owner == client) gone_menus.push_back(id);
    std::erase_if(s.menu_items, [&](const auto& item) {
        return std::find(gone_menus.begin(), gone_menus.end(), item.second.menu.id) !=
               gone_menus.end();
    });
    std::erase_if(s.menus, [&](const auto& o) { return o.second.owner == client; });
    // Closed while the entry, and with it the desktop's share of the inbox, is still there.
    if (Impl::Client* c = s.client(client)) c->inbox->close();
    s.clients.erase(client);
    // Events that were waiting for this client's taps go on without them.
    for (auto& input : s.inputs) {
        std::erase_if(input.remaining, [&](macos::TapRef t) {
            return std::find(gone.begin(), gone.end(), t) != gone.end();
        });
        if (std::find(gone.begin(), gone.end(), input.waiting_on) != gone.end())
            input.waiting_on = {};
    }
    // An input whose tap has just gone would otherwise stay at rest until something else moved the
    // queue.
    s.pump_inputs();
}

// Runs the steps that have fallen due, earliest first, searching the list again each round so that
// a step can schedule others; one with no delay runs in the same call. Steps run with the mutex
// held and must work on the Impl they are given, not through methods that lock.
void SimDesktop::run_due_timers() {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    macos::Instant now = clock_.now();
    while (true) {
        auto due =
            std::min_element(s.timers.begin(), s.timers.end(), [](const auto& a, const auto& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        if (due == s.timers.end() || due->due > now) break;
        // Moved out and erased before it runs, because a step that schedules another changes the
        // list and may leave `due` dangling.
        auto step = std::move(due->step);
        s.timers.erase(due);
        step(s);
    }
    // A tap that does not answer within a second is switched off, as the window
    // server does, and the event goes on without it.
    if (!clock_.is_virtual() && !s.inputs.empty()) {
        Impl::PendingInput& input = s.inputs.front();
        if (input.waiting_on && now - input.sent_at > std::chrono::seconds(1)) {
            if (Impl::Tap* tap = s.find_tap(input.waiting_on)) {
                tap->enabled = false;
                macos::CgEvent disabled;
                disabled.type = macos::event_type::tap_disabled_by_timeout;
                s.push(tap->client,
                       TapEventRecord{tap->source, tap->callback, tap->ref, 0, disabled});
            }
            input.waiting_on = {};
            // Clearing waiting_on alone does not move the event; the pump sends it on.
            s.pump_inputs();
        }
    }
}

std::optional<macos::Instant> SimDesktop::next_timer_due() {
    std::lock_guard lock(mutex_);
    std::optional<macos::Instant> next;
    for (const auto& t : impl_->timers)
        if (!next || t.due < *next) next = t.due;
    return next;
}

// Runs what is due and returns at once if the inbox has work. Otherwise it jumps the virtual clock
// once, or blocks on the inbox in real time. It may return before the deadline with nothing
// delivered, so a caller that wants the full wait has to call again. The mutex must not be held,
// as run_due_timers locks it.
void SimDesktop::wait_for_client(ClientId, ClientInbox& inbox, macos::Instant deadline) {
    run_due_timers();
    if (inbox.has_work()) return;
    if (clock_.is_virtual()) {
        // Nothing to do until the deadline or the next delayed step: jump there.
        std::optional<macos::Instant> next = next_timer_due();
        // With a deadline 10 seconds off and a step due in 4, the clock moves 4 seconds and runs
        // the step; the other 6 are left to another call.
        macos::Instant target = next && *next < deadline ? *next : deadline;
        clock_.advance_to(target);
        run_due_timers();
        return;
    }
    // Carries the time since the epoch over unchanged, so in real time an Instant has to count
    // from the steady clock's epoch.
    auto real_deadline = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            deadline.time_since_epoch()));
    if (std::optional<macos::Instant> next = next_timer_due()) {
        auto timer_at = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                next->time_since_epoch()));
        // Waking for the next step matters even with a far deadline: that step may be what fills
        // the inbox.
        real_deadline = std::min(real_deadline, timer_at);
    }
    // This function holds no lock during the wait, so other threads can change the world and queue
    // records.
    inbox.wait_until(real_deadline);
    run_due_timers();
}

// ---- queries -------------------------------------------------------------------------

WorldSnapshot SimDesktop::snapshot() {
    std::lock_guard lock(mutex_);
    const Impl& s = *impl_;
    WorldSnapshot w;
    for (const auto& [id, d] : s.displays) w.displays.push_back(d);
    for (const auto& [id, sp] : s.spaces) w.spaces.push_back(sp);
    for (const auto& [id, p] : s.processes) w.processes.push_back(p);
    // Windows are listed front to back, following z_order, unlike the lists that follow their
    // map's order.
    for (macos::WindowId id : s.z_order) w.windows.push_back(s.windows.at(id));
    for (const auto& [id, o] : s.overlays) w.overlays.push_back(o);
    for (const auto& [id, i] : s.status_items) w.status_items.push_back(i);
    for (const auto& [id, i] : s.app.status_items) w.app_status_items.push_back(i);
    for (const AppWindow* window : s.app_windows_front_to_back()) w.app_windows.push_back(*window);
    w.app_menus = s.menu_bar_menus();
    for (const auto& [id, m] : s.menus) w.menus.push_back(m);
    for (const auto& [id, m] : s.menu_items) w.menu_items.push_back(m);
    // No other application is in front while the menu-bar application is active.
    w.front_pid = s.app.active_client ? 0 : s.front_pid;
    w.cursor = s.cursor;
    if (auto main = s.displays.find(s.main_display); main != s.displays.end()) {
        w.dock_edge = main->second.dock_edge;
        w.dock_size = main->second.dock_size;
    }
    w.asleep = s.asleep;
    for (const auto& [id, unplugged] : s.unplugged) w.unplugged.push_back(unplugged.display);
    w.trusted = s.trusted;
    w.separate_spaces = s.separate_spaces;
    w.dark = s.dark;
    w.menu_bar_hidden = s.menu_bar_hidden;
    w.mission_control = s.mission_control_state;
    w.active_display = s.active_display;
    w.main_display = s.main_display;
    return w;
}

// Returns a copy made under the lock: it can be kept, but does not follow later changes.
std::optional<SimWindow> SimDesktop::window(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    if (SimWindow* w = impl_->find_window(id)) return *w;
    return std::nullopt;
}

std::optional<SimProcess> SimDesktop::process(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    if (SimProcess* p = impl_->find_process(pid)) return *p;
    return std::nullopt;
}

// 0 when there is no Dock process.
macos::Pid SimDesktop::dock_pid() {
    std::lock_guard lock(mutex_);
    for (const auto& [pid, p] : impl_->processes)
        if (p.is_dock) return pid;
    return 0;
}

void SimDesktop::keep_log_entries(std::size_t entries) {
    // The limit reaches the six logs named here; tool runs and alerts are kept in lists of their
    // own and are not affected.
    locked([&](Impl& s) {
        s.ax_writes.keep(entries);
        s.ax_actions.keep(entries);
        s.front_process_calls.keep(entries);
        s.event_records.keep(entries);
        s.input_log.keep(entries);
        s.cursor_warps.keep(entries);
    });
}

std::vector<AxWriteRecord> SimDesktop::ax_writes() {
    return locked([](Impl& s) { return s.ax_writes.entries(); });
}

std::vector<AxActionRecord> SimDesktop::ax_actions() {
    return locked([](Impl& s) { return s.ax_actions.entries(); });
}

std::vector<FrontProcessCall> SimDesktop::front_process_calls() {
    return locked([](Impl& s) { return s.front_process_calls.entries(); });
}

std::vector<EventRecordPost> SimDesktop::event_records() {
    return locked([](Impl& s) { return s.event_records.entries(); });
}

std::vector<InputLogEntry> SimDesktop::input_log() {
    return locked([](Impl& s) { return s.input_log.entries(); });
}

std::vector<ToolRun> SimDesktop::tool_runs() {
    return locked([](Impl& s) { return s.tool_runs; });
}

std::vector<macos::AlertSpec> SimDesktop::alerts_shown() {
    return locked([](Impl& s) { return s.alerts; });
}

std::vector<macos::Point> SimDesktop::cursor_warps() {
    return locked([](Impl& s) { return s.cursor_warps.entries(); });
}

std::optional<std::string> SimDesktop::pasteboard() {
    return locked([](Impl& s) { return s.pasteboard; });
}

int SimDesktop::trust_prompts() {
    return locked([](Impl& s) { return s.trust_prompt_count; });
}

int SimDesktop::pending_inputs() {
    std::lock_guard lock(mutex_);
    return int(impl_->inputs.size());
}

std::uint64_t SimDesktop::send_event_count(ClientId c) {
    std::lock_guard lock(mutex_);
    Impl::Client* client = impl_->client(c);
    // An unknown or disconnected client reads as 0, the same as one that has sent nothing.
    return client ? client->events_sent : 0;
}

// Lists the observers registered for the pid, including those whose source is not added or no
// longer valid, to which emit_ax sends nothing.
std::vector<macos::ObserverRef> SimDesktop::live_observers(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    std::vector<macos::ObserverRef> out;
    for (const auto& [id, o] : impl_->observers)
        if (o.pid == pid) out.push_back(o.ref);
    return out;
}

std::size_t SimDesktop::tap_count() {
    std::lock_guard lock(mutex_);
    return impl_->taps.size();
}

}  // namespace korvix::sim
