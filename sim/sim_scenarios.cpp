// What the user and the rest of the system do: launch and quit apps, open and
// move windows, switch Spaces, plug displays, open Mission Control, restart the
// Dock, change the theme. Each emits the callbacks the real system would, in its order.

#include <algorithm>

#include "sim/sim_desktop_impl.h"
#include "sim/sim_text_input.h"

namespace korvix::sim {

using macos::NotificationCenter;
namespace names = macos::notification_name;

// ---- applications ----------------------------------------------------------------------

macos::Pid SimDesktop::launch_app(const AppSpec& app) {
    // Callbacks go out in a fixed order: the Carbon launch event, one AXCreated per window in the
    // order of app.windows, then the activation. Readiness that comes later is left to timers,
    // which run_due_timers fires after advance_time.
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    macos::Pid pid = s.add_process(app, false);
    SimProcess& process = s.processes.at(pid);
    s.emit_carbon(macos::app_event_kind::launched, process.psn);
    macos::WindowId last = 0;
    for (const WindowSpec& spec : app.windows) {
        last = s.add_window(pid, spec);
        s.emit_app_ax(pid, "AXCreated", s.find_window(last));
    }
    // The window listed last gets the focus. An app without windows leaves last at 0, so its
    // focused window is not touched and activate is given 0.
    if (last) process.focused_window = last;
    // An app with another policy starts without being activated, even when it has windows.
    if (app.activation_policy == macos::activation_policy::regular) s.activate(pid, last);
    // Turns fractional seconds into the clock's unit; duration_cast cuts off what is smaller than
    // one tick.
    auto after = [](double seconds) {
        return std::chrono::duration_cast<macos::Duration>(std::chrono::duration<double>(seconds));
    };
    // With a delay of 0 no timer is set, and the app stays unfinished until something else, such
    // as SimDesktop::finish_launching, completes it. The timer keeps the pid and not a reference,
    // since the app may have quit by then.
    if (!app.finished_launching && app.finish_launching_after > 0)
        s.schedule(after(app.finish_launching_after),
                   [pid](Impl& impl) { impl.finish_launching(pid); });
    if (!app.ax_ready && app.ax_ready_after > 0)
        s.schedule(after(app.ax_ready_after), [pid](Impl& impl) {
            // Looked up again when the timer fires: for an app that is gone the timer does
            // nothing.
            if (SimProcess* p = impl.find_process(pid)) p->ax_ready = true;
        });
    return pid;
}

void SimDesktop::quit_app(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    impl_->terminate(pid);
}

void SimDesktop::activate_app(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimProcess* p = s.find_process(pid);
    if (!p) return;
    // The focused window is raised before the application is activated. An application without one
    // is activated all the same.
    if (p->focused_window) s.raise(p->focused_window);
    s.activate(pid, 0);
}

void SimDesktop::hide_app(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimProcess* p = s.find_process(pid);
    // Hiding a hidden application returns here, so the notification goes out once per real change.
    if (!p || p->hidden) return;
    p->hidden = true;
    s.emit_workspace(NotificationCenter::Workspace, names::did_hide_application, pid);
    if (s.front_pid != pid) return;
    // z_order runs from front to back, so the first visible window of another application is the
    // topmost one, and its owner takes over. If there is none, the hidden application stays the
    // front one. Each id in z_order must exist in windows, or at() throws.
    for (macos::WindowId id : s.z_order) {
        const SimWindow& w = s.windows.at(id);
        if (w.pid != pid && s.window_visible(w)) {
            s.activate(w.pid, 0);
            return;
        }
    }
}

void SimDesktop::unhide_app(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimProcess* p = s.find_process(pid);
    if (!p || !p->hidden) return;
    // Unhiding only clears the flag and tells the observers; the application is not brought in
    // front.
    p->hidden = false;
    s.emit_workspace(NotificationCenter::Workspace, names::did_unhide_application, pid);
}

void SimDesktop::finish_launching(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    impl_->finish_launching(pid);
}

void SimDesktop::set_activation_policy(macos::Pid pid, int policy) {
    std::lock_guard lock(mutex_);
    SimProcess* p = impl_->find_process(pid);
    // Observers hear of a real change only: setting the same policy again stops here.
    if (!p || p->activation_policy == policy) return;
    p->activation_policy = policy;
    impl_->emit_kvo(pid, "activationPolicy", policy);
}

void SimDesktop::set_ax_ready(macos::Pid pid, bool ready) {
    std::lock_guard lock(mutex_);
    if (SimProcess* p = impl_->find_process(pid)) p->ax_ready = ready;
}

void SimDesktop::set_refused_notifications(macos::Pid pid, std::set<std::string> names_refused) {
    std::lock_guard lock(mutex_);
    if (SimProcess* p = impl_->find_process(pid))
        p->refused_notifications = std::move(names_refused);
}

void SimDesktop::set_enhanced_ui(macos::Pid pid, EnhancedUi state, bool write_reports_error,
                                 bool write_fails) {
    std::lock_guard lock(mutex_);
    if (SimProcess* p = impl_->find_process(pid)) {
        p->enhanced_ui = state;
        p->enhanced_ui_write_reports_error = write_reports_error;
        p->enhanced_ui_write_fails = write_fails;
    }
}

void SimDesktop::remove_running_application(macos::Pid pid) {
    std::lock_guard lock(mutex_);
    // Only the flag goes: the process and its windows stay in the desktop.
    if (SimProcess* p = impl_->find_process(pid)) p->has_running_application = false;
}

void SimDesktop::set_focus_answer(macos::Pid pid, FocusAnswer answer, macos::WindowId redirect_to) {
    std::lock_guard lock(mutex_);
    if (SimProcess* p = impl_->find_process(pid)) {
        p->focus_answer = answer;
        p->focus_redirect = redirect_to;
    }
}

// ---- windows -------------------------------------------------------------------------------

macos::WindowId SimDesktop::open_window(macos::Pid pid, const OpenWindowRequest& request) {
    // Answers 0 for an unknown process. AXCreated goes out before any raise or activation, so a
    // client hears of the window before it hears that the window has the focus.
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimProcess* p = s.find_process(pid);
    if (!p) return 0;
    macos::WindowId id = s.add_window(pid, request.spec);
    s.emit_app_ax(pid, "AXCreated", s.find_window(id));
    if (request.focus) {
        s.raise(id);
        s.activate(pid, id);
        // Brought in front on a Space its display does not show (one that
        // showed a full-screen window), the display switches to it.
        const macos::SpaceId space = s.windows.at(id).space;
        if (SimDisplay* display = s.display_of_space(space); display && display->current_space != space) {
            display->current_space = space;
            s.emit_workspace(NotificationCenter::Workspace, names::active_space_did_change);
        }
    } else {
        // A window opened without focus goes from where add_window placed it to the back of the
        // stack. This relies on add_window having entered the id in z_order, as erase needs a
        // valid position.
        s.z_order.erase(std::find(s.z_order.begin(), s.z_order.end(), id));
        s.z_order.push_back(id);
        s.windows.at(id).stacked_at = 0;
        // A background window becomes the focused one only where the application had none;
        // otherwise the old focus stays.
        if (!p->focused_window) p->focused_window = id;
    }
    return id;
}

void SimDesktop::close_window(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    impl_->remove_window(id, true);
}

void SimDesktop::user_set_frame(macos::WindowId id, macos::Rect frame) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    // A full-screen window keeps its frame; the request is dropped without a callback.
    if (!w || w->full_screen) return;
    // The minimum is applied first and the maximum after it, so the maximum wins if they conflict.
    // With a minimum width of 400, a request for 200 gives 400; with a maximum of 300 as well, it
    // gives 300. Only the size is clamped, so the origin stays as asked.
    frame.size.width = std::max(frame.size.width, w->min_size.width);
    frame.size.height = std::max(frame.size.height, w->min_size.height);
    if (w->max_size) {
        frame.size.width = std::min(frame.size.width, w->max_size->width);
        frame.size.height = std::min(frame.size.height, w->max_size->height);
    }
    s.set_frame(*w, frame, true);
}

