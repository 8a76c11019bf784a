/*
 * Answers the macOS accessibility calls out of a simulated desktop, so that a client meets the
 * error codes and stale elements it would meet on a real one. Each call that needs the desktop
 * takes it from the client, held for reading or, where it may change something, for writing, and
 * keeps it until it returns. Elements carry no state: they hold a kind, a pid and an id, and are
 * looked up again on use. Errors set up for a call by name come through failure(), and trust is
 * tested separately where a call needs it. Observers belong to the client that created them, and
 * their registrations live inside them.
 */
#include "sim/sim_accessibility.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using macos::AxAttributeResult;
using macos::AxElement;
using macos::AxError;
using macos::AxValue;
namespace ax_error = macos::ax_error;
using Impl = SimDesktop::Impl;

namespace {

// The value stays empty on failure, so callers must look at the error first.
AxAttributeResult failed(AxError error) { return {error, {}}; }
AxAttributeResult value(AxValue v) { return {ax_error::success, std::move(v)}; }

}  // namespace

bool SimAccessibility::is_process_trusted() {
    auto s = client_.world_to_read();
    return s->trusted;
}

// Asking with a prompt only counts the prompt and leaves trust as it was, so the answer is the
// same either way. The count is a change to the desktop, which is why this path can't use the
// reading hold.
bool SimAccessibility::is_process_trusted_with_options(bool prompt) {
    if (!prompt) return is_process_trusted();
    auto s = client_.world();
    ++s->trust_prompt_count;
    return s->trusted;
}

AxElement SimAccessibility::create_system_wide() { return {AxElement::Kind::SystemWide, 0, 0}; }

std::optional<AxElement> SimAccessibility::create_application(macos::Pid pid) {
    auto s = client_.world_to_read();
    // Like the real call, any pid gets an element; reads on a dead one fail later.
    if (pid <= 0 || s->failure("AXUIElementCreateApplication")) return std::nullopt;
    return s->app_element(pid);
}

// The timeout is checked but not stored, so it has no effect on later calls. Zero is accepted; a
// negative number or a null element is an illegal argument.
AxError SimAccessibility::set_messaging_timeout(const AxElement& element, float seconds) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("AXUIElementSetMessagingTimeout")) return *code;
    if (!element || seconds < 0) return ax_error::illegal_argument;
    return ax_error::success;
}

