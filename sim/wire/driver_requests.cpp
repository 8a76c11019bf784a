/*
 * Carries out the "drv." requests, which act on the simulated desktop as a person or the system
 * would, and describes its windows, displays and applications as JSON. A request goes first to the
 * application side's handler if that one claims it, then down a chain of name checks in which the
 * first match answers. Fields are read and checked before the desktop is touched, so a refused
 * request comes back as a message and changes nothing. Questions about the world are answered from
 * a snapshot, while actions go to the desktop itself.
 */
#include "sim/wire/driver_requests.h"

#include <algorithm>

#include "sim/input_script.h"
#include "sim/sim_text_input.h"
#include "sim/wire/app_driver_requests.h"
#include "sim/wire/json_codec.h"

namespace korvix::sim::wire {

using korvix::json::Array;
using korvix::json::Object;
using korvix::json::Value;

namespace {

Value rect_json(const macos::Rect& r) {
    return Object::from_members(
        {{"x", r.origin.x}, {"y", r.origin.y}, {"w", r.size.width}, {"h", r.size.height}});
}

// Looks at connected displays only, so a Space that was current on an unplugged display does not
// count as showing.
bool space_is_current(const WorldSnapshot& world, macos::SpaceId space) {
    return std::any_of(world.displays.begin(), world.displays.end(),
                       [&](const SimDisplay& d) { return d.current_space == space; });
}

// The pointer leads into the snapshot's own list, so it is good only while that snapshot lives and
// is unchanged. Null when no process has the pid.
const SimProcess* process_of(const WorldSnapshot& world, macos::Pid pid) {
    for (const SimProcess& p : world.processes)
        if (p.pid == pid) return &p;
    return nullptr;
}

// Reads a field of the request; the message names the field and what it must be.
template <class T>
korvix::Result<T> field(const Value& args, const char* name) {
    // A missing field and one that does not decode fail with different messages, so a client can
    // tell a forgotten name from a wrong value.
    const Value* given = args.find(name);
    if (!given) return korvix::fail(std::string("missing \"") + name + "\"");
    T value{};
    if (!decode(*given, value))
        return korvix::fail(std::string("\"") + name + "\" has the wrong type");
    return value;
}

// Any failure of field() gives the fallback, so a value of the wrong type is treated like a
// missing one and goes unreported. Where the sender must hear of a bad value, use field() instead.
template <class T>
T field_or(const Value& args, const char* name, T fallback) {
    auto value = field<T>(args, name);
    return value ? *value : fallback;
}

korvix::Result<macos::Rect> frame_field(const Value& args, const char* name) {
    auto values = field<std::vector<double>>(args, name);
    if (!values) return korvix::fail(values.error().message);
    // The length is tested first because the later tests index the list. X and Y may be negative,
    // for a display left of or above the origin, but [0,0,800,0] is refused for its zero height.
    if (values->size() != 4 || (*values)[2] <= 0 || (*values)[3] <= 0)
        return korvix::fail(std::string("\"") + name + "\" must be X,Y,W,H with a positive size");
    return macos::Rect{{(*values)[0], (*values)[1]}, {(*values)[2], (*values)[3]}};
}

void inject_all(SimDesktop& desktop, const std::vector<macos::CgEvent>& events) {
    for (const macos::CgEvent& event : events) desktop.inject(event);
}

// These names serve in both directions: displays_json prints them, and drv.set_dock finds an edge
// by comparing the request's word with them. Changing one changes what clients must send as well
// as what they read.
std::string_view dock_edge_name(DockEdge edge) {
    switch (edge) {
        case DockEdge::Bottom: return "bottom";
        case DockEdge::Left: return "left";
        case DockEdge::Right: return "right";
        // Leaves the switch for the shared return below, so the function also returns a name for a
        // value outside the enumeration.
        case DockEdge::Hidden: break;
    }
    return "hidden";
}

}  // namespace

// Searching backwards from position 0 tests the start of the name alone. The prefix is all that
// counts here: an unknown name such as "drv.nothing" passes and is refused at the end of
// handle_driver_request.
bool is_driver_request(std::string_view method) { return method.rfind("drv.", 0) == 0; }

Value windows_json(const WorldSnapshot& world) {
    Array out;
    for (const SimWindow& w : world.windows) {
        const SimProcess* p = process_of(world, w.pid);
        // A window counts as on screen only if it is ordered in, not minimised, on a Space that
        // some connected display shows now, and not of a hidden application. If its process is not
        // in the snapshot, the application's name is empty and the hidden test is passed over.
        bool on_screen =
            w.ordered_in && !w.minimized && space_is_current(world, w.space) && !(p && p->hidden);
        out.push_back(Object::from_members({{"id", w.id},
                                            {"pid", w.pid},
                                            {"app", p ? p->name : ""},
                                            {"title", w.title},
                                            {"frame", rect_json(w.frame)},
                                            {"openedFrame", rect_json(w.opened_frame)},
                                            {"minimized", w.minimized},
                                            {"fullScreen", w.full_screen},
                                            {"space", w.space},
                                            {"tabGroup", w.tab_group},
                                            {"onScreen", on_screen}}));
    }
    return out;
}

// Lists connected displays first and unplugged ones after them, both through the same entry so
// that they have the same members. The connected flag also guards "active" and "asleep", which are
// thus false for an unplugged display whatever the world says.
Value displays_json(const WorldSnapshot& world) {
    Array out;
    auto entry = [&](const SimDisplay& d, bool connected) {
        out.push_back(Object::from_members(
            {{"id", d.id},
             {"uuid", uuid_text(d.uuid)},
             {"frame", rect_json(d.bounds)},
             {"menuBarHeight", d.menu_bar_height},
             {"scale", d.scale},
             {"builtIn", d.built_in},
             {"spaces", encode(d.spaces)},
             {"currentSpace", d.current_space},
             {"active", connected && d.id == world.active_display},
             {"connected", connected},
             {"asleep", connected && world.asleep},
             {"dock", Object::from_members({{"edge", std::string(dock_edge_name(d.dock_edge))}, {"size", d.dock_size}})}}));
    };
    for (const SimDisplay& d : world.displays) entry(d, true);
    for (const SimDisplay& d : world.unplugged) entry(d, false);
    return out;
}

// Joins windows to their process by pid, in the order the snapshot holds them. A process without
// windows still appears, with an empty list. Policy 0 is printed as regular, 1 as accessory and
// any other number as prohibited.
Value apps_json(const WorldSnapshot& world) {
    Array out;
    for (const SimProcess& p : world.processes) {
        Array windows;
        for (const SimWindow& w : world.windows)
            if (w.pid == p.pid) windows.emplace_back(w.id);
        out.push_back(Object::from_members({{"pid", p.pid},
                                            {"name", p.name},
                                            {"bundleId", encode(p.bundle_id)},
                                            {"policy", p.activation_policy == 0   ? "regular"
                                                       : p.activation_policy == 1 ? "accessory"
                                                                                  : "prohibited"},
                                            {"frontmost", p.pid == world.front_pid},
                                            {"hidden", p.hidden},
                                            {"focusedWindow", p.focused_window},
                                            {"windows", std::move(windows)}}));
    }
    return out;
}

// Each branch returns once its name has matched, so the order matters only where two branches
// accept the same name. The lambdas declared along the way read and check one kind of argument
// each; they capture the request by reference and are used only during this call.
korvix::Result<Value> handle_driver_request(SimDesktop& desktop, std::string_view method,
                                            const Value& args, const SnapshotRenderer& renderer) {
    if (!args.is_object()) return korvix::fail("the arguments must be an object");
    if (is_app_driver_request(method)) return handle_app_driver_request(desktop, method, args);
    // Besides reading the id, asks the desktop whether the window exists, so that a wrong id
    // becomes an error the client sees. Branches that start with this check may dereference
    // desktop.window() for the same id afterwards.
    auto need_window = [&]() -> korvix::Result<macos::WindowId> {
        auto id = field<macos::WindowId>(args, "id");
        if (!id) return id;
        if (!desktop.window(*id)) return korvix::fail("no window " + std::to_string(*id));
        return id;
    };
    auto need_pid = [&]() -> korvix::Result<macos::Pid> {
        auto pid = field<macos::Pid>(args, "pid");
        if (!pid) return pid;
        if (!desktop.process(*pid))
            return korvix::fail("no application with pid " + std::to_string(*pid));
        return pid;
    };
    // Joins a checked argument to the action that uses it: if the check failed, its message is
    // passed on and the action does not run. Actions with nothing to report return an empty Value,
    // which still counts as success.
    auto done = [](auto&& result, auto&& then) -> korvix::Result<Value> {
        if (!result) return korvix::fail(result.error().message);
        return then(*result);
    };

    if (method == "drv.launch_app") {
        AppSpec app;
        auto name = field<std::string>(args, "name");
        if (!name || name->empty()) return korvix::fail("an application needs a name");
        app.name = *name;
        app.bundle_id = field_or<std::string>(args, "bundleId", "");
        int windows = field_or<int>(args, "windows", 0);
        // A count out of range is refused rather than clamped, before anything is launched.
        if (windows < 0 || windows > 100) return korvix::fail("windows must be 0 to 100");
        for (int i = 0; i < windows; ++i) {
            WindowSpec w;
            // Numbers are added only when there are several windows: an application "Notes" with
            // three gets "Notes 1", "Notes 2" and "Notes 3", while a single window is just
            // "Notes".
            w.title = app.name + (windows > 1 ? " " + std::to_string(i + 1) : "");
            app.windows.push_back(w);
        }
        return Value(desktop.launch_app(app));
    }
    if (method == "drv.open_window")
        return done(need_pid(), [&](macos::Pid pid) -> korvix::Result<Value> {
            OpenWindowRequest request;
            request.spec.title = field_or<std::string>(args, "title", "");
            // The frame may be left out, and the request then keeps its default. One that is given
            // must be valid: a malformed frame fails the request instead of falling back, which is
            // why its presence is tested apart from its reading.
            if (args.find("frame")) {
                auto frame = frame_field(args, "frame");
                if (!frame) return korvix::fail(frame.error().message);
                request.spec.frame = *frame;
            }
            return Value(desktop.open_window(pid, request));
        });
    // What a person does to one window.
    using WindowAction = void (SimDesktop::*)(macos::WindowId);
    // Must stand before the table below, which matches drv.close_window too and would otherwise
    // take the quiet form for an ordinary close.
    if (method == "drv.close_window" && field_or<bool>(args, "quiet", false))
        return done(need_window(), [&](macos::WindowId id) {
            desktop.close_window_quietly(id);
            return Value();
        });
    // Actions that need nothing but a window id and answer nothing. Another of that shape needs
    // only a row here; the loop supplies the check of the id and the empty answer.
    static const std::pair<std::string_view, WindowAction> window_actions[] = {
        {"drv.close_window", &SimDesktop::close_window},
        {"drv.minimize", &SimDesktop::minimize},
        {"drv.deminimize", &SimDesktop::deminimize},
        {"drv.focus", &SimDesktop::focus_window},
    };
    for (const auto& [name, action] : window_actions)
        if (method == name)
            return done(need_window(), [&](macos::WindowId id) {
                (desktop.*action)(id);
                return Value();
            });
    if (method == "drv.move_window")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            // Unlike in drv.open_window, the frame is required. It is checked before "quiet"
            // chooses which of the two desktop calls receives it.
            auto frame = frame_field(args, "frame");
            if (!frame) return korvix::fail(frame.error().message);
            if (field_or<bool>(args, "quiet", false)) {
                desktop.set_frame_quietly(id, *frame);
            } else {
                desktop.user_set_frame(id, *frame);
            }
            return Value();
        });
    if (method == "drv.open_sheet")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            return Value(desktop.open_sheet(id, field_or<std::string>(args, "title", "Sheet"),
                                            field_or<bool>(args, "drawer", false)));
        });
    // Native tabs: a new tab of a window's group, and a tab brought forward or closed.
    if (method == "drv.add_tab")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            // The window is copied because its title is needed for the default name of the tab: a
            // window "Notes" gives "Notes (tab)". The dereference relies on need_window having
            // found the id.
            const SimWindow window = *desktop.window(id);
            if (window.parent) return korvix::fail("window " + std::to_string(id) + " is a sheet and takes no tabs");
            if (window.minimized || window.full_screen)
                return korvix::fail("window " + std::to_string(id) + " is " +
                                    (window.minimized ? "minimised" : "in full screen") + " and takes no tabs now");
            return Value(desktop.add_tab(id, field_or<std::string>(args, "title", window.title + " (tab)")));
        });
    if (method == "drv.select_tab" || method == "drv.close_tab")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            // A tab group of zero means the window belongs to none. Closing a tab uses the same
            // desktop call as closing a window, so this test is what sets drv.close_tab apart from
            // drv.close_window.
            if (!desktop.window(id)->tab_group) return korvix::fail("window " + std::to_string(id) + " is not a tab");
            if (method == "drv.select_tab")
                desktop.select_tab(id);
            else
                desktop.close_window(id);
            return Value();
        });
    if (method == "drv.focus_answer")
        return done(need_pid(), [&](macos::Pid pid) -> korvix::Result<Value> {
            const std::string answer = field_or<std::string>(args, "answer", "");
            // Stays 0 unless the answer is a redirect, the only one that names a target.
            macos::WindowId to = 0;
            if (answer == "redirect") {
                auto target = field<macos::WindowId>(args, "to");
                if (!target) return korvix::fail("a redirect needs the window it goes \"to\"");
                auto window = desktop.window(*target);
                // A redirect may only lead to another window of the same application, or to the
                // same one; a window of a different pid is refused like one that does not exist.
                if (!window || window->pid != pid)
                    return korvix::fail("window " + std::to_string(*target) + " is not a window of " +
                                        std::to_string(pid));
                to = *target;
            } else if (answer != "obey" && answer != "ignore") {
                return korvix::fail("the answer must be obey, ignore or redirect");
            }
            // Only the three known words get this far, so whatever is neither obey nor ignore is a
            // redirect here, with its target already checked.
            desktop.set_focus_answer(pid,
                                     answer == "obey"     ? FocusAnswer::Obey
                                     : answer == "ignore" ? FocusAnswer::Ignore
                                                          : FocusAnswer::Redirect,
                                     to);
            return Value();
        });
    // What a person does to one application.
    using AppAction = void (SimDesktop::*)(macos::Pid);
    // The counterpart of window_actions for calls that take a pid, with need_pid making sure that
    // the application exists.
    static const std::pair<std::string_view, AppAction> app_actions[] = {
        {"drv.quit_app", &SimDesktop::quit_app},
        {"drv.hide_app", &SimDesktop::hide_app},
        {"drv.unhide_app", &SimDesktop::unhide_app},
    };
    for (const auto& [name, action] : app_actions)
        if (method == name)
            return done(need_pid(), [&](macos::Pid pid) {
                (desktop.*action)(pid);
                return Value();
            });
    if (method == "drv.key")
        return done(field<std::string>(args, "chord"),
                    [&](const std::string& text) -> korvix::Result<Value> {
                        // The whole chord is parsed before the first event is injected, so a bad
                        // chord presses no key at all.
                        auto chord = parse_chord(text);
                        if (!chord) return korvix::fail(chord.error().message);
                        inject_all(desktop, key_press(*chord));
                        return Value();
                    });
    // With a name, puts that layout in use; either way, answers the one in use.
    if (method == "drv.keyboard_layout") {
        if (const Value* name = args.find("name")) {
            if (!name->is_string()) return korvix::fail("\"name\" has the wrong type");
            // The desktop itself decides whether it knows the layout. On a refusal the known names
            // are joined with commas for the message, so the client can correct its request
            // without asking again.
            if (!desktop.set_keyboard_layout(name->as_string())) {
                std::string known;
                for (const std::string& layout : keyboard_layout_names()) known += (known.empty() ? "" : ", ") + layout;
                return korvix::fail("no keyboard layout \"" + name->as_string() + "\" (there are " + known + ")");
            }
        }
        return Value(desktop.keyboard_layout());
    }
    if (method == "drv.type")
        return done(field<std::string>(args, "text"), [&](const std::string& text) -> korvix::Result<Value> {
            // Text is turned into events as a whole, so one character that cannot be typed fails
            // the request before any of the others reaches the desktop.
            auto events = type_text(text);
            if (!events) return korvix::fail(events.error().message);
            inject_all(desktop, *events);
            return Value();
        });
    if (method == "drv.swipe") {
        // Left out, these mean three fingers and ten steps; "dx" left out means a swipe with no
        // distance.
        int fingers = field_or<int>(args, "fingers", 3);
        int steps = field_or<int>(args, "steps", 10);
        if (fingers < 1 || fingers > 5) return korvix::fail("fingers must be 1 to 5");
        if (steps < 1 || steps > 1000) return korvix::fail("steps must be 1 to 1000");
        inject_all(desktop, swipe(fingers, field_or<double>(args, "dx", 0), steps));
        return Value();
    }
    if (method == "drv.scroll") {
        desktop.inject(scroll(field_or<double>(args, "dx", 0), field_or<double>(args, "dy", 0)));
        return Value();
    }
    // The mouse: a position, the button and the modifier keys held.
    auto point_field = [&](const char* x_name, const char* y_name) -> korvix::Result<macos::Point> {
        auto x = field<double>(args, x_name);
        auto y = field<double>(args, y_name);
        if (!x || !y) return korvix::fail(std::string("a pointer position needs ") + x_name + " and " + y_name);
        return macos::Point{*x, *y};
    };
    auto flags_field = [&]() -> korvix::Result<std::uint64_t> {
        // No modifiers, or an empty string, means no flags. Anything else goes to the parser,
        // whose error reaches the client through the caller.
        const std::string words = field_or<std::string>(args, "modifiers", "");
        if (words.empty()) return std::uint64_t{0};
        return parse_modifier_flags(words);
    };
    auto button_field = [&]() -> korvix::Result<MouseButton> {
        // An absent button is the left one, but an unknown word such as "middle" is refused
        // instead of being taken for it.
        const std::string button = field_or<std::string>(args, "button", "left");
        if (button == "left") return MouseButton::Left;
        if (button == "right") return MouseButton::Right;
        return korvix::fail("the button must be left or right");
    };
    // The three requests read the same fields, and all are checked before the mouse does anything.
    // That holds for drv.pointer too: it passes no button on, yet an unknown one still fails it.
    if (method == "drv.pointer" || method == "drv.press" || method == "drv.release") {
        auto at = point_field("x", "y");
        if (!at) return korvix::fail(at.error().message);
        auto flags = flags_field();
        if (!flags) return korvix::fail(flags.error().message);
        auto button = button_field();
        if (!button) return korvix::fail(button.error().message);
        if (method == "drv.pointer") desktop.move_pointer(*at, *flags);
        if (method == "drv.press") desktop.press(*at, *button, *flags);
        if (method == "drv.release") desktop.release(*at, *button, *flags);
        return Value();
    }
    if (method == "drv.drag") {
        auto from = point_field("x", "y");
        if (!from) return korvix::fail(from.error().message);
        auto to = point_field("toX", "toY");
        if (!to) return korvix::fail(to.error().message);
        auto flags = flags_field();
        if (!flags) return korvix::fail(flags.error().message);
        auto button = button_field();
        if (!button) return korvix::fail(button.error().message);
        const int steps = field_or<int>(args, "steps", 10);
        if (steps < 1 || steps > 1000) return korvix::fail("steps must be 1 to 1000");
        desktop.drag(*from, *to, steps, *button, *flags);
        return Value();
    }
    if (method == "drv.add_display") {
        auto width = field<double>(args, "width");
        auto height = field<double>(args, "height");
        // The order of the tests matters: width and height may be dereferenced only once both are
        // known to have been read.
        if (!width || !height || *width < 100 || *height < 100)
            return korvix::fail("a display needs a width and a height of at least 100");
        const int spaces = field_or<int>(args, "spaces", 1);
        if (spaces < 1 || spaces > 16) return korvix::fail("spaces must be 1 to 16");
        // Kept in a local variable because anchor will point into its list of displays and is used
        // until the new display's place is worked out.
        WorldSnapshot world = desktop.snapshot();
        // Where it stands: beside, above or below a display, else right of the rightmost.
        const char* sides[] = {"rightOf", "leftOf", "below", "above"};
        const char* side = nullptr;
        for (const char* name : sides)
            if (args.find(name)) {
                // The four names exclude one another, so a request with both "leftOf" and "below"
                // is refused rather than settled by their order.
                if (side) return korvix::fail("a display stands on one side of another");
                side = name;
            }
        const SimDisplay* anchor = nullptr;
        if (side) {
            auto id = field<macos::DisplayId>(args, side);
            if (!id) return korvix::fail(id.error().message);
            for (const SimDisplay& d : world.displays)
                if (d.id == *id) anchor = &d;
            if (!anchor) return korvix::fail("no display " + std::to_string(*id));
        } else {
            side = "rightOf";
            // Compares right edges, not origins: with one display from 0 to 1440 and another from
            // 1440 to 3360, the second becomes the anchor. On a tie the earlier one stays. The
            // anchor is dereferenced below, so this needs at least one display, which
            // drv.remove_display preserves by refusing to take the last.
            for (const SimDisplay& d : world.displays)
                if (!anchor || d.bounds.max_x() > anchor->bounds.max_x()) anchor = &d;
        }
        DisplaySpec spec = plugged_display(display_beside(anchor->bounds, {*width, *height}, side));
        spec.spaces = spaces;
        return Value(desktop.add_display(spec));
    }
    // Accepts connected displays only, since unplugged ones stand in a separate list of the
    // snapshot. The field's name is a parameter because some requests call it "id" and others
    // "display".
    auto need_display = [&](const char* name) -> korvix::Result<macos::DisplayId> {
        auto id = field<macos::DisplayId>(args, name);
        if (!id) return id;
        WorldSnapshot world = desktop.snapshot();
        if (std::none_of(world.displays.begin(), world.displays.end(),
                         [&](const SimDisplay& d) { return d.id == *id; }))
            return korvix::fail("no display " + std::to_string(*id));
        return id;
    };
    // Looks the Space up in the list of the whole world, not in that of one display.
    auto need_space = [&](const char* name) -> korvix::Result<macos::SpaceId> {
        auto id = field<macos::SpaceId>(args, name);
        if (!id) return id;
        WorldSnapshot world = desktop.snapshot();
        if (std::none_of(world.spaces.begin(), world.spaces.end(), [&](const SimSpace& s) { return s.id == *id; }))
            return korvix::fail("no Space " + std::to_string(*id));
        return id;
    };
    if (method == "drv.reconnect_display")
        return done(field<macos::DisplayId>(args, "id"), [&](macos::DisplayId id) -> korvix::Result<Value> {
            // The id is read with field() and not need_display, which would refuse the very
            // displays this request is for. The desktop's own answer tells whether the id was that
            // of an unplugged one.
            if (!desktop.reconnect_display(id))
                return korvix::fail("display " + std::to_string(id) + " is not unplugged");
            return Value();
        });
    if (method == "drv.move_display")
        return done(need_display("id"), [&](macos::DisplayId id) -> korvix::Result<Value> {
            auto x = field<double>(args, "x");
            auto y = field<double>(args, "y");
            if (!x || !y) return korvix::fail("a display position needs x and y");
            desktop.move_display(id, {*x, *y});
            return Value();
        });
    if (method == "drv.resize_display")
        return done(need_display("id"), [&](macos::DisplayId id) -> korvix::Result<Value> {
            auto width = field<double>(args, "width");
            auto height = field<double>(args, "height");
            if (!width || !height || *width < 100 || *height < 100)
                return korvix::fail("a display needs a width and a height of at least 100");
            desktop.resize_display(id, {*width, *height});
            return Value();
        });
    if (method == "drv.set_active_display")
        return done(need_display("id"), [&](macos::DisplayId id) {
            desktop.set_active_display(id);
            return Value();
        });
    if (method == "drv.set_dock") {
        const std::string edge = field_or<std::string>(args, "edge", "");
        const DockEdge edges[] = {DockEdge::Bottom, DockEdge::Left, DockEdge::Right, DockEdge::Hidden};
        std::optional<DockEdge> chosen;
        // Finds the edge by its printed name. A missing edge is read as an empty string, which
        // matches none of the names and so fails.
        for (DockEdge e : edges)
            if (dock_edge_name(e) == edge) chosen = e;
        if (!chosen) return korvix::fail("the Dock's edge is bottom, left, right or hidden");
        const double size = field_or<double>(args, "size", 0);
        // The size matters only for a Dock that is shown: hidden needs none, while for the other
        // edges the default of 0 is out of range, so leaving it out is an error.
        if (*chosen != DockEdge::Hidden && (size <= 0 || size > 300))
            return korvix::fail("a shown Dock needs a size of 1 to 300");
        // Stays empty when the request names no display, and set_dock receives it so. A display
        // that is named must be connected.
        std::optional<macos::DisplayId> display;
        if (args.find("display")) {
            auto id = need_display("display");
            if (!id) return korvix::fail(id.error().message);
            display = *id;
        }
        desktop.set_dock(*chosen, size, display);
        return Value();
    }
    if (method == "drv.sleep") {
        desktop.sleep();
        return Value();
    }
    if (method == "drv.wake") {
        desktop.wake();
        return Value();
    }
    if (method == "drv.create_space")
        return done(need_display("display"),
                    [&](macos::DisplayId display) { return Value(desktop.create_space(display)); });
    if (method == "drv.destroy_space")
        return done(need_space("space"), [&](macos::SpaceId space) {
            desktop.destroy_space(space);
            return Value();
        });
    if (method == "drv.switch_space")
        return done(need_display("display"), [&](macos::DisplayId display) -> korvix::Result<Value> {
            // The second argument is checked inside the action, after the display has passed, so a
            // request with both wrong reports the display.
            auto space = need_space("space");
            if (!space) return korvix::fail(space.error().message);
            desktop.switch_space(display, *space);
            return Value();
        });
    if (method == "drv.move_window_to_space")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            auto space = need_space("space");
            if (!space) return korvix::fail(space.error().message);
            desktop.move_window_to_space(id, *space);
            return Value();
        });
    if (method == "drv.full_screen")
        return done(need_window(), [&](macos::WindowId id) -> korvix::Result<Value> {
            // Has no default: the request must say whether full screen is to be entered or left,
            // and is refused otherwise.
            auto on = field<bool>(args, "on");
            if (!on) return korvix::fail(on.error().message);
            desktop.set_full_screen(id, *on);
            return Value();
        });
    if (method == "drv.remove_display") {
        auto id = field<macos::DisplayId>(args, "id");
        if (!id) return korvix::fail(id.error().message);
        WorldSnapshot world = desktop.snapshot();
        bool known = std::any_of(world.displays.begin(), world.displays.end(),
                                 [&](const SimDisplay& d) { return d.id == *id; });
        // Both tests use the one snapshot taken above. An unknown id is reported as such even when
        // a single display is left; only a known one gets the message about the last display.
        if (!known) return korvix::fail("no display " + std::to_string(*id));
        if (world.displays.size() == 1) return korvix::fail("the last display cannot be removed");
        desktop.remove_display(*id, field_or<bool>(args, "keepSpaces", false));
        return Value();
    }
    if (method == "drv.set_trust")
        return done(field<bool>(args, "on"), [&](bool on) {
            desktop.set_trust(on);
            return Value();
        });
    // The snapshot is a temporary that lives until the call returns, long enough for the pointers
    // that windows_json takes into it.
    if (method == "drv.windows") return windows_json(desktop.snapshot());
    if (method == "drv.displays") return displays_json(desktop.snapshot());
    if (method == "drv.apps") return apps_json(desktop.snapshot());
    if (method == "drv.snapshot") {
        // The renderer is supplied by the caller and may be empty, in which case only this request
        // fails. The picture's bytes are sent as base64 because a JSON string cannot hold
        // arbitrary bytes.
        if (!renderer) return korvix::fail("this daemon was built without a renderer");
        auto png = renderer(desktop.snapshot());
        if (!png) return korvix::fail(png.error().message);
        return Value(Object::from_members({{"png", base64_encode(*png)}}));
    }
    // Reached only when no branch above took the name, so a new request must be handled before
    // this line.
    return korvix::fail("unknown request " + std::string(method));
}

}  // namespace korvix::sim::wire
