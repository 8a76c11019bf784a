// Accessibility as the simulated desktop answers it: elements, attributes,
// actions and observers.

#include <algorithm>
#include <cstring>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using macos::AxAttributeResult;
using macos::AxElement;
using macos::AxError;
using macos::AxValue;
namespace ax_error = macos::ax_error;

namespace {

AxAttributeResult failed(AxError error) {
    return {error, {}};
}
AxAttributeResult value(AxValue v) {
    return {ax_error::success, std::move(v)};
}

}  // namespace

bool SimDesktop::ax_is_process_trusted(ClientId) {
    std::lock_guard lock(mutex_);
    return impl_->trusted;
}

bool SimDesktop::ax_is_process_trusted_with_options(ClientId, bool prompt) {
    std::lock_guard lock(mutex_);
    if (prompt) ++impl_->trust_prompt_count;
    return impl_->trusted;
}

AxElement SimDesktop::ax_create_system_wide(ClientId) {
    return {AxElement::Kind::SystemWide, 0, 0};
}

std::optional<AxElement> SimDesktop::ax_create_application(ClientId, macos::Pid pid) {
    std::lock_guard lock(mutex_);
    // Like the real call, any pid gets an element; reads on a dead one fail later.
    if (pid <= 0 || impl_->failure("AXUIElementCreateApplication")) return std::nullopt;
    return impl_->app_element(pid);
}

AxError SimDesktop::ax_set_messaging_timeout(ClientId, const AxElement& element, float seconds) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("AXUIElementSetMessagingTimeout")) return *code;
    if (!element || seconds < 0) return ax_error::illegal_argument;
    return ax_error::success;
}

AxAttributeResult SimDesktop::ax_copy_attribute_value(ClientId, const AxElement& element,
                                                      std::string_view attribute) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("AXUIElementCopyAttributeValue", attribute)) return failed(*code);
    if (!s.trusted) return failed(ax_error::api_disabled);
    switch (element.kind) {
        case AxElement::Kind::SystemWide:
            if (attribute == "AXFocusedApplication") {
                if (!s.find_process(s.front_pid)) return failed(ax_error::no_value);
                return value(s.app_element(s.front_pid));
            }
            return failed(ax_error::attribute_unsupported);
        case AxElement::Kind::Application: {
            SimProcess* p = s.find_process(element.pid);
            if (!p) return failed(ax_error::invalid_element);
            if (attribute == "AXRole") return value(std::string("AXApplication"));
            if (attribute == "AXTitle") return value(p->name);
            if (attribute == "AXFrontmost") return value(s.front_pid == p->pid);
            if (attribute == "AXHidden") return value(p->hidden);
            if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
                SimWindow* w = s.find_window(p->focused_window);
                if (!w || !s.window_in_ax_list(*w)) return failed(ax_error::no_value);
                return value(s.window_element(*w));
            }
            if (attribute == "AXWindows") {
                std::vector<AxElement> list;
                for (macos::WindowId id : s.z_order) {
                    const SimWindow& w = s.windows.at(id);
                    if (w.pid == p->pid && s.window_in_ax_list(w))
                        list.push_back(s.window_element(w));
                }
                return value(std::move(list));
            }
            if (attribute == "AXEnhancedUserInterface") {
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
            SimWindow* w = s.window_of(element);
            if (!w) return failed(ax_error::invalid_element);
            if (w->failing_attributes.count(std::string(attribute)))
                return failed(ax_error::cannot_complete);
            if (attribute == "AXRole" || attribute == "AXSubrole") {
                if (w->unknown_role_reads > 0) {
                    --w->unknown_role_reads;
                    return value(std::string("AXUnknown"));
                }
                return value(attribute == "AXRole" ? w->role : w->subrole);
            }
            if (attribute == "AXTitle") return value(w->title);
            if (attribute == "AXIdentifier") {
                if (w->identifier.empty()) return failed(ax_error::no_value);
                return value(w->identifier);
            }
            if (attribute == "AXMinimized") return value(w->minimized);
            if (attribute == "AXFullScreen") return value(w->full_screen);
            if (attribute == "AXPosition") return value(w->frame.origin);
            if (attribute == "AXSize") return value(w->frame.size);
            if (attribute == "AXMain" || attribute == "AXFocused") {
                SimProcess* p = s.find_process(w->pid);
                return value(p && p->focused_window == w->id);
            }
            if (attribute == "AXParent") return value(s.app_element(w->pid));
            return failed(ax_error::attribute_unsupported);
        }
        default:
            return failed(ax_error::invalid_element);
    }
}

