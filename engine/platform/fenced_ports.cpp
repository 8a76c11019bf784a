/*
 * Wraps a set of desktop ports so that accessibility calls reaching into another application first
 * pass the shared CallFence. FencedPorts builds one FencedAccessibility over the wrapped
 * accessibility port and returns it from accessibility(), while the other ports are handed out as
 * they are. The wrapper changes no argument or result: it runs before_call where needed, then
 * forwards. The wrapper and FencedPorts use the same fence, which the shared pointer keeps alive.
 */
#include "engine/platform/fenced_ports.h"

namespace korvix_engine::platform {

namespace {

using namespace macos;

// The enhanced-interface switch goes to the application, not a window, and the
// writes themselves flip it under a lock their callers hold too: settling there
// would wait on a write waiting on that lock. Its order with the writes does
// not matter (each write switches it off again for its own span).
bool settles(std::string_view attribute) { return attribute != "AXEnhancedUserInterface"; }

// A new method here needs a choice: if it messages an application, fence_.before_call() must come
// before the forwarded call; if it stays in this process, it forwards directly.
class FencedAccessibility final : public AccessibilityPort {
public:
    // Keeps references only, so the port and the fence must both outlive this object.
    FencedAccessibility(AccessibilityPort& port, CallFence& fence) : port_(port), fence_(fence) {}

    bool is_process_trusted() override { return port_.is_process_trusted(); }
    bool is_process_trusted_with_options(bool prompt) override { return port_.is_process_trusted_with_options(prompt); }
    AxElement create_system_wide() override { return port_.create_system_wide(); }
    std::optional<AxElement> create_application(Pid pid) override { return port_.create_application(pid); }
    AxError set_messaging_timeout(const AxElement& element, float seconds) override {
        return port_.set_messaging_timeout(element, seconds);
    }
    AxAttributeResult copy_attribute_value(const AxElement& element, std::string_view attribute) override {
        if (settles(attribute)) fence_.before_call();
        return port_.copy_attribute_value(element, attribute);
    }
    // One pass through the fence covers the whole batch. The names are not put through settles, so
    // a caller holding the write lock must not ask for the enhanced-interface switch this way.
    AxAttributeValues copy_multiple_attribute_values(const AxElement& element,
                                                     std::span<const std::string> attributes) override {
        fence_.before_call();
        return port_.copy_multiple_attribute_values(element, attributes);
    }
    AxError set_attribute_value(const AxElement& element, std::string_view attribute, const AxValue& value) override {
        if (settles(attribute)) fence_.before_call();
        return port_.set_attribute_value(element, attribute, value);
    }
    AxSettableResult is_attribute_settable(const AxElement& element, std::string_view attribute) override {
        fence_.before_call();
        return port_.is_attribute_settable(element, attribute);
    }
    AxError perform_action(const AxElement& element, std::string_view action) override {
        fence_.before_call();
        return port_.perform_action(element, action);
    }
    AxPidResult element_pid(const AxElement& element) override { return port_.element_pid(element); }
    AxWindowIdResult window_id(const AxElement& element) override { return port_.window_id(element); }
    std::optional<AxElement> create_with_remote_token(std::span<const std::uint8_t> token) override {
        return port_.create_with_remote_token(token);
    }
    AxObserverResult observer_create(Pid pid, AxObserverCallback callback) override {
        return port_.observer_create(pid, std::move(callback));
    }
    AxError observer_add_notification(ObserverRef observer, const AxElement& element, std::string_view notification,
                                      void* refcon) override {
        // Registering a notification messages the application, unlike creating the observer or
        // getting its run loop source.
        fence_.before_call();
        return port_.observer_add_notification(observer, element, notification, refcon);
    }
    AxError observer_remove_notification(ObserverRef observer, const AxElement& element,
                                         std::string_view notification) override {
        fence_.before_call();
        return port_.observer_remove_notification(observer, element, notification);
    }
    std::optional<RunLoopSourceRef> observer_run_loop_source(ObserverRef observer) override {
        return port_.observer_run_loop_source(observer);
    }
    void observer_release(ObserverRef observer) override { port_.observer_release(observer); }

private:
    AccessibilityPort& port_;
    CallFence& fence_;
};

}  // namespace

// The fence must not be null, since it is dereferenced here. The wrapper is built from fence_, not
// from the parameter, which has been moved from by then; this relies on fence_ being declared
// before accessibility_.
FencedPorts::FencedPorts(macos::Ports& ports, std::shared_ptr<CallFence> fence)
    : ports_(ports),
      fence_(std::move(fence)),
      accessibility_(std::make_unique<FencedAccessibility>(ports.accessibility(), *fence_)) {}

// Members are destroyed in reverse order, so the wrapper goes before the fence pointer it relies
// on.
FencedPorts::~FencedPorts() = default;

macos::AccessibilityPort& FencedPorts::accessibility() { return *accessibility_; }

}  // namespace korvix_engine::platform