namespace {

// One attribute read with the desktop held for reading, as AXUIElementCopyAttributeValue answers it.
AxAttributeResult read_attribute(const Impl* s, const AxElement& element, std::string_view attribute) {
    // A failure set up for this attribute wins over the trust test, so it shows even while the
    // client is untrusted.
    if (auto code = s->failure("AXUIElementCopyAttributeValue", attribute)) return failed(*code);
    if (!s->trusted) return failed(ax_error::api_disabled);
    switch (element.kind) {
        case AxElement::Kind::SystemWide:
            if (attribute == "AXFocusedApplication") {
                // The front pid can name a process that is gone; that reads as no value, not as a
                // bad element.
                if (!s->find_process(s->front_pid)) return failed(ax_error::no_value);
                return value(s->app_element(s->front_pid));
            }
            return failed(ax_error::attribute_unsupported);
        case AxElement::Kind::Application: {
            const SimProcess* p = s->find_process(element.pid);
            if (!p) return failed(ax_error::invalid_element);
            if (attribute == "AXRole") return value(std::string("AXApplication"));
            if (attribute == "AXTitle") return value(p->name);
            if (attribute == "AXFrontmost") return value(s->frontmost(p->pid));
            if (attribute == "AXHidden") return value(p->hidden);
            if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
                // The focused window is reported only while it also belongs in the app's
                // accessibility list, so this answer never names a window that AXWindows would
                // leave out.
                const SimWindow* w = s->find_window(p->focused_window);
                if (!w || !s->window_in_ax_list(*w)) return failed(ax_error::no_value);
                return value(s->window_element(*w));
            }
            if (attribute == "AXWindows") {
                std::vector<AxElement> list;
                // The list follows the stacking order. Every id in z_order must have an entry in
                // windows, because at() throws otherwise. An app with no listed windows gets
                // success and an empty list.
                for (macos::WindowId id : s->z_order) {
                    const SimWindow& w = s->windows.at(id);
                    if (w.pid == p->pid && s->window_in_ax_list(w))
                        list.push_back(s->window_element(w));
                }
                return value(std::move(list));
            }
            if (attribute == "AXEnhancedUserInterface") {
                // Unsupported and NoValue are separate states with separate errors: in the first
                // the app doesn't know the attribute, in the second it has it but nothing is set.
                switch (p->enhanced_ui) {
                    case EnhancedUi::Unsupported:
                        return failed(ax_error::attribute_unsupported);
                    case EnhancedUi::NoValue:
                        return failed(ax_error::no_value);
                    case EnhancedUi::On:
                        return value(true);
                    case EnhancedUi::Off:
                        return value(false);
                }
            }
            return failed(ax_error::attribute_unsupported);
        }
        case AxElement::Kind::Window: {
            const SimWindow* w = s->window_of(element);
            if (!w) return failed(ax_error::invalid_element);
            // A window can be told to fail single attributes. This is tested before any attribute
            // is answered, so it covers the role as well.
            if (w->failing_attributes.count(std::string(attribute)))
                return failed(ax_error::cannot_complete);
            if (attribute == "AXRole" || attribute == "AXSubrole") {
                // Readers side by side: each of the counted answers goes to one read.
                std::atomic_ref<int> unknown(w->unknown_role_reads);
                // Role and subrole draw on one counter. With 2 left, the next two reads take it to
                // 1 and then 0 and answer AXUnknown; the third finds 0 and gives the real value.
                int left = unknown.load();
                // A failed exchange reloads left with the current count, so the loop ends either
                // with a turn taken, left still holding the count before it, or with nothing left
                // to take. A plain decrement could give one turn to two readers.
                while (left > 0 && !unknown.compare_exchange_weak(left, left - 1)) {
                }
                if (left > 0) return value(std::string("AXUnknown"));
                return value(attribute == "AXRole" ? w->role : w->subrole);
            }
            if (attribute == "AXTitle") return value(w->title);
            if (attribute == "AXIdentifier") {
                // An empty identifier stands for a window that has none.
                if (w->identifier.empty()) return failed(ax_error::no_value);
                return value(w->identifier);
            }
            if (attribute == "AXMinimized") return value(w->minimized);
            if (attribute == "AXFullScreen") return value(w->full_screen);
            if (attribute == "AXPosition") return value(w->frame.origin);
            if (attribute == "AXSize") return value(w->frame.size);
            if (attribute == "AXMain" || attribute == "AXFocused") {
                // Focus is kept once, on the process, and worked out here for the window, so two
                // windows of an app can't both claim it. Main and focused are the same thing in
                // this model.
                const SimProcess* p = s->find_process(w->pid);
                return value(p && p->focused_window == w->id);
            }
            if (attribute == "AXParent") return value(s->app_element(w->pid));
            return failed(ax_error::attribute_unsupported);
        }
        default:
            return failed(ax_error::invalid_element);
    }
}

}  // namespace

AxAttributeResult SimAccessibility::copy_attribute_value(const AxElement& element,
                                                         std::string_view attribute) {
    auto s = client_.world_to_read();
    return read_attribute(&*s, element, attribute);
}

// The desktop is held across the whole batch, so the answers describe one moment. Answer i belongs
// to attribute i. An attribute that fails puts its error in its own slot and the rest are still
// read; only a failure of the whole call returns no values.
macos::AxAttributeValues SimAccessibility::copy_multiple_attribute_values(
    const AxElement& element, std::span<const std::string> attributes) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("AXUIElementCopyMultipleAttributeValues")) return {*code, {}};
    if (!s->trusted) return {ax_error::api_disabled, {}};
    if (attributes.empty()) return {ax_error::illegal_argument, {}};
    macos::AxAttributeValues answers;
    answers.values.reserve(attributes.size());
    // Each read goes through the single-attribute path, so failures set up for
    // AXUIElementCopyAttributeValue show up in these slots too.
    for (const std::string& attribute : attributes)
        answers.values.push_back(read_attribute(&*s, element, attribute));
    return answers;
}

