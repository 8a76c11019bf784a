// The menu-bar application's own windows on the desktop: the records and
// pixels it sends, where they stand among the other windows, and the input
// that lands on them, handed back to the application as events.
//
// Stacking: windows of a level above 0 stand above every other application's
// windows, higher levels first; windows of level 0 stand among the other
// applications' windows by when each last came to the front (stacked_at, the
// one count the desktop keeps for both kinds).

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sim/app/sim_app_ports.h"
#include "sim/input_script.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

using Kind = app_ports::AppWindowEventKind;

// CGEventField kCGKeyboardEventAutorepeat.
constexpr int autorepeat_field = 8;

bool contains(const korvix_app::geometry::Rect& r, macos::Point p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

bool contains(const macos::Rect& r, macos::Point p) {
    return p.x >= r.min_x() && p.x < r.max_x() && p.y >= r.min_y() && p.y < r.max_y();
}

bool shows(const AppWindow& w) { return w.record.visible && w.record.alpha > 0; }

bool in_front_of(const AppWindow& a, const AppWindow& b) {
    return a.record.level != b.record.level ? a.record.level > b.record.level : a.stacked_at > b.stacked_at;
}

AppWindowKey key_of(const AppWindow& w) { return {w.owner, w.record.id}; }

}  // namespace

std::vector<const AppWindow*> SimDesktop::Impl::app_windows_front_to_back() const {
    std::vector<const AppWindow*> out;
    for (const auto& [key, w] : app.windows)
        if (shows(w)) out.push_back(&w);
    std::sort(out.begin(), out.end(), [](const AppWindow* a, const AppWindow* b) { return in_front_of(*a, *b); });
    return out;
}

std::vector<SimDesktop::Impl::StackedWindow> SimDesktop::Impl::window_stack() const {
    // The menu-bar application's windows with when each came forward: those of
    // level 0 go among the applications' windows, the others above them.
    std::vector<std::pair<std::uint64_t, StackedWindow>> own;
    for (const auto& [key, w] : app.windows) {
        const Client* owner = client(w.owner);
        own.emplace_back(w.stacked_at,
                         StackedWindow{w.server_id,
                                       {{w.record.frame.x, w.record.frame.y},
                                        {w.record.frame.width, w.record.frame.height}},
                                       owner ? owner->connection : 0,
                                       owner ? std::optional<macos::Pid>(owner->pid) : std::nullopt,
                                       std::max(0, int(w.record.level)),
                                       shows(w),
                                       !w.record.clickThrough});
    }
    std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) {
        return a.second.level != b.second.level ? a.second.level > b.second.level : a.first > b.first;
    });
    std::vector<StackedWindow> stack;
    auto next_own = own.begin();
    for (; next_own != own.end() && next_own->second.level > 0; ++next_own) stack.push_back(next_own->second);
    // The clients' overlays after the menu-bar application's windows of their level.
    for (const auto& [ref, o] : overlays) {
        const Client* owner = client(o.owner);
        stack.push_back({o.window_id, to_appkit(o.frame), owner ? owner->connection : 0, std::nullopt, o.level,
                         o.ordered_in, true});
    }
    std::stable_sort(stack.begin(), stack.end(),
                     [](const StackedWindow& a, const StackedWindow& b) { return a.level > b.level; });
    for (macos::WindowId id : z_order) {
        const SimWindow& w = windows.at(id);
        for (; next_own != own.end() && next_own->first > w.stacked_at; ++next_own) stack.push_back(next_own->second);
        stack.push_back({id, w.frame, processes.at(w.pid).connection, w.pid, 0, window_visible(w), true});
    }
    for (; next_own != own.end(); ++next_own) stack.push_back(next_own->second);
    return stack;
}

std::optional<AppWindowKey> SimDesktop::Impl::app_window_at(macos::Point point) const {
    const AppWindow* best = nullptr;
    for (const auto& [key, w] : app.windows)
        if (shows(w) && !w.record.clickThrough && contains(w.record.frame, point) && (!best || in_front_of(w, *best)))
            best = &w;
    if (!best) return std::nullopt;
    if (best->record.level <= 0)
        for (macos::WindowId id : z_order) {
            const SimWindow& other = windows.at(id);
            if (!window_visible(other) || !contains(other.frame, point)) continue;
            if (other.stacked_at > best->stacked_at) return std::nullopt;
            break;
        }
    return key_of(*best);
}

