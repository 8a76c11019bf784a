/*
 * Answers accessibility calls from the desktop's processes and windows. An element is just a pid
 * and a number, with 0 standing for the application itself. A caller makes the application
 * element, reads its window list, and then passes those window elements back for a title or a
 * window number. Failures set up on the desktop come back as error codes from the attribute and
 * window number calls.
 */
#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

bool SimAppAccessibility::isProcessTrusted() {
    auto s = client_.world();
    return s->trusted;
}

// A prompt counts only while trust is missing. If the desktop is set to grant it, the same call
// already returns true, and later calls add no more prompts.
bool SimAppAccessibility::isProcessTrustedWithOptions(bool prompt) {
    auto s = client_.world();
    if (prompt && !s->trusted) {
        ++s->trust_prompt_count;
        if (s->app.trust_granted_on_prompt) s->trusted = true;
    }
    return s->trusted;
}

// Does not look the pid up, so an element for a process that does not exist is still made; reading
// an attribute from it then gives invalidElement.
app_ports::AxElement SimAppAccessibility::createApplication(app_ports::Pid pid) { return {pid, 0}; }

app_ports::AxError SimAppAccessibility::setMessagingTimeout(const app_ports::AxElement&, float seconds) {
    return seconds < 0 ? app_ports::ax_error::illegalArgument : app_ports::ax_error::success;
}

app_ports::AxCopyResult SimAppAccessibility::copyAttributeValue(const app_ports::AxElement& element,
                                                                std::string_view attribute) {
    auto s = client_.world();
    // The order of these checks decides which error is seen: missing trust hides a set-up failure,
    // and that hides an unknown or unready process.
    if (!s->trusted) return {app_ports::ax_error::apiDisabled, {}};
    if (auto code = s->failure("AXUIElementCopyAttributeValue", attribute)) return {*code, {}};
    SimProcess* process = s->find_process(element.pid);
    if (!process) return {app_ports::ax_error::invalidElement, {}};
    if (!process->ax_ready) return {app_ports::ax_error::cannotComplete, {}};
    if (element.element == 0) {
        if (attribute != app_ports::ax_attribute::windows) return {app_ports::ax_error::attributeUnsupported, {}};
        std::vector<app_ports::AxElement> windows;
        // Windows are listed in the order of z_order, which callers see unchanged.
        for (macos::WindowId id : s->z_order) {
            const SimWindow& w = s->windows.at(id);
            if (w.pid == element.pid && s->window_in_ax_list(w)) windows.push_back({w.pid, w.element_id});
        }
        return {app_ports::ax_error::success, std::move(windows)};
    }
    SimWindow* window = s->window_of({macos::AxElement::Kind::Window, element.pid, element.element});
    if (!window) return {app_ports::ax_error::invalidElement, {}};
    if (attribute != app_ports::ax_attribute::title) return {app_ports::ax_error::attributeUnsupported, {}};
    if (window->failing_attributes.contains(std::string(attribute))) return {app_ports::ax_error::cannotComplete, {}};
    return {app_ports::ax_error::success, window->title};
}

bool SimAppAccessibility::windowNumberLookupAvailable() {
    auto s = client_.world();
    // The lookup has a failure name of its own, so the function can be reported absent without
    // making windowNumber fail.
    return !s->failure("_AXUIElementGetWindow.lookup");
}

app_ports::AxWindowNumber SimAppAccessibility::windowNumber(const app_ports::AxElement& element) {
    auto s = client_.world();
    if (auto code = s->failure("_AXUIElementGetWindow")) return {*code, 0};
    SimWindow* window = s->window_of({macos::AxElement::Kind::Window, element.pid, element.element});
    if (!window) return {app_ports::ax_error::invalidElement, 0};
    return {app_ports::ax_error::success, window->id};
}

void SimAppAccessibility::postAnnouncement(std::string_view text, std::int32_t priority) {
    auto s = client_.world();
    s->app.announcements.push_back({client_.id(), std::string(text), priority});
}

}  // namespace korvix::sim