AxError SimAccessibility::set_attribute_value(const AxElement& element, std::string_view attribute,
                                              const AxValue& v) {
    auto s = client_.world();
    // The checks and the write sit in a lambda so that every early return still reaches the log
    // entry below.
    auto apply = [&]() -> AxError {
        if (auto code = s->failure("AXUIElementSetAttributeValue", attribute)) return *code;
        if (!s->trusted) return ax_error::api_disabled;
        if (element.kind == AxElement::Kind::Application) {
            SimProcess* p = s->find_process(element.pid);
            if (!p) return ax_error::invalid_element;
            const bool* flag = std::get_if<bool>(&v);
            if (attribute == "AXEnhancedUserInterface") {
                if (!flag) return ax_error::illegal_argument;
                if (p->enhanced_ui == EnhancedUi::Unsupported)
                    return ax_error::attribute_unsupported;
                // Two different faults: here the write is refused and the old state stays, while
                // enhanced_ui_write_reports_error lets the change happen and reports failure all
                // the same.
                if (p->enhanced_ui_write_fails) return ax_error::failure;
                p->enhanced_ui = *flag ? EnhancedUi::On : EnhancedUi::Off;
                return p->enhanced_ui_write_reports_error ? ax_error::failure : ax_error::success;
            }
            if (attribute == "AXFrontmost") {
                if (!flag) return ax_error::illegal_argument;
                // Writing false succeeds and does nothing; an app is not sent back this way.
                if (*flag) s->activate(p->pid, 0);
                return ax_error::success;
            }
            return ax_error::attribute_unsupported;
        }
        SimWindow* w = s->window_of(element);
        if (!w) return ax_error::invalid_element;
        if (attribute == "AXPosition") {
            const macos::Point* point = std::get_if<macos::Point>(&v);
            if (!point) return ax_error::illegal_argument;
            // The answer is success whatever frame write_position leaves, so a caller that needs
            // the real place must read it back. The same goes for write_size.
            s->write_position(*w, *point);
            return ax_error::success;
        }
        if (attribute == "AXSize") {
            const macos::Size* size = std::get_if<macos::Size>(&v);
            if (!size) return ax_error::illegal_argument;
            // The type is tested first, so a value that isn't a size gives illegal_argument even
            // on a window that can't be resized.
            if (!w->resizable) return ax_error::attribute_unsupported;
            s->write_size(*w, *size);
            return ax_error::success;
        }
        // Null when the value isn't a bool; each branch below must test it before use.
        const bool* flag = std::get_if<bool>(&v);
        if (attribute == "AXMinimized") {
            if (!flag) return ax_error::illegal_argument;
            // Only a real change sends a notification. Minimizing a window that is already
            // minimized succeeds quietly.
            if (*flag != w->minimized) {
                w->minimized = *flag;
                s->emit_window_ax(*w, *flag ? "AXWindowMiniaturized" : "AXWindowDeminiaturized");
            }
            return ax_error::success;
        }
        if (attribute == "AXFullScreen") {
            if (!flag) return ax_error::illegal_argument;
            if (*flag)
                s->enter_full_screen(*w);
            else
                s->exit_full_screen(*w);
            return ax_error::success;
        }
        if (attribute == "AXMain" || attribute == "AXFocused") {
            if (!flag) return ax_error::illegal_argument;
            // As with AXFrontmost, only true has an effect. It moves focus within the app and
            // doesn't activate the app.
            if (*flag)
                if (SimProcess* p = s->find_process(w->pid)) s->focus_in_app(*p, s->answered_focus(*p, w->id));
            return ax_error::success;
        }
        return ax_error::attribute_unsupported;
    };
    // The log keeps the value asked for, not the one that resulted, and holds refused writes along
    // with their error.
    AxError result = apply();
    s->ax_writes.push({s->clock.now(), element, std::string(attribute), v, result});
    return result;
}

