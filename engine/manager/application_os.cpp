/*
 * Turns a running process into an application object that can list its windows and have their
 * notifications delivered. create assembles the object in steps, and the observer handler comes
 * last of the parts that can fail. Window queries start from the stored accessibility element,
 * while application and window registrations share one handler, which tells them apart by
 * ObserverKey. The two observed-list routines differ in who does the work: the default drives
 * observe_window and read_snapshot itself, the override hands both to WindowOS::new_observed.
 * Destruction takes the application's registration back before the handler goes.
 */
#include "engine/manager/application_os.h"

#include <fmt/format.h>

#include "base/spdlog.h"
#include "engine/core/ax_notifications.h"
#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/ax_attributes.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/window_os.h"
#include "engine/platform/error_texts.h"

namespace korvix_engine::manager {

std::string display_name(const ApplicationApi& application) {
    return fmt::format("app (pid {})", application.pid());
}

// Registers before reading, so a change that falls between the two steps is still notified instead
// of being lost. A window whose registration fails is kept as long as its state can be read.
std::vector<ObservedWindow> ApplicationApi::observed_window_list(const config::Config& config) {
    std::vector<ObservedWindow> observed;
    for (auto& window : window_list(config)) {
        if (!window) continue;
        // The test is on the result, not on the bool inside it: a partly refused registration
        // answers false and logs nothing here.
        if (!observe_window(*window)) spdlog::warn("Error observing window {}.", window->id());
        auto state = window->read_snapshot();
        if (!state) {
            spdlog::error("{}", state.error().display());
            continue;
        }
        observed.push_back(ObservedWindow{std::move(window), *state});
    }
    return observed;
}

}  // namespace korvix_engine::manager