AxError SimDesktop::ax_set_attribute_value(ClientId, const AxElement& element,
                                           std::string_view attribute, const AxValue& v) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    auto apply = [&]() -> AxError {
        if (auto code = s.failure("AXUIElementSetAttributeValue", attribute)) return *code;
        if (!s.trusted) return ax_error::api_disabled;
        if (element.kind == AxElement::Kind::Application) {
            SimProcess* p = s.find_process(element.pid);
            if (!p) return ax_error::invalid_element;
            const bool* flag = std::get_if<bool>(&v);
            if (attribute == "AXEnhancedUserInterface") {
                if (!flag) return ax_error::illegal_argument;
                if (p->enhanced_ui == EnhancedUi::Unsupported)
                    return ax_error::attribute_unsupported;
                if (p->enhanced_ui_write_fails) return ax_error::failure;
                p->enhanced_ui = *flag ? EnhancedUi::On : EnhancedUi::Off;
                return p->enhanced_ui_write_reports_error ? ax_error::failure : ax_error::success;
            }
            if (attribute == "AXFrontmost") {
                if (!flag) return ax_error::illegal_argument;
                if (*flag) s.activate(p->pid, 0);
                return ax_error::success;
            }
            return ax_error::attribute_unsupported;
        }
        SimWindow* w = s.window_of(element);
        if (!w) return ax_error::invalid_element;
        if (attribute == "AXPosition") {
            const macos::Point* point = std::get_if<macos::Point>(&v);
            if (!point) return ax_error::illegal_argument;
            s.write_position(*w, *point);
            return ax_error::success;
        }
        if (attribute == "AXSize") {
            const macos::Size* size = std::get_if<macos::Size>(&v);
            if (!size) return ax_error::illegal_argument;
            if (!w->resizable) return ax_error::attribute_unsupported;
            s.write_size(*w, *size);
            return ax_error::success;
        }
        const bool* flag = std::get_if<bool>(&v);
        if (attribute == "AXMinimized") {
            if (!flag) return ax_error::illegal_argument;
            if (*flag != w->minimized) {
                w->minimized = *flag;
                s.emit_window_ax(*w, *flag ? "AXWindowMiniaturized" : "AXWindowDeminiaturized");
            }
            return ax_error::success;
        }
        if (attribute == "AXFullScreen") {
            if (!flag) return ax_error::illegal_argument;
            if (*flag)
                s.enter_full_screen(*w);
            else
                s.exit_full_screen(*w);
            return ax_error::success;
        }
        if (attribute == "AXMain" || attribute == "AXFocused") {
            if (!flag) return ax_error::illegal_argument;
            if (*flag)
                if (SimProcess* p = s.find_process(w->pid)) s.focus_in_app(*p, w->id);
            return ax_error::success;
        }
        return ax_error::attribute_unsupported;
    };
    AxError result = apply();
    s.ax_writes.push_back({clock_.now(), element, std::string(attribute), v, result});
    return result;
}

macos::AxSettableResult SimDesktop::ax_is_attribute_settable(ClientId, const AxElement& element,
                                                             std::string_view attribute) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("AXUIElementIsAttributeSettable", attribute)) return {*code, false};
    if (!s.trusted) return {ax_error::api_disabled, false};
    if (element.kind == AxElement::Kind::Application) {
        if (!s.find_process(element.pid)) return {ax_error::invalid_element, false};
        return {ax_error::success,
                attribute == "AXFrontmost" || attribute == "AXEnhancedUserInterface"};
    }
    SimWindow* w = s.window_of(element);
    if (!w) return {ax_error::invalid_element, false};
    if (attribute == "AXSize" || attribute == "AXFullScreen")
        return {ax_error::success, w->resizable};
    return {ax_error::success,
            attribute == "AXPosition" || attribute == "AXMinimized" || attribute == "AXMain"};
}

AxError SimDesktop::ax_perform_action(ClientId, const AxElement& element, std::string_view action) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    s.ax_actions.push_back({clock_.now(), element, std::string(action)});
    if (auto code = s.failure("AXUIElementPerformAction", action)) return *code;
    if (!s.trusted) return ax_error::api_disabled;
    SimWindow* w = s.window_of(element);
    if (!w)
        return element.kind == AxElement::Kind::Window ? ax_error::invalid_element
                                                       : ax_error::action_unsupported;
    if (action != "AXRaise") return ax_error::action_unsupported;
    // Raising brings the window to the top of its app and makes it the app's main
    // window; it does not activate the app.
    s.raise(w->id);
    if (SimProcess* p = s.find_process(w->pid)) s.focus_in_app(*p, w->id);
    return ax_error::success;
}