void SimDesktop::set_frame_quietly(macos::WindowId id, macos::Rect frame) {
    std::lock_guard lock(mutex_);
    // Unlike user_set_frame, this applies neither the minimum nor the maximum size, so a test of
    // odd frames gets exactly the frame it passes on to set_frame.
    if (SimWindow* w = impl_->find_window(id); w && !w->full_screen) impl_->set_frame(*w, frame, false);
}

void SimDesktop::close_window_quietly(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    const SimWindow* w = s.find_window(id);
    if (!w) return;
    // The application's focus moves on as silently as the window went.
    if (SimProcess* p = s.find_process(w->pid); p && p->focused_window == id)
        p->focused_window = s.next_focus_candidate(w->pid, id);
    // Runs after the focus has moved, so the application's focused_window no longer names the
    // window when it is removed.
    s.remove_window(id, false);
}

macos::WindowId SimDesktop::open_sheet(macos::WindowId parent, std::string title, bool drawer) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* owner = s.find_window(parent);
    if (!owner) return 0;
    // The pid and the frame are copied, and the parent is looked up again after add_window, so
    // nothing here depends on owner staying valid while a window is added.
    const macos::Pid pid = owner->pid;
    // Both shapes are derived from this frame. For a parent at x 100 and 1000 by 800 in size, the
    // sheet starts at x 300 and is 600 by 320, which leaves 200 free on either side. The drawer
    // starts at x 1100, is 240 wide and is as high as the parent without its title bar.
    const macos::Rect f = owner->frame;
    WindowSpec spec;
    spec.title = std::move(title);
    spec.role = drawer ? "AXDrawer" : "AXSheet";
    spec.subrole = "AXUnknown";
    spec.min_size = {50, 50};
    // A sheet hangs below the title bar in the middle; a drawer slides out on the right.
    spec.frame = drawer ? macos::Rect{{f.max_x(), f.origin.y + kTitleBarHeight}, {240, f.size.height - kTitleBarHeight}}
                        : macos::Rect{{f.origin.x + f.size.width * 0.2, f.origin.y + kTitleBarHeight},
                                      {f.size.width * 0.6, f.size.height * 0.4}};
    const macos::WindowId id = s.add_window(pid, spec);
    SimWindow& child = s.windows.at(id);
    // The child gets its parent and its parent's Space before AXCreated goes out, so the event is
    // emitted for a window that is already linked.
    child.parent = parent;
    child.space = s.windows.at(parent).space;
    // This list is what move_window_to_space walks to take sheets and drawers along with their
    // window.
    s.windows.at(parent).associated.push_back(id);
    s.emit_app_ax(pid, "AXCreated", &child);
    return id;
}