namespace korvix_engine::manager::app {

namespace {

constexpr float kMessagingTimeout = 0.25f;
constexpr std::string_view kBoundTimeout = "korvix_engine::manager::app::bound_ax_messaging_timeout";
// Cannot collide with a window's key, because the flag takes part in the comparison: {false, 0}
// differs from {true, 0}.
constexpr ObserverKey kApplicationKey{false, 0};

ObserverKey window_key(const WindowApi& window) { return ObserverKey{true, window.id()}; }

bool all_registered(const std::vector<std::string>& refused) { return refused.empty(); }

}  // namespace

// Reports a refused time-out to its caller, whereas create sets the same time-out directly on the
// port and carries on if that fails.
platform::EngineStatus bound_ax_messaging_timeout(macos::AccessibilityPort& ax, const macos::AxElement& element) {
    const macos::AxError result = ax.set_messaging_timeout(element, kMessagingTimeout);
    if (result != macos::ax_error::success) return korvix::fail(platform::macos_error(kBoundTimeout, result));
    return {};
}

// The presence of the setting decides, not its text: macOS stores AppleInterfaceStyle while the
// appearance is dark and has no such entry while it is light.
bool dark_mode_enabled(macos::WorkspacePort& workspace) {
    return workspace.user_default_string("AppleInterfaceStyle").has_value();
}

// The object exists before its parts do, so an early return destroys a half-built one. The
// destructor recognises that case by the empty handler_, which is why handler_ is filled after the
// steps that can fail.
EngineResult<std::unique_ptr<ApplicationOS>> ApplicationOS::create(macos::Ports& ports,
                                                                   macos::ConnectionId main_connection,
                                                                   const ProcessApi& process,
                                                                   platform::EventSender events,
                                                                   platform::ResolverSender resolver) {
    std::unique_ptr<ApplicationOS> application(new ApplicationOS(ports));
    application->psn_ = process.psn();
    application->pid_ = process.pid();
    const auto connection = ports.window_server().connection_for_psn(main_connection, process.psn());
    // Connection 0 stands for none, so the optional stays empty and callers need not test for 0 as
    // well.
    if (connection.connection != 0) application->connection_ = connection.connection;

    auto& ax = ports.accessibility();
    const auto element = ax.create_application(process.pid());
    if (!element || !*element) return korvix::fail(platform::nullptr_passed());
    (void)ax.set_messaging_timeout(*element, kMessagingTimeout);
    application->element_ = *element;

    application->bundle_id_ = process.bundle_identifier();

    auto handler = AxObserverHandler::create(ports, process.pid(), std::move(events), std::move(resolver));
    if (!handler) return korvix::fail(std::move(handler).error());
    application->handler_ = std::move(*handler);
    application->name_ = process.name();
    return application;
}

ApplicationOS::~ApplicationOS() {
    // An object that was never completed leaves the process's records alone.
    if (!handler_) return;
    // Needs the observer alive, so it has to come before the reset that releases it.
    handler_->remove_observer(kApplicationKey, element_, core::AX_APPLICATION_NOTIFICATIONS);
    handler_.reset();
    core::forget_enhanced_ui_state(pid_);
    forget_switched_off_enhanced_ui(pid_);
}

// Takes two reads, the focused element and then its window number, and passes on the error of
// whichever fails. It does not ask whether the window is admitted, so it can name a window for
// which focused_window gives null.
EngineResult<macos::WindowId> ApplicationOS::focused_window_id() const {
    auto& ax = ports_.accessibility();
    auto focused = get_element_attribute(ax, element_, "AXFocusedWindow");
    if (!focused) return korvix::fail(std::move(focused).error());
    return ax_window_id(ax, *focused);
}

std::unique_ptr<WindowApi> ApplicationOS::focused_window(const config::Config& config) const {
    auto focused = get_element_attribute(ports_.accessibility(), element_, "AXFocusedWindow");
    if (!focused) return nullptr;
    auto window = windows::WindowOS::new_with_config(ports_, *focused, config, bundle_id_);
    if (!window) return nullptr;
    (*window)->adopt_owner(pid_, element_);
    // The move is spelled out because the pointer sits inside the result object, and a plain
    // return would try to copy a unique_ptr.
    return std::move(*window);
}

// An element that WindowOS turns down is skipped without ending the loop, so one bad window does
// not hide the others.
std::vector<std::unique_ptr<WindowApi>> ApplicationOS::window_list(const config::Config& config) const {
    std::vector<std::unique_ptr<WindowApi>> windows;
    const auto elements = get_element_list_attribute(ports_.accessibility(), element_, "AXWindows");
    if (!elements) return windows;
    for (const auto& element : *elements) {
        if (auto window = windows::WindowOS::new_with_config(ports_, element, config, bundle_id_)) {
            (*window)->adopt_owner(pid_, element_);
            windows.push_back(std::move(*window));
        }
    }
    return windows;
}

std::vector<ObservedWindow> ApplicationOS::observed_window_list(const config::Config& config) {
    std::vector<ObservedWindow> windows;
    const auto elements = get_element_list_attribute(ports_.accessibility(), element_, "AXWindows");
    if (!elements) return windows;
    for (const auto& element : *elements) {
        auto observed = windows::WindowOS::new_observed(ports_, element, config, bundle_id_, *this);
        if (!observed) continue;
        // Both names refer into the result, so the window must be moved out explicitly, and
        // adopt_owner has to run before that move leaves the pointer null.
        auto& [window, state] = *observed;
        window->adopt_owner(pid_, element_);
        windows.push_back(ObservedWindow{std::move(window), state});
    }
    return windows;
}

// Applies no configuration, so the answer may hold windows that window_list leaves out. Given
// three elements, one observed as 42, one that answers 57 when asked and one that gives no number,
// the result is 42, 57.
std::vector<macos::WindowId> ApplicationOS::window_ids() const {
    std::vector<macos::WindowId> ids;
    auto& ax = ports_.accessibility();
    const auto elements = get_element_list_attribute(ax, element_, "AXWindows");
    if (!elements) return ids;
    for (const auto& element : *elements) {
        // A window observed already is named without a round trip: the stray-tab
        // check lists every application's windows once a shape changes.
        if (const macos::WindowId known = handler_ ? handler_->window_of(element) : 0) {
            ids.push_back(known);
        } else if (const auto id = ax_window_id(ax, element)) {
            ids.push_back(*id);
        }
    }
    return ids;
}

// May be called again after a false answer: the handler reuses the application's context and
// counts names already registered as success. It relies on handler_ being set, which holds for an
// object that create has returned.
EngineResult<bool> ApplicationOS::observe() {
    const auto refused = handler_->add_observer(element_, core::AX_APPLICATION_NOTIFICATIONS, kApplicationKey);
    if (!refused) return korvix::fail(refused.error());
    return all_registered(*refused);
}

// A window without an element is refused before the handler is touched, so no context is made for
// it.
EngineResult<bool> ApplicationOS::observe_window(const WindowApi& window) {
    const auto element = window.element();
    if (!element) return korvix::fail(EngineError::invalid_window());
    const auto refused = handler_->add_observer(element, core::AX_WINDOW_NOTIFICATIONS, window_key(window));
    if (!refused) return korvix::fail(refused.error());
    return all_registered(*refused);
}

void ApplicationOS::unobserve_window(const WindowApi& window) {
    const auto element = window.element();
    if (!element) return;
    handler_->remove_observer(window_key(window), element, core::AX_WINDOW_NOTIFICATIONS);
}

// A failed query counts as not frontmost. The comparison is by process serial number, the form in
// which the window server answers.
bool ApplicationOS::is_frontmost() const {
    const auto front = ports_.window_server().front_process();
    return front.status == macos::cg_error::success && front.psn == psn_;
}

}  // namespace korvix_engine::manager::app