macos::AxSettableResult SimAccessibility::is_attribute_settable(const AxElement& element,
                                                                std::string_view attribute) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("AXUIElementIsAttributeSettable", attribute)) return {*code, false};
    if (!s->trusted) return {ax_error::api_disabled, false};
    // An attribute that isn't known here answers success with false, not an unsupported error, for
    // apps and windows alike.
    if (element.kind == AxElement::Kind::Application) {
        if (!s->find_process(element.pid)) return {ax_error::invalid_element, false};
        return {ax_error::success,
                attribute == "AXFrontmost" || attribute == "AXEnhancedUserInterface"};
    }
    const SimWindow* w = s->window_of(element);
    if (!w) return {ax_error::invalid_element, false};
    if (attribute == "AXSize" || attribute == "AXFullScreen")
        return {ax_error::success, w->resizable};
    return {ax_error::success,
            attribute == "AXPosition" || attribute == "AXMinimized" || attribute == "AXMain"};
}

AxError SimAccessibility::perform_action(const AxElement& element, std::string_view action) {
    auto s = client_.world();
    // Logged before any check, so refused attempts are recorded too; unlike the write log, the
    // entry carries no result.
    s->ax_actions.push({s->clock.now(), element, std::string(action)});
    if (auto code = s->failure("AXUIElementPerformAction", action)) return *code;
    if (!s->trusted) return ax_error::api_disabled;
    SimWindow* w = s->window_of(element);
    // The error tells a window that has gone from an element that was never a window.
    if (!w)
        return element.kind == AxElement::Kind::Window ? ax_error::invalid_element
                                                       : ax_error::action_unsupported;
    if (action != "AXRaise") return ax_error::action_unsupported;
    // Raising brings the window to the top of its app and makes it the app's main
    // window; it does not activate the app.
    s->raise(w->id);
    if (SimProcess* p = s->find_process(w->pid)) s->focus_in_app(*p, s->answered_focus(*p, w->id));
    return ax_error::success;
}

macos::AxPidResult SimAccessibility::element_pid(const AxElement& element) {
    // The pid comes out of the element itself, so a process that has ended still gets an answer.
    // Trust isn't needed, and the desktop is held only to look for a failure set up for this call.
    if (!element || element.pid <= 0) return {ax_error::illegal_argument, 0};
    auto s = client_.world_to_read();
    if (auto code = s->failure("AXUIElementGetPid")) return {*code, 0};
    return {ax_error::success, element.pid};
}

macos::AxWindowIdResult SimAccessibility::window_id(const AxElement& element) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("_AXUIElementGetWindow")) return {*code, 0};
    // An element of another kind gives a plain failure; a window that no longer resolves gives
    // invalid_element.
    if (element.kind != AxElement::Kind::Window) return {ax_error::failure, 0};
    const SimWindow* w = s->window_of(element);
    if (!w) return {ax_error::invalid_element, 0};
    return {ax_error::success, w->id};
}

std::optional<AxElement> SimAccessibility::create_with_remote_token(
    std::span<const std::uint8_t> token) {
    if (token.size() != macos::remote_token_size) return std::nullopt;
    std::int32_t pid = 0;
    std::uint32_t magic = 0;
    std::uint64_t element_id = 0;
    // The token holds the pid in bytes 0 to 3, the magic in 8 to 11 and the element id in 12 to
    // 19; bytes 4 to 7 are not looked at. The size test above must guarantee these 20 bytes.
    // Copying with memcpy avoids reading numbers from an unaligned address.
    std::memcpy(&pid, token.data(), 4);
    std::memcpy(&magic, token.data() + 8, 4);
    std::memcpy(&element_id, token.data() + 12, 8);
    if (magic != macos::remote_token_magic) return std::nullopt;
    auto s = client_.world_to_read();
    if (s->failure("_AXUIElementCreateWithRemoteToken")) return std::nullopt;
    // Windows on other Spaces are reachable this way too, which is what the scan is for.
    if (!s->window_by_element.count({pid, element_id})) return std::nullopt;
    return AxElement{AxElement::Kind::Window, pid, element_id};
}

macos::AxObserverResult SimAccessibility::observer_create(macos::Pid pid,
                                                          macos::AxObserverCallback callback) {
    // Tested before the callback is turned into a token, so a null one is never registered.
    if (!callback) return {ax_error::illegal_argument, {}};
    return observer_create_with_token(pid, client_.side().callbacks().add(callback, nullptr));
}