void SimDesktop::minimize(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    if (!w || w->minimized) return;
    w->minimized = true;
    s.emit_window_ax(*w, "AXWindowMiniaturized");
    SimProcess* p = s.find_process(w->pid);
    // The focus moves on only if the minimized window held it, and only after the miniaturize
    // event. Without a candidate, focused_window keeps naming the minimized window.
    if (p && p->focused_window == id) {
        macos::WindowId next = s.next_focus_candidate(w->pid, id);
        if (next) s.focus_in_app(*p, next);
    }
}

void SimDesktop::deminimize(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    if (!w || !w->minimized) return;
    // The window comes back, is raised and gets the focus inside its application. The application
    // itself is not activated here, as it is in focus_window.
    w->minimized = false;
    s.emit_window_ax(*w, "AXWindowDeminiaturized");
    s.raise(id);
    if (SimProcess* p = s.find_process(w->pid)) s.focus_in_app(*p, id);
}

void SimDesktop::set_title(macos::WindowId id, std::string title) {
    std::lock_guard lock(mutex_);
    SimWindow* w = impl_->find_window(id);
    // Compared before the move, so an unchanged title emits no AXTitleChanged.
    if (!w || w->title == title) return;
    w->title = std::move(title);
    impl_->emit_window_ax(*w, "AXTitleChanged");
}

void SimDesktop::focus_window(macos::WindowId id) {
    // Clears away what keeps the window from view before giving it the focus: first minimization,
    // then a Space that is not shown, then a tab behind another. Each step emits or changes
    // something only if it applies; the raise and the activation follow in any case.
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    if (!w) return;
    if (w->minimized) {
        w->minimized = false;
        s.emit_window_ax(*w, "AXWindowDeminiaturized");
    }
    if (SimDisplay* d = s.display_of_space(w->space); d && d->current_space != w->space) {
        d->current_space = w->space;
        s.emit_workspace(NotificationCenter::Workspace, names::active_space_did_change);
    }
    // A tab_group of 0 means no tabs. Within a group, one window at a time is ordered in: with
    // tabs 5, 6 and 7 and id 6, the loop sets 6 to true and 5 and 7 to false.
    if (w->tab_group && !w->ordered_in) {
        for (auto& [other_id, other] : s.windows)
            if (other.tab_group == w->tab_group) other.ordered_in = other_id == id;
    }
    s.raise(id);
    s.activate(w->pid, id);
}

void SimDesktop::open_menu(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    if (!w) return;
    // Kept per window, so opening the menu again leaves one entry, though AXMenuOpened is emitted
    // each time.
    s.menus_open[id] = 1;
    s.emit_app_ax(w->pid, "AXMenuOpened", w);
}