void SimDesktop::Impl::activate_app_client(AppClientId client) {
    if (app.active_client == client) return;
    // It comes to the front, as an application does on a Mac: the one in front
    // goes to the background and every listener hears of the switch.
    if (!app.active_client && find_process(front_pid))
        emit_workspace(macos::NotificationCenter::Workspace, macos::notification_name::did_deactivate_application,
                       front_pid);
    app.active_client = client;
    if (const Client* c = this->client(client)) emit_carbon(macos::app_event_kind::front_switched, c->psn);
    // Its normal windows come forward with it, in the order they stood.
    std::vector<AppWindow*> normal;
    for (auto& [key, w] : app.windows)
        if (key.first == client && w.record.level <= 0) normal.push_back(&w);
    std::sort(normal.begin(), normal.end(), [](const AppWindow* a, const AppWindow* b) { return a->stacked_at < b->stacked_at; });
    for (AppWindow* w : normal) w->stacked_at = next_stack++;
    emit_app_notification(app_ports::NotificationCenter::application,
                          app_ports::notification_name::applicationDidBecomeActive);
}

void SimDesktop::Impl::pass_key_on(AppClientId client, std::uint64_t sheet_of) {
    // Another application in front keeps the keys.
    if (app.active_client != client) return;
    auto handler = app.window_event_handlers.find(client);
    if (handler == app.window_event_handlers.end()) return;
    const AppWindow* next = nullptr;
    auto better = [&](const AppWindow& w) {
        if (!next) return true;
        const bool own = w.record.id == sheet_of, next_own = next->record.id == sheet_of;
        return own != next_own ? own : in_front_of(w, *next);
    };
    for (const auto& [key, w] : app.windows) {
        if (key.first != client || !shows(w)) continue;
        if (w.record.key) return;
        if (w.record.canBecomeKey && !w.record.popUp && better(w)) next = &w;
    }
    if (!next) return;
    next = key_holder_of(*next);
    // The update framework's window becomes key in the framework, inside the application.
    if (next->updater) {
        app.windows.at(key_of(*next)).record.key = true;
        return;
    }
    app_ports::AppWindowEvent made;
    made.window = next->record.id;
    made.kind = Kind::madeKey;
    made.timestampMs = std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
    push(client, AppWindowEventRecord{handler->second, std::move(made)});
}

const AppWindow* SimDesktop::Impl::key_holder_of(const AppWindow& window) const {
    // A window with a sheet takes no input: its sheet in front does, and a
    // sheet over that sheet before it.
    auto front_sheet = [&](const AppWindow& owner) {
        const AppWindow* front = nullptr;
        for (const auto& [key, w] : app.windows)
            if (w.owner == owner.owner && w.record.parent == owner.record.id && &w != &owner && shows(w) &&
                w.record.canBecomeKey && (!front || in_front_of(w, *front)))
                front = &w;
        return front;
    };
    const AppWindow* holder = &window;
    while (const AppWindow* sheet = front_sheet(*holder)) holder = sheet;
    return holder;
}

void SimDesktop::Impl::forget_app_window_pointer(const AppWindowKey& key) {
    if (app.pointer_over == key) app.pointer_over = {};
    if (app.pointer_grab == key) app.pointer_grab = {};
    // A window hidden or gone takes the VoiceOver cursor with it.
    if (app.voice_over_cursor && AppWindowKey{app.voice_over_cursor->client, app.voice_over_cursor->window} == key)
        app.voice_over_cursor.reset();
}

void SimDesktop::Impl::remove_app_windows_of(AppClientId client) {
    for (const auto& [key, window] : app.windows)
        if (key.first == client && window.record.visible) app.note_gone(window);
    std::erase_if(app.windows, [&](const auto& entry) { return entry.first.first == client; });
    app.window_event_handlers.erase(client);
    if (app.pointer_over.first == client) app.pointer_over = {};
    if (app.pointer_grab.first == client) app.pointer_grab = {};
    if (app.voice_over_cursor && app.voice_over_cursor->client == client) app.voice_over_cursor.reset();
}

