/*
 * Declares one client's accessibility port, an object whose single field is a reference to its
 * SimClient, so elements, observers and registrations have to live elsewhere. Calls that take a
 * function or a context pointer come in two forms: the port's own, and a token form in which
 * 64-bit numbers stand for them. The desktop puts those tokens in the record it queues when a
 * notification matches.
 */
#pragma once
// Accessibility as the simulated desktop answers one client: elements,
// attributes, actions and observers.

#include "engine/platform/macos/accessibility_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
// A forward declaration is enough here, as the class holds just a reference; code that calls
// through it needs sim_client.h.
class SimClient;

class SimAccessibility final : public macos::AccessibilityPort {
public:
    // The client is referenced, not copied, so it must outlive this object.
    explicit SimAccessibility(SimClient& client) : client_(client) {}

    bool is_process_trusted() override;
    bool is_process_trusted_with_options(bool prompt) override;
    macos::AxElement create_system_wide() override;
    std::optional<macos::AxElement> create_application(macos::Pid pid) override;
    macos::AxError set_messaging_timeout(const macos::AxElement& element, float seconds) override;
    macos::AxAttributeResult copy_attribute_value(const macos::AxElement& element,
                                                  std::string_view attribute) override;
    // Each attribute answers as a read of it alone would, failures made with
    // SimDesktop::fail for that attribute's single read included.
    macos::AxAttributeValues copy_multiple_attribute_values(
        const macos::AxElement& element, std::span<const std::string> attributes) override;
    macos::AxError set_attribute_value(const macos::AxElement& element, std::string_view attribute,
                                       const macos::AxValue& value) override;
    macos::AxSettableResult is_attribute_settable(const macos::AxElement& element,
                                                  std::string_view attribute) override;
    macos::AxError perform_action(const macos::AxElement& element,
                                  std::string_view action) override;
    macos::AxPidResult element_pid(const macos::AxElement& element) override;
    macos::AxWindowIdResult window_id(const macos::AxElement& element) override;
    std::optional<macos::AxElement> create_with_remote_token(
        std::span<const std::uint8_t> token) override;
    macos::AxObserverResult observer_create(macos::Pid pid,
                                            macos::AxObserverCallback callback) override;
    macos::AxError observer_add_notification(macos::ObserverRef observer,
                                             const macos::AxElement& element,
                                             std::string_view notification, void* refcon) override;
    macos::AxError observer_remove_notification(macos::ObserverRef observer,
                                                const macos::AxElement& element,
                                                std::string_view notification) override;
    // Until this source is added and valid, the desktop queues nothing for the observer;
    // notifications sent in the meantime are lost, not held back.
    std::optional<macos::RunLoopSourceRef> observer_run_loop_source(
        macos::ObserverRef observer) override;
    void observer_release(macos::ObserverRef observer) override;

    // The desktop's half of the calls that take callbacks: the client keeps the
    // function and its context and passes their token (over the wire, too).
    macos::AxObserverResult observer_create_with_token(macos::Pid pid, std::uint64_t callback);
    // The refcon belongs to one registration, the callback token to the whole observer. Two
    // registrations on one observer therefore share the function and differ in context.
    macos::AxError observer_add_notification_with_token(macos::ObserverRef observer,
                                                        const macos::AxElement& element,
                                                        std::string_view notification,
                                                        std::uint64_t refcon);

private:
    SimClient& client_;
};

}  // namespace korvix::sim