void SimDesktop::close_menu(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    // erase answers 0 when no menu was open for the window, so AXMenuClosed never goes out without
    // an entry made by open_menu.
    if (!w || !s.menus_open.erase(id)) return;
    s.emit_app_ax(w->pid, "AXMenuClosed", w);
}

macos::WindowId SimDesktop::add_tab(macos::WindowId id, std::string title) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* front = s.find_window(id);
    if (!front) return 0;
    // The first added tab makes a group of a lone window; later tabs join the same number.
    // next_tab_group must never be 0, which stands for no group.
    if (!front->tab_group) front->tab_group = s.next_tab_group++;
    WindowSpec spec;
    spec.title = std::move(title);
    // The tab takes the frame, size limits and role of the window it joins, since the windows of a
    // group stand in one place.
    spec.frame = front->frame;
    spec.min_size = front->min_size;
    spec.max_size = front->max_size;
    spec.role = front->role;
    spec.subrole = front->subrole;
    // Read before add_window; front is not used after it.
    std::uint64_t group = front->tab_group;
    macos::SpaceId space = front->space;
    macos::Pid pid = front->pid;
    macos::WindowId tab = s.add_window(pid, spec);
    SimWindow& added = s.windows.at(tab);
    added.tab_group = group;
    added.space = space;
    for (auto& [other_id, other] : s.windows)
        if (other.tab_group == group && other_id != tab) other.ordered_in = false;
    s.emit_app_ax(pid, "AXCreated", &added);
    SimProcess& p = s.processes.at(pid);
    // In the front application the switch goes through focus_in_app. For one in the background
    // only its focused window is noted, and select_tab makes the same distinction.
    if (s.front_pid == pid)
        s.focus_in_app(p, tab);
    else
        p.focused_window = tab;
    return tab;
}

void SimDesktop::select_tab(macos::WindowId id) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    // A window without tabs, or a tab that is already the shown one, needs no change and emits
    // nothing.
    if (!w || !w->tab_group || w->ordered_in) return;
    for (auto& [other_id, other] : s.windows)
        if (other.tab_group == w->tab_group) other.ordered_in = other_id == id;
    s.raise(id);
    // Throws if the owner is gone, so a window must not outlive its process.
    SimProcess& p = s.processes.at(w->pid);
    if (s.front_pid == w->pid)
        s.focus_in_app(p, id);
    else
        p.focused_window = id;
}

void SimDesktop::set_full_screen(macos::WindowId id, bool full_screen) {
    std::lock_guard lock(mutex_);
    SimWindow* w = impl_->find_window(id);
    if (!w) return;
    if (full_screen) {
        // The user's click on the window's green button brings it and its
        // application in front before it goes to a Space of its own.
        if (!w->full_screen && !w->minimized) {
            impl_->raise(id);
            impl_->activate(w->pid, id);
        }
        // A minimized or already full-screen window gets here too; it has only skipped the raise
        // and the activation.
        impl_->enter_full_screen(*w);
    } else {
        impl_->exit_full_screen(*w);
    }
}

void SimDesktop::move_window_to_space(macos::WindowId id, macos::SpaceId space) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimWindow* w = s.find_window(id);
    // Moving to an unknown Space or to the one the window is on does nothing, so no false report
    // of a vanished window goes out.
    if (!w || !s.spaces.count(space) || w->space == space) return;
    // A full-screen Space holds its own window alone: a Mac lets no other in
    // but side by side in Split View, which this desktop does not have.
    if (s.spaces.at(space).full_screen_of != 0) return;
    // The window server reports the window gone from its old Space; the window lives on.
    s.emit_window_destroyed_notify(*w);
    // A Space of another display takes the window there, at the same place on it.
    SimDisplay* from = s.display_of_space(w->space);
    // Two Spaces of one display give the same pointer, and the frame stays. Only between two
    // displays is it carried over, and a full-screen window keeps its frame even then.
    SimDisplay* to = s.display_of_space(space);
    if (from && to && from != to && !w->full_screen) s.set_frame(*w, s.frame_carried_to(*from, *to, w->frame), true);
    // Set after the report and the new frame, so both are handled while the window still belongs
    // to its old Space. Sheets and drawers follow; an id in the list whose window is gone is
    // skipped.
    w->space = space;
    for (macos::WindowId child : w->associated)
        if (SimWindow* sheet = s.find_window(child)) sheet->space = space;
}