bool SimDesktop::Impl::deliver_to_app_windows(const macos::CgEvent& event) {
    const macos::Point at = event.location;
    app_ports::AppWindowEvent base;
    base.location = {at.x, at.y};
    base.modifierFlags = event.flags;
    base.timestampMs = std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
    auto send = [&](const AppWindowKey& key, Kind kind, const app_ports::AppWindowEvent& with) {
        app_ports::AppWindowEvent e = with;
        e.window = key.second;
        e.kind = kind;
        // The update framework's windows answer their input themselves.
        if (auto framework = app.windows.find(key); framework != app.windows.end() && framework->second.updater) {
            updater_window_input(key, kind, e);
            return;
        }
        auto handler = app.window_event_handlers.find(key.first);
        if (handler == app.window_event_handlers.end()) return;
        push(key.first, AppWindowEventRecord{handler->second, std::move(e)});
    };
    // The pointer comes over another window (or none): the one it leaves hears so first.
    auto hover = [&](std::optional<AppWindowKey> under) {
        const AppWindowKey now = under.value_or(AppWindowKey{});
        if (now == app.pointer_over) return;
        if (app.pointer_over.first) send(app.pointer_over, Kind::pointerExited, base);
        app.pointer_over = now;
        if (now.first) send(now, Kind::pointerEntered, base);
    };
    const bool right = event.type == macos::event_type::right_mouse_down ||
                       event.type == macos::event_type::right_mouse_up ||
                       event.type == macos::event_type::right_mouse_dragged;
    base.button = right ? app_ports::PointerButton::right : app_ports::PointerButton::left;

    switch (event.type) {
        case macos::event_type::key_down:
        case macos::event_type::key_up: {
            // The release of a hot key's chord goes where its press did not.
            if (hot_key_for(event)) return false;
            const auto code = event.integer_field(macos::event_field::keycode);
            // An open pop-up menu takes the keys; else the key window hears them
            // while it is on screen, also while it is still fading in from
            // transparent: a person types right after the hot key that brought it up.
            const AppWindow* key_window = nullptr;
            for (bool pop_up : {true, false}) {
                for (const auto& [key, w] : app.windows)
                    if (w.record.visible && (pop_up ? w.record.popUp : w.record.key) &&
                        (!key_window || in_front_of(w, *key_window)))
                        key_window = &w;
                if (key_window) break;
            }
            if (!key_window) return false;
            app_ports::AppWindowEvent e = base;
            e.keyCode = std::uint16_t(code);
            e.characters = typed_characters(event);
            e.isRepeat = event.integer_field(autorepeat_field) != 0;
            send(key_of(*key_window), event.type == macos::event_type::key_down ? Kind::keyDown : Kind::keyUp, e);
            return true;
        }
        case macos::event_type::left_mouse_down:
        case macos::event_type::right_mouse_down: {
            const auto target = app_window_at(at);
            hover(target);
            // Every application that hears its windows' input hears of a press elsewhere.
            for (const auto& [client, handler] : app.window_event_handlers)
                if (!target || target->first != client) send({client, 0}, Kind::pressOutside, base);
            if (!target) {
                // The press goes to another application: the key window stops being key.
                for (auto& [key, w] : app.windows) w.record.key = false;
                return false;
            }
            // The update framework's windows are key while they were the last clicked.
            for (auto& [key, w] : app.windows)
                if (w.updater && key.first == target->first) w.record.key = key == *target;
            AppWindow& window = app.windows.at(*target);
            window.stacked_at = next_stack++;
            if (window.record.level <= 0) activate_app_client(target->first);
            app.pointer_grab = *target;
            send(*target, Kind::pointerDown, base);
            return true;
        }
        case macos::event_type::left_mouse_dragged:
        case macos::event_type::right_mouse_dragged:
            if (!app.pointer_grab.first) return false;
            send(app.pointer_grab, Kind::pointerDragged, base);
            return true;
        case macos::event_type::left_mouse_up:
        case macos::event_type::right_mouse_up: {
            if (!app.pointer_grab.first) return false;
            const AppWindowKey grabbed = app.pointer_grab;
            app.pointer_grab = {};
            send(grabbed, Kind::pointerUp, base);
            hover(app_window_at(at));
            return true;
        }
        case macos::event_type::mouse_moved: {
            const auto target = app_window_at(at);
            hover(target);
            if (!target) return false;
            send(*target, Kind::pointerMoved, base);
            return true;
        }
        case macos::event_type::scroll_wheel: {
            const auto target = app_window_at(at);
            if (!target) return false;
            app_ports::AppWindowEvent e = base;
            e.scrollY = event.double_field(macos::event_field::scroll_delta_axis1);
            e.scrollX = event.double_field(macos::event_field::scroll_delta_axis2);
            send(*target, Kind::scrollWheel, e);
            return true;
        }
        default:
            return false;
    }
}

