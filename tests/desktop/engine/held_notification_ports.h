/*
 * Puts an accessibility port of its own between the engine and the wrapped ports. The desktop is
 * given one static function as callback, and for each registration a relay as refcon, which leads
 * back to the engine's callback and refcon. A notification arriving there is either queued or
 * passed on at once, depending on the names being held. An observer has to be created through this
 * port before notifications are added to it, as its callback is looked up by id. Queued entries
 * and the desktop both point at the relays, so this object must outlive the observers registered
 * through it.
 */
#pragma once
// The engine's ports to the desktop with a hand on its accessibility
// notifications: while held, notifications of a name wait here instead of
// reaching the engine, and go on in their order when let go. An application
// tells of a window the user moved whenever it gets to it, which may be after
// the user has let go; holding the word back makes that order certain.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/macos/ports.h"
#include "tests/desktop/engine/passing_ports.h"

namespace korvix_engine::testing {

namespace macos = platform::macos;

class HeldNotificationPorts final : public PassingPorts {
public:
    // The wrapped ports are kept by reference and have to outlive this object.
    explicit HeldNotificationPorts(macos::Ports& desktop) : PassingPorts(desktop), ax_(desktop.accessibility()) {}

    // Names are matched exactly and holding one twice changes nothing. Only notifications that
    // arrive from now on are held.
    void hold(std::string notification) { ax_.held_names.insert(std::move(notification)); }
    // Stops holding and hands over what was held, on the calling (the engine's main) thread.
    void let_go() {
        // The names are cleared and the queue is moved out before any callback runs. A
        // notification raised by one of these callbacks then goes straight to the engine, and the
        // list being walked cannot change underneath the loop.
        ax_.held_names.clear();
        std::vector<HeldAccessibility::Held> held = std::move(ax_.held);
        ax_.held.clear();
        for (const auto& h : held)
            h.relay->callback(h.observer, h.element ? &*h.element : nullptr, h.notification, h.relay->refcon);
    }
    // Counts over all held names together, so a test can wait until the desktop has sent what it
    // wants to delay.
    std::size_t held_count() const { return ax_.held.size(); }

    // This override is what brings the engine's observers under control: the port it receives here
    // is the holding one.
    macos::AccessibilityPort& accessibility() override { return ax_; }

private:
    // Every registration's refcon is a relay naming the engine's own callback
    // and refcon, so the observers' callback can hold or pass on.
    struct HeldAccessibility final : macos::AccessibilityPort {
        struct Relay {
            HeldAccessibility* owner;
            macos::AxObserverCallback callback;
            void* refcon;
        };
        // Element and name are copied, since the callback receives them as a pointer and a string
        // view that need not last beyond the call. The relay is only pointed to; the deque below
        // owns it.
        struct Held {
            macos::ObserverRef observer;
            std::optional<macos::AxElement> element;
            std::string notification;
            const Relay* relay;
        };
        macos::AccessibilityPort& inner;
        // Filled when an observer is created and read when notifications are added, because the
        // callback is given only in the first of these calls.
        std::map<decltype(macos::ObserverRef{}.id), macos::AxObserverCallback> callbacks;
        // A deque keeps existing elements in place when it grows at the end, whereas a vector
        // could move them and leave the desktop's refcons dangling.
        std::deque<Relay> relays;  // stable addresses
        // The transparent comparison lets relay() look up a string view without building a string
        // for each notification.
        std::set<std::string, std::less<>> held_names;
        std::vector<Held> held;

        explicit HeldAccessibility(macos::AccessibilityPort& ax) : inner(ax) {}

        // Static because the desktop takes a plain function pointer; the object is reached through
        // the relay in refcon.
        static void relay(macos::ObserverRef observer, const macos::AxElement* element,
                          std::string_view notification, void* refcon) {
            const auto* r = static_cast<const Relay*>(refcon);
            if (r->owner->held_names.contains(notification)) {
                r->owner->held.push_back({observer, element ? std::optional(*element) : std::nullopt,
                                          std::string(notification), r});
                return;
            }
            r->callback(observer, element, notification, r->refcon);
        }

        macos::AxObserverResult observer_create(macos::Pid pid,
                                                          macos::AxObserverCallback callback) override {
            // The desktop gets relay() in place of the engine's callback, which is remembered only
            // if an observer was really created.
            macos::AxObserverResult created = inner.observer_create(pid, &relay);
            if (created.observer) callbacks[created.observer.id] = callback;
            return created;
        }
        macos::AxError observer_add_notification(macos::ObserverRef observer,
                                                           const macos::AxElement& element,
                                                           std::string_view notification, void* refcon) override {
            // Each registration has its own relay, as the refcon may differ between them. An
            // observer id that was never recorded makes at() throw.
            const Relay& r = relays.emplace_back(Relay{this, callbacks.at(observer.id), refcon});
            // The cast is needed only because refcon is a plain void pointer; relay() reads it as
            // const again.
            return inner.observer_add_notification(observer, element, notification, const_cast<Relay*>(&r));
        }

        bool is_process_trusted() override { return inner.is_process_trusted(); }
        bool is_process_trusted_with_options(bool prompt) override { return inner.is_process_trusted_with_options(prompt); }
        macos::AxElement create_system_wide() override { return inner.create_system_wide(); }
        std::optional<macos::AxElement> create_application(macos::Pid pid) override {
            return inner.create_application(pid);
        }
        macos::AxError set_messaging_timeout(const macos::AxElement& element,
                                                       float seconds) override {
            return inner.set_messaging_timeout(element, seconds);
        }
        macos::AxAttributeResult copy_attribute_value(const macos::AxElement& element,
                                                                std::string_view attribute) override {
            return inner.copy_attribute_value(element, attribute);
        }
        macos::AxAttributeValues copy_multiple_attribute_values(
            const macos::AxElement& element, std::span<const std::string> attributes) override {
            return inner.copy_multiple_attribute_values(element, attributes);
        }
        macos::AxError set_attribute_value(const macos::AxElement& element,
                                                     std::string_view attribute,
                                                     const macos::AxValue& value) override {
            return inner.set_attribute_value(element, attribute, value);
        }
        macos::AxSettableResult is_attribute_settable(const macos::AxElement& element,
                                                                std::string_view attribute) override {
            return inner.is_attribute_settable(element, attribute);
        }
        macos::AxError perform_action(const macos::AxElement& element,
                                                std::string_view action) override {
            return inner.perform_action(element, action);
        }
        macos::AxPidResult element_pid(const macos::AxElement& element) override {
            return inner.element_pid(element);
        }
        macos::AxWindowIdResult window_id(const macos::AxElement& element) override {
            return inner.window_id(element);
        }
        std::optional<macos::AxElement> create_with_remote_token(std::span<const std::uint8_t> token) override {
            return inner.create_with_remote_token(token);
        }
        // The relay stays in the deque after removal, so a notification already held for it can
        // still be handed over.
        macos::AxError observer_remove_notification(macos::ObserverRef observer,
                                                              const macos::AxElement& element,
                                                              std::string_view notification) override {
            return inner.observer_remove_notification(observer, element, notification);
        }
        std::optional<macos::RunLoopSourceRef> observer_run_loop_source(
            macos::ObserverRef observer) override {
            return inner.observer_run_loop_source(observer);
        }
        void observer_release(macos::ObserverRef observer) override { inner.observer_release(observer); }
    };

    // Relays store this member's address as their owner, so the whole object must stay where it is
    // once a notification has been registered.
    HeldAccessibility ax_;
};

}  // namespace korvix_engine::testing