void SimDesktop::edit_window(macos::WindowId id, const std::function<void(SimWindow&)>& edit) {
    std::lock_guard lock(mutex_);
    // The function runs with mutex_ held and changes the fields directly. This method emits
    // nothing about what was edited.
    if (SimWindow* w = impl_->find_window(id)) edit(*w);
}

// ---- Spaces and displays -----------------------------------------------------------------

macos::SpaceId SimDesktop::create_space(macos::DisplayId display, int type) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (!s.find_display(display)) return 0;
    macos::SpaceId space = s.add_space(display, type);
    s.emit_space_notify(macos::notify_type::space_created, space);
    return space;
}

void SimDesktop::destroy_space(macos::SpaceId space) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimDisplay* d = s.display_of_space(space);
    if (!d || d->spaces.size() < 2) return;  // a display keeps at least one Space
    // Taken out of the list before the fallback is chosen, so the fallback is never the Space that
    // goes. From Spaces 3, 5 and 8, destroying 3 falls back to 5, and destroying 8 falls back to
    // 3.
    std::erase(d->spaces, space);
    macos::SpaceId fallback = d->spaces.front();
    // Windows move over before the record is erased, so none is left on a Space that no longer
    // exists.
    for (auto& [id, w] : s.windows)
        if (w.space == space) w.space = fallback;
    s.spaces.erase(space);
    if (d->current_space == space) {
        d->current_space = fallback;
        s.emit_workspace(NotificationCenter::Workspace, names::active_space_did_change);
    }
    s.emit_space_notify(macos::notify_type::space_destroyed, space);
}

void SimDesktop::switch_space(macos::DisplayId display, macos::SpaceId space) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimDisplay* d = s.find_display(display);
    // A display can show only a Space from its own list; one of another display is ignored, as is
    // the one already shown.
    if (!d || d->current_space == space ||
        std::find(d->spaces.begin(), d->spaces.end(), space) == d->spaces.end())
        return;
    d->current_space = space;
    s.emit_workspace(NotificationCenter::Workspace, names::active_space_did_change);
}

void SimDesktop::set_active_display(macos::DisplayId display) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (!s.find_display(display) || s.active_display == display) return;
    s.active_display = display;
    s.emit_workspace(NotificationCenter::Workspace, names::active_display_did_change);
}

macos::DisplayId SimDesktop::add_display(const DisplaySpec& spec) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    // The begin callback has to name the display before it exists, so the id is read ahead. It
    // must be the id that add_display then gives out.
    macos::DisplayId id = s.next_display;
    s.emit_configuration_begins(id);
    SimDisplay& d = s.add_display(spec);
    for (macos::SpaceId space : d.spaces)
        s.emit_space_notify(macos::notify_type::space_created, space);
    // Sent last, once the display and its Spaces exist, with both changes joined in one callback.
    s.emit_reconfiguration(id, macos::display_change::added | macos::display_change::enabled);
    return id;
}