korvix::Result<macos::Point> SimDesktop::Impl::find_app_element(std::string_view name) const {
    const auto windows_shown = app_windows_front_to_back();
    std::string through;       // a click-through window that holds such an element
    std::string scrolled_out;  // a window that holds one, scrolled out of view
    for (bool by_label : {false, true})
        for (const AppWindow* w : windows_shown)
            for (const app_ports::WindowElement& element : w->record.elements) {
                if ((by_label ? element.label : element.identifier) != name) continue;
                if (element.frame.width <= 0 || element.frame.height <= 0) continue;
                if (!element.hittable) {
                    if (scrolled_out.empty()) scrolled_out = w->record.identifier;
                    continue;
                }
                const macos::Point centre{element.frame.x + element.frame.width / 2,
                                          element.frame.y + element.frame.height / 2};
                if (!contains(w->record.frame, centre)) continue;
                if (w->record.clickThrough) {
                    if (through.empty()) through = w->record.identifier;
                    continue;
                }
                const auto on_top = app_window_at(centre);
                if (on_top != key_of(*w)) {
                    const std::string cover = on_top ? "the window \"" + app.windows.at(*on_top).record.identifier + "\""
                                                     : std::string("another application's window");
                    return korvix::fail("the element \"" + std::string(name) + "\" of the window \"" +
                                        w->record.identifier + "\" is covered by " + cover);
                }
                return centre;
            }
    std::string message = "no visible element \"" + std::string(name) + "\" in the application's windows";
    if (!through.empty()) return korvix::fail(message + " that take clicks (the window \"" + through +
                                              "\" has one, but lets clicks through)");
    if (!scrolled_out.empty())
        return korvix::fail(message + " (the window \"" + scrolled_out + "\" has one, scrolled out of view)");
    if (windows_shown.empty()) return korvix::fail(message + " (none of them shows)");
    std::string listed;
    for (const AppWindow* w : windows_shown) listed += (listed.empty() ? "" : ", ") + w->record.identifier;
    return korvix::fail(message + " (showing: " + listed + ")");
}

const app_ports::WindowElement* SimDesktop::Impl::first_app_element(std::string_view name) const {
    const auto windows_shown = app_windows_front_to_back();
    for (bool by_label : {false, true})
        for (const AppWindow* w : windows_shown) {
            if (w->record.clickThrough) continue;
            for (const app_ports::WindowElement& element : w->record.elements) {
                if ((by_label ? element.label : element.identifier) != name) continue;
                if (element.frame.width <= 0 || element.frame.height <= 0) continue;
                const macos::Point centre{element.frame.x + element.frame.width / 2,
                                          element.frame.y + element.frame.height / 2};
                if (element.hittable && !contains(w->record.frame, centre)) continue;
                return &element;
            }
        }
    return nullptr;
}

// ---- the port ----------------------------------------------------------------------------

void SimAppWindows::setWindow(const app_ports::AppWindowRecord& record) {
    auto s = client_.world();
    const AppWindowKey key{client_.id(), record.id};
    auto [it, added] = s->app.windows.try_emplace(key);
    AppWindow& window = it->second;
    if (added) window.server_id = s->next_window++;
    // Shown, or made key (makeKeyAndOrderFront), a window comes to the front.
    // A sheet that now names its window also comes in front of it.
    const bool comes_forward = record.visible && (added || !window.record.visible || (record.key && !window.record.key) ||
                                                  (record.parent && record.parent != window.record.parent));
    const bool key_closes = !added && window.record.visible && window.record.key && !record.visible;
    if (!added && window.record.visible && !record.visible) s->app.note_gone(window);
    window.owner = client_.id();
    window.record = record;
    ++window.records_received;
    if (comes_forward) {
        window.stacked_at = s->next_stack++;
        // Its sheets stay in front of it, as sheets do.
        for (auto& [other_key, other] : s->app.windows)
            if (other.owner == window.owner && other.record.parent == record.id && other_key != key)
                other.stacked_at = s->next_stack++;
    }
    if (!record.visible) s->forget_app_window_pointer(key);
    if (key_closes) s->pass_key_on(client_.id(), record.parent);
}