macos::AxPidResult SimDesktop::ax_element_pid(ClientId, const AxElement& element) {
    if (!element || element.pid <= 0) return {ax_error::illegal_argument, 0};
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("AXUIElementGetPid")) return {*code, 0};
    return {ax_error::success, element.pid};
}

macos::AxWindowIdResult SimDesktop::ax_window_id(ClientId, const AxElement& element) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("_AXUIElementGetWindow")) return {*code, 0};
    if (element.kind != AxElement::Kind::Window) return {ax_error::failure, 0};
    SimWindow* w = s.window_of(element);
    if (!w) return {ax_error::invalid_element, 0};
    return {ax_error::success, w->id};
}

std::optional<AxElement> SimDesktop::ax_create_with_remote_token(
    ClientId, std::span<const std::uint8_t> token) {
    if (token.size() != macos::remote_token_size) return std::nullopt;
    std::int32_t pid = 0;
    std::uint32_t magic = 0;
    std::uint64_t element_id = 0;
    std::memcpy(&pid, token.data(), 4);
    std::memcpy(&magic, token.data() + 8, 4);
    std::memcpy(&element_id, token.data() + 12, 8);
    if (magic != macos::remote_token_magic) return std::nullopt;
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.failure("_AXUIElementCreateWithRemoteToken")) return std::nullopt;
    // Windows on other Spaces are reachable this way too, which is what the scan is for.
    if (!s.window_by_element.count({pid, element_id})) return std::nullopt;
    return AxElement{AxElement::Kind::Window, pid, element_id};
}

macos::AxObserverResult SimDesktop::ax_observer_create(ClientId c, macos::Pid pid,
                                                       std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("AXObserverCreate")) return {*code, {}};
    if (pid <= 0 || callback == 0) return {ax_error::illegal_argument, {}};
    Impl::Observer o;
    o.ref = {s.new_ref()};
    o.client = c;
    o.pid = pid;
    o.callback = callback;
    s.observers[o.ref.id] = o;
    return {ax_error::success, o.ref};
}

AxError SimDesktop::ax_observer_add_notification(ClientId c, macos::ObserverRef observer,
                                                 const AxElement& element,
                                                 std::string_view notification,
                                                 std::uint64_t refcon) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    auto it = s.observers.find(observer.id);
    if (it == s.observers.end() || it->second.client != c) return ax_error::invalid_observer;
    if (auto code = s.failure("AXObserverAddNotification", notification)) return *code;
    if (!s.trusted) return ax_error::api_disabled;
    Impl::Observer& o = it->second;
    if (element.pid != o.pid) return ax_error::illegal_argument;
    SimProcess* p = s.find_process(element.pid);
    if (!p) return ax_error::invalid_element;
    if (element.kind == AxElement::Kind::Window && !s.window_of(element))
        return ax_error::invalid_element;
    for (const auto& r : o.registrations)
        if (r.element == element && r.notification == notification)
            return ax_error::notification_already_registered;
    if (!p->ax_ready || p->refused_notifications.count(std::string(notification)))
        return ax_error::cannot_complete;
    o.registrations.push_back({element, std::string(notification), refcon});
    return ax_error::success;
}

AxError SimDesktop::ax_observer_remove_notification(ClientId c, macos::ObserverRef observer,
                                                    const AxElement& element,
                                                    std::string_view notification) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    auto it = s.observers.find(observer.id);
    if (it == s.observers.end() || it->second.client != c) return ax_error::invalid_observer;
    if (auto code = s.failure("AXObserverRemoveNotification", notification)) return *code;
    auto& regs = it->second.registrations;
    auto found = std::find_if(regs.begin(), regs.end(), [&](const auto& r) {
        return r.element == element && r.notification == notification;
    });
    if (found == regs.end()) return ax_error::notification_not_registered;
    regs.erase(found);
    return ax_error::success;
}

std::optional<macos::RunLoopSourceRef> SimDesktop::ax_observer_run_loop_source(
    ClientId c, macos::ObserverRef observer) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    auto it = s.observers.find(observer.id);
    if (it == s.observers.end() || it->second.client != c) return std::nullopt;
    if (!it->second.source) {
        it->second.source = {s.new_ref()};
        s.sources[it->second.source.id] = Impl::Source{c, false, true};
    }
    return it->second.source;
}

void SimDesktop::ax_observer_release(ClientId c, macos::ObserverRef observer) {
    std::lock_guard lock(mutex_);
    auto it = impl_->observers.find(observer.id);
    if (it != impl_->observers.end() && it->second.client == c) impl_->observers.erase(it);
}

}  // namespace korvix::sim