void SimDesktop::remove_display(macos::DisplayId display, bool keep_spaces_apart) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    // The last display cannot be removed, so a display to take over the windows is always found
    // below.
    if (!s.find_display(display) || s.displays.size() < 2) return;
    namespace change = macos::display_change;
    s.emit_configuration_begins();
    // The main display takes over, unless it is the one that goes; then the first other display in
    // the map does.
    macos::DisplayId target = s.main_display;
    if (display == s.main_display) {
        // Another display becomes the main one and the origin moves to it.
        for (const auto& [id, d] : s.displays)
            if (id != display) {
                target = id;
                break;
            }
    }
    // Its windows move to the display that stays. Its Spaces join that display,
    // as macOS does, or go away with it until it comes back.
    Impl::Unplugged unplugged;
    // Done while the display and its Spaces are still on record. The returned list keeps each
    // window's old frame and Space and where it was moved to, which reconnect_display needs to put
    // it back.
    unplugged.windows = s.relocate_windows_of_display(display, target, !keep_spaces_apart);
    unplugged.display = s.displays.at(display);
    // Walks the copy, as the desktop's own records change meanwhile. Say Spaces 4 and 5 leave for
    // a display that has Space 1: joined, that display lists 1, 4 and 5; kept apart, it still
    // lists 1, and the records of 4 and 5 wait in unplugged.
    for (macos::SpaceId space : unplugged.display.spaces) {
        if (keep_spaces_apart) {
            unplugged.spaces.push_back(s.spaces.at(space));
            s.spaces.erase(space);
        } else {
            s.spaces.at(space).display = target;
            s.displays.at(target).spaces.push_back(space);
        }
    }
    s.displays.erase(display);
    // Stays zero unless the main display goes, so the subtractions further down change nothing in
    // the other case.
    macos::Point shift{0, 0};
    if (display == s.main_display) {
        s.main_display = target;
        // The new main display must end at the origin, so everything shifts by its old position.
        // If it stood at (1440, 0), it moves to (0, 0), a window at x 1500 moves to x 60, and the
        // remembered display that was at (0, 0) is kept as (-1440, 0).
        shift = s.displays.at(target).bounds.origin;
        for (auto& [id, d] : s.displays) {
            d.bounds.origin.x -= shift.x;
            d.bounds.origin.y -= shift.y;
        }
        for (auto& [id, w] : s.windows)
            s.set_frame(w, {{w.frame.origin.x - shift.x, w.frame.origin.y - shift.y}, w.frame.size},
                        true);
    }
    // Kept in the coordinates of the displays that stay.
    unplugged.display.bounds.origin.x -= shift.x;
    unplugged.display.bounds.origin.y -= shift.y;
    // The remembered frames shift as well, or windows would return to the wrong place after a
    // reconnect.
    for (auto& moved : unplugged.windows) {
        moved.frame.origin.x -= shift.x;
        moved.frame.origin.y -= shift.y;
    }
    s.unplugged[display] = std::move(unplugged);
    s.emit_reconfiguration(display, change::removed | change::disabled);
    // If the origin moved, every display that stays is reported as moved, and the new main one as
    // set_main too.
    if (shift.x != 0 || shift.y != 0) {
        for (const auto& [id, d] : s.displays)
            s.emit_reconfiguration(id, id == s.main_display ? change::set_main | change::moved : change::moved);
    }
    // The active display must be one that still exists. main_display already names the new main
    // display here.
    if (s.active_display == display) {
        s.active_display = s.main_display;
        s.emit_workspace(NotificationCenter::Workspace, names::active_display_did_change);
    }
}

bool SimDesktop::reconnect_display(macos::DisplayId display) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    auto found = s.unplugged.find(display);
    if (found == s.unplugged.end()) return false;
    namespace change = macos::display_change;
    // Moved out and erased from the map, so a second call for the same display answers false.
    Impl::Unplugged unplugged = std::move(found->second);
    s.unplugged.erase(found);
    s.emit_configuration_begins(display);
    // Spaces that were kept apart get their records back first. They already name this display, so
    // the loop below passes over them; for joined Spaces this list is empty.
    for (const SimSpace& space : unplugged.spaces) s.spaces[space.id] = space;
    // Spaces that joined another display come back.
    for (macos::SpaceId space : unplugged.display.spaces) {
        auto merged = s.spaces.find(space);
        if (merged == s.spaces.end() || merged->second.display == display) continue;
        if (SimDisplay* host = s.find_display(merged->second.display)) {
            // The host gives the Space back. If it was showing that Space, it falls back to the
            // first one it has left, without a notification of its own.
            std::erase(host->spaces, space);
            if (host->current_space == space && !host->spaces.empty()) host->current_space = host->spaces.front();
        }
        merged->second.display = display;
    }
    // Spaces destroyed while the display was away are dropped: of 4 and 5, with 4 destroyed, only
    // 5 returns.
    std::erase_if(unplugged.display.spaces, [&](macos::SpaceId space) { return !s.spaces.contains(space); });
    if (unplugged.display.spaces.empty()) {
        // A display needs at least one Space, so one that lost them all gets a fresh user Space
        // under a new id.
        const macos::SpaceId fresh = s.next_space++;
        s.spaces[fresh] = SimSpace{fresh, display, macos::space_type::user, 0};
        unplugged.display.spaces.push_back(fresh);
    }
    // The Space shown before may be among those dropped; the display then shows its first one.
    if (std::find(unplugged.display.spaces.begin(), unplugged.display.spaces.end(), unplugged.display.current_space) ==
        unplugged.display.spaces.end())
        unplugged.display.current_space = unplugged.display.spaces.front();
    // Entered before the windows return, so their Spaces belong to a display that exists when
    // set_frame runs.
    s.displays[display] = unplugged.display;
    // Windows that stayed where they were moved to go back.
    for (const auto& moved : unplugged.windows) {
        SimWindow* w = s.find_window(moved.id);
        // Three kinds of window stay where they are: those closed meanwhile, those moved to yet
        // another Space since, and those whose old Space is gone.
        if (!w || w->space != moved.moved_to || !s.spaces.contains(moved.space)) continue;
        w->space = moved.space;
        s.set_frame(*w, moved.frame, true);
    }
    s.emit_reconfiguration(display, change::added | change::enabled);
    return true;
}