void SimAppWindows::setWindowImage(std::uint64_t id, const app_ports::AppWindowImage& image) {
    auto s = client_.world();
    auto it = s->app.windows.find({client_.id(), id});
    if (it == s->app.windows.end()) return;
    it->second.image = image;
    ++it->second.images_received;
}

void SimAppWindows::removeWindow(std::uint64_t id) {
    auto s = client_.world();
    auto it = s->app.windows.find({client_.id(), id});
    if (it == s->app.windows.end()) return;
    if (it->second.record.visible) s->app.note_gone(it->second);
    const bool was_key = it->second.record.visible && it->second.record.key;
    const std::uint64_t sheet_of = it->second.record.parent;
    s->app.windows.erase(it);
    s->forget_app_window_pointer({client_.id(), id});
    if (was_key) s->pass_key_on(client_.id(), sheet_of);
}

void SimAppWindows::postFocusChange(std::uint64_t window, std::string_view element) {
    auto s = client_.world();
    if (!s->app.windows.contains({client_.id(), window})) return;
    s->app.voice_over_cursor = VoiceOverCursor{client_.id(), window, std::string(element)};
}

void SimAppWindows::setEventHandler(app_ports::AppWindowEventHandler handler, void* context) {
    set_event_handler_with_token(handler ? client_.side().callbacks().add(handler, context) : 0);
}

void SimAppWindows::set_event_handler_with_token(std::uint64_t handler) {
    auto s = client_.world();
    s->replace_handler<RemovedAppWindowEventHandler>(s->app.window_event_handlers, client_.id(), handler);
}

// ---- the driver ----------------------------------------------------------------------------

korvix::Result<macos::Point> SimDesktop::click_app_element(std::string_view name) {
    korvix::Result<macos::Point> at = locked([&](Impl& s) { return s.find_app_element(name); });
    if (!at) return at;
    move_pointer(*at);
    press(*at);
    release(*at);
    return at;
}

namespace {

// Wheel steps (lines) along one axis that bring `element` (its start and
// length) towards the middle of `view`: none when it is inside already; about
// half the way at a time, so a step never carries it past the view.
double wheel_steps(double element, double element_length, double view, double view_length) {
    if (element + element_length > view && element < view + view_length) return 0;
    const double offset = (element + element_length / 2) - (view + view_length / 2);
    const double steps = std::clamp(std::floor(std::abs(offset) / 120), 1.0, 10.0);
    // Turning the wheel up (positive) brings what lies above into view.
    return offset > 0 ? -steps : steps;
}

}  // namespace

bool SimDesktop::scroll_app_element_into_view(std::string_view name) {
    std::optional<macos::Point> over;
    double dx = 0, dy = 0;
    bool waiting = false;
    locked([&](Impl& s) {
        const app_ports::WindowElement* element = s.first_app_element(name);
        if (!element || element->hittable) {
            s.app.element_scroll.reset();
            return;
        }
        const auto& e = element->frame;
        const auto& view = element->scrollViewport;
        constexpr int asks_for_a_step = 50;
        if (s.app.element_scroll && s.app.element_scroll->name == name && s.app.element_scroll->frame == e &&
            ++s.app.element_scroll->asked < asks_for_a_step) {
            waiting = true;  // the last step has not shown yet
            return;
        }
        dx = wheel_steps(e.x, e.width, view.x, view.width);
        dy = wheel_steps(e.y, e.height, view.y, view.height);
        over = macos::Point{view.x + view.width / 2, view.y + view.height / 2};
        s.app.element_scroll = AppWorld::ElementScroll{std::string(name), e};
    });
    if (waiting) return false;
    if (!over) return true;
    move_pointer(*over);
    inject(scroll(dx, dy));
    return false;
}

void SimDesktop::answer_file_panel(std::optional<std::vector<std::string>> paths) {
    locked([&](Impl& s) { s.app.panel_answers.push_back(std::move(paths)); });
}

void SimDesktop::set_voice_over(bool on) {
    locked([&](Impl& s) {
        if (s.app.voice_over == on) return;
        s.app.voice_over = on;
        s.emit_app_notification(app_ports::NotificationCenter::workspace, app_ports::notification_name::voiceOverChanged);
    });
}

}  // namespace korvix::sim