macos::AxObserverResult SimAccessibility::observer_create_with_token(macos::Pid pid,
                                                                     std::uint64_t callback) {
    auto s = client_.world();
    // The pid is passed as text, so creation can be made to fail for one process alone.
    if (auto code = s->failure("AXObserverCreate", std::to_string(pid))) return {*code, {}};
    if (pid <= 0 || callback == 0) return {ax_error::illegal_argument, {}};
    // The process isn't looked up here. An observer for a pid that isn't running is created, and
    // adding a notification to it then fails with invalid_element.
    Impl::Observer o;
    o.ref = {s->new_ref()};
    o.client = client_.id();
    o.pid = pid;
    o.callback = callback;
    s->observers[o.ref.id] = o;
    return {ax_error::success, o.ref};
}

AxError SimAccessibility::observer_add_notification(macos::ObserverRef observer,
                                                    const AxElement& element,
                                                    std::string_view notification, void* refcon) {
    return observer_add_notification_with_token(observer, element, notification,
                                                client_.side().callbacks().add_value(refcon));
}

AxError SimAccessibility::observer_add_notification_with_token(macos::ObserverRef observer,
                                                               const AxElement& element,
                                                               std::string_view notification,
                                                               std::uint64_t refcon) {
    auto s = client_.world();
    auto it = s->observers.find(observer.id);
    // Another client's observer gets the same answer as one that doesn't exist.
    if (it == s->observers.end() || it->second.client != client_.id())
        return ax_error::invalid_observer;
    if (auto code = s->failure("AXObserverAddNotification", notification)) return *code;
    if (!s->trusted) return ax_error::api_disabled;
    Impl::Observer& o = it->second;
    // An observer serves a single process, the one it was created for.
    if (element.pid != o.pid) return ax_error::illegal_argument;
    SimProcess* p = s->find_process(element.pid);
    if (!p) return ax_error::invalid_element;
    if (element.kind == AxElement::Kind::Window && !s->window_of(element))
        return ax_error::invalid_element;
    // A registration is known by element and notification together. Adding the pair again with
    // another refcon is refused, and the first refcon stays.
    for (const auto& r : o.registrations)
        if (r.element == element && r.notification == notification)
            return ax_error::notification_already_registered;
    // Nothing is recorded on this path, so once the app is ready the same request can simply be
    // made again.
    if (!p->ax_ready || p->refused_notifications.count(std::string(notification)))
        return ax_error::cannot_complete;
    o.registrations.push_back({element, std::string(notification), refcon});
    return ax_error::success;
}

AxError SimAccessibility::observer_remove_notification(macos::ObserverRef observer,
                                                       const AxElement& element,
                                                       std::string_view notification) {
    auto s = client_.world();
    auto it = s->observers.find(observer.id);
    if (it == s->observers.end() || it->second.client != client_.id())
        return ax_error::invalid_observer;
    if (auto code = s->failure("AXObserverRemoveNotification", notification)) return *code;
    // Neither trust nor a living process is required, so a client can still take down
    // registrations after losing either.
    auto& regs = it->second.registrations;
    auto found = std::find_if(regs.begin(), regs.end(), [&](const auto& r) {
        return r.element == element && r.notification == notification;
    });
    if (found == regs.end()) return ax_error::notification_not_registered;
    regs.erase(found);
    return ax_error::success;
}

std::optional<macos::RunLoopSourceRef> SimAccessibility::observer_run_loop_source(
    macos::ObserverRef observer) {
    auto s = client_.world();
    auto it = s->observers.find(observer.id);
    if (it == s->observers.end() || it->second.client != client_.id()) return std::nullopt;
    // The source is made on the first request and kept on the observer, so asking again returns
    // the same one.
    if (!it->second.source) {
        it->second.source = {s->new_ref()};
        s->sources[it->second.source.id] = Impl::Source{client_.id(), false, true};
    }
    return it->second.source;
}

void SimAccessibility::observer_release(macos::ObserverRef observer) {
    auto s = client_.world();
    auto it = s->observers.find(observer.id);
    // An unknown observer, one already released or one owned by another client is ignored. Erasing
    // the observer drops its registrations with it.
    if (it != s->observers.end() && it->second.client == client_.id()) s->observers.erase(it);
}

}  // namespace korvix::sim