void SimDesktop::move_display(macos::DisplayId display, macos::Point origin) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimDisplay* d = s.find_display(display);
    // The main display defines the origin of the coordinates, so it cannot be moved.
    if (!d || display == s.main_display || d->bounds.origin == origin) return;
    s.emit_reconfiguration(display, macos::display_change::begin_configuration);
    // Taken before the bounds are overwritten. From (1440, 0) to (1440, 200) the delta is (0,
    // 200), and a window at (1500, 50) goes to (1500, 250).
    macos::Point delta{origin.x - d->bounds.origin.x, origin.y - d->bounds.origin.y};
    d->bounds.origin = origin;
    for (auto& [id, w] : s.windows) {
        auto space = s.spaces.find(w.space);
        // Windows on all Spaces of the display move, shown or not; those of other displays keep
        // their frames.
        if (space == s.spaces.end() || space->second.display != display) continue;
        s.set_frame(w, {{w.frame.origin.x + delta.x, w.frame.origin.y + delta.y}, w.frame.size},
                    true);
    }
    s.emit_reconfiguration(display, macos::display_change::moved);
}

void SimDesktop::resize_display(macos::DisplayId display, macos::Size size) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimDisplay* d = s.find_display(display);
    if (!d || d->bounds.size == size) return;
    s.emit_reconfiguration(display, macos::display_change::begin_configuration);
    // Only the display's size changes here; the frames of its windows are not adjusted.
    d->bounds.size = size;
    s.emit_reconfiguration(display, macos::display_change::set_mode | macos::display_change::desktop_shape_changed);
}

void SimDesktop::sleep() {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.asleep) return;
    s.emit_configuration_begins();
    // Set before the callbacks are emitted. The displays stay on record and are only reported as
    // disabled, and wake reports the same ones as enabled.
    s.asleep = true;
    for (const auto& [id, d] : s.displays) s.emit_reconfiguration(id, macos::display_change::disabled);
}

// ---- system ----------------------------------------------------------------------------------

void SimDesktop::mission_control(MissionControl state) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    // Recorded even when no Dock is running; the event is emitted from the Dock's element, so
    // without a Dock there is none.
    s.mission_control_state = state;
    macos::Pid dock = 0;
    for (const auto& [pid, p] : s.processes)
        if (p.is_dock) dock = pid;
    if (!dock) return;
    // Any state other than the three named ones is told as the exit from Mission Control.
    std::string_view name = state == MissionControl::AllWindows     ? "AXExposeShowAllWindows"
                            : state == MissionControl::FrontWindows ? "AXExposeShowFrontWindows"
                            : state == MissionControl::Desktop      ? "AXExposeShowDesktop"
                                                                    : "AXExposeExit";
    s.emit_ax(dock, s.app_element(dock), name, s.app_element(dock));
}

void SimDesktop::restart_dock() {
    std::lock_guard lock(mutex_);
    impl_->restart_dock();
}

void SimDesktop::set_dock(DockEdge edge, double size, std::optional<macos::DisplayId> display) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimDisplay* d = s.find_display(display.value_or(s.main_display));
    if (!d) return;
    d->dock_edge = edge;
    // A hidden Dock takes no room, whatever size was passed: Hidden with 70 stores 0.
    d->dock_size = edge == DockEdge::Hidden ? 0 : size;
    // As System Settings does: the Dock's preferences say so too.
    if (d->id == s.main_display) s.write_dock_preferences();
    // Sent after the preferences are written, so a client that reads them in answer finds the new
    // values. It goes out even if nothing changed.
    s.emit_workspace(NotificationCenter::Distributed, names::dock_pref_changed);
}

void SimDesktop::set_theme(bool dark) {
    std::lock_guard lock(mutex_);
    if (impl_->dark == dark) return;
    // Changed before the two notifications, which tell the same change to clients of two separate
    // ports.
    impl_->dark = dark;
    impl_->emit_workspace(NotificationCenter::Distributed, names::theme_changed);
    impl_->emit_app_notification(app_ports::NotificationCenter::distributed,
                                 app_ports::notification_name::interfaceThemeChanged);
}

void SimDesktop::set_menu_bar_hidden(bool hidden) {
    std::lock_guard lock(mutex_);
    if (impl_->menu_bar_hidden == hidden) return;
    impl_->menu_bar_hidden = hidden;
    impl_->emit_workspace(NotificationCenter::Distributed, names::menu_bar_hiding_changed);
}

void SimDesktop::wake() {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.asleep) {
        s.emit_configuration_begins();
        s.asleep = false;
        for (const auto& [id, d] : s.displays) s.emit_reconfiguration(id, macos::display_change::enabled);
    }
    // Goes out after the displays are enabled again, and also when the desktop was not asleep, in
    // which case it is the only callback.
    s.emit_workspace(NotificationCenter::Workspace, names::did_wake);
}

void SimDesktop::set_low_power_mode(bool on) {
    // This setter and the other plain switches below emit no callback, unlike set_theme.
    locked([&](Impl& s) { s.low_power = on; });
}

void SimDesktop::set_trust(bool trusted) {
    locked([&](Impl& s) { s.trusted = trusted; });
}

void SimDesktop::set_separate_spaces(bool on) {
    locked([&](Impl& s) { s.separate_spaces = on; });
}

bool SimDesktop::set_keyboard_layout(std::string_view name) {
    // The name is resolved before anything is changed, so an unknown one answers false and leaves
    // the layout as it was. What is stored is the resolved layout, not the text passed in.
    const std::optional<std::string> layout = keyboard_layout_named(name);
    if (!layout) return false;
    locked([&](Impl& s) { s.keyboard_layout = *layout; });
    return true;
}

std::string SimDesktop::keyboard_layout() {
    // The lambda returns a copy, so the caller's string does not refer to the desktop's state.
    return locked([](Impl& s) { return s.keyboard_layout; });
}

void SimDesktop::set_os_version(macos::OsVersion version) {
    locked([&](Impl& s) { s.os_version = version; });
}

void SimDesktop::set_echo_writes(bool echo) {
    locked([&](Impl& s) { s.echo_writes = echo; });
}

void SimDesktop::set_corner_radii_available(bool available) {
    locked([&](Impl& s) { s.corner_radii_available = available; });
}

void SimDesktop::set_managed_spaces_override(
    std::optional<std::vector<macos::ManagedDisplay>> records) {
    locked([&](Impl& s) { s.managed_spaces_override = std::move(records); });
}

void SimDesktop::fail(std::string call, std::int32_t code, int times) {
    std::lock_guard lock(mutex_);
    // Zero times sets nothing, and it does not lift a failure set earlier for the call either;
    // clear_failures drops them all.
    if (times == 0) return;
    impl_->failures.set(std::move(call), FailureSwitch{times, code});
}

void SimDesktop::clear_failures() {
    std::lock_guard lock(mutex_);
    impl_->failures.clear();
}

void SimDesktop::set_alert_answers(std::vector<long> answers) {
    std::lock_guard lock(mutex_);
    // Replaces the whole queue, so answers left from an earlier call are dropped.
    impl_->alert_answers.assign(answers.begin(), answers.end());
}

void SimDesktop::set_tool_result(macos::ToolResult result) {
    std::lock_guard lock(mutex_);
    impl_->tool_result = std::move(result);
}

bool SimDesktop::click_menu_item(std::string_view title) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    for (const auto& [id, status_item] : s.status_items) {
        auto menu = s.menus.find(status_item.menu.id);
        // A status item without a known menu is passed over.
        if (menu == s.menus.end()) continue;
        for (macos::MenuItemRef ref : menu->second.items) {
            const SimMenuItem& item = s.menu_items.at(ref.id);
            // The title alone is not enough: an item that is disabled or lacks an action or a
            // callback is skipped, and a later one with the same title can still be clicked.
            if (item.title != title || !item.enabled || item.action.empty() || !item.callback)
                continue;
            // The click is queued for the client that owns the menu and its action is not run
            // here, so true means that it was delivered to the queue, not that it was handled.
            s.push(menu->second.owner, MenuActionRecord{item.callback, item.action, item.tag});
            return true;
        }
    }
    return false;
}

void SimDesktop::advance_time(macos::Duration by) {
    // The clock moves before the timers are looked at, so delays covered by this step run in it:
    // an app set to finish launching after 0.5 seconds does so on a step of one second. mutex_ is
    // not taken here, unlike in the methods above.
    clock_.advance(by);
    run_due_timers();
}

}  // namespace korvix::sim
