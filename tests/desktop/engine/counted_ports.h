/*
 * Wraps a desktop's accessibility and process ports so that calls are tallied by name and then
 * forwarded with their arguments and results unchanged. A call enters one of the two nested
 * wrappers, which adds its port's prefix and hands the name to the shared tally; the tally
 * increments under its lock, runs the optional hook, and only then does the real port get the
 * call. Calls that fail are therefore counted as well. The tally is held by shared pointer, so a
 * test that keeps its own copy can read it after the ports are gone.
 */
#pragma once
// The engine's ports to the desktop, counting the calls it makes on the
// windows and applications: the accessibility calls and the process calls, by
// call, named as the daemon names them ("accessibility.copy_attribute_value
// AXTitle": the call, then the attribute or notification it names). Counted
// on whichever thread calls (the main loop, the task pool, the resolver).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/macos/ports.h"
#include "tests/desktop/engine/passing_ports.h"

namespace korvix_engine::testing {

namespace macos = platform::macos;

using CallCounts = std::map<std::string, std::uint64_t, std::less<>>;

// The counts, shared by the ports and the test, which reads them after the
// engine has dropped its ports.
class CallTally {
public:
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // counting. To measure one step, take a copy before and after and compare.
    CallCounts counts() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }
    // Called after each call is counted, on the calling thread, with no lock held.
    void set_on_call(std::function<void(const std::string&)> f) { on_call_ = std::move(f); }

    void count(std::string_view call, std::string_view named = {}) {
        std::string key(call);
        // With a name, `accessibility.copy_attribute_value` and `AXTitle` become one key joined by
        // a space. Without one the key stays bare, with no trailing space.
        if (!named.empty()) (key += ' ') += named;
        {
            std::lock_guard lock(mutex_);
            // A key seen for the first time starts at zero, so calls that were never made are
            // absent from the map rather than listed with 0.
            ++counts_[key];
        }
        // Runs after the scope above has released the lock: the mutex is not recursive, so a hook
        // that calls `counts()` would otherwise deadlock. The test for an empty hook matters
        // because calling an empty `std::function` throws.
        if (on_call_) on_call_(key);
    }

private:
    // Mutable so that the const `counts()` can lock it. It guards `counts_` only, not the hook.
    mutable std::mutex mutex_;
    CallCounts counts_;
    std::function<void(const std::string&)> on_call_;
};

class CountedPorts final : public PassingPorts {
public:
    // Borrows the desktop's ports, which must outlive this object. The tally must not be null,
    // because both wrappers bind a reference to it here.
    explicit CountedPorts(macos::Ports& desktop, std::shared_ptr<CallTally> tally = std::make_shared<CallTally>())
        : PassingPorts(desktop),
          tally_(std::move(tally)),
          ax_(desktop.accessibility(), *tally_),
          processes_(desktop.processes(), *tally_) {}
    // Owning the desktop's ports.
    CountedPorts(std::unique_ptr<macos::Ports> desktop, std::shared_ptr<CallTally> tally)
        : CountedPorts(*desktop, std::move(tally)) {
        // Ownership moves only after the delegated constructor has bound its references through
        // `*desktop`. Moving the pointer leaves the ports at the same address, so those references
        // stay valid.
        own_ = std::move(desktop);
    }

    CallCounts counts() const { return tally_->counts(); }

    macos::AccessibilityPort& accessibility() override { return ax_; }
    macos::ProcessPort& processes() override { return processes_; }

private:
    // Holds references only, so it depends on the enclosing object to keep the tally alive and on
    // the desktop's ports outliving it.
    struct CountedAccessibility final : macos::AccessibilityPort {
        macos::AccessibilityPort& inner;
        CallTally& tally;
        CountedAccessibility(macos::AccessibilityPort& ax, CallTally& t) : inner(ax), tally(t) {}
        // Adds the prefix that keeps this port's calls apart from process calls in the one shared
        // map.
        void count(std::string_view method, std::string_view named = {}) {
            tally.count(std::string("accessibility.").append(method), named);
        }

        bool is_process_trusted() override {
            count("is_process_trusted");
            return inner.is_process_trusted();
        }
        bool is_process_trusted_with_options(bool prompt) override {
            count("is_process_trusted_with_options");
            return inner.is_process_trusted_with_options(prompt);
        }
        macos::AxElement create_system_wide() override {
            count("create_system_wide");
            return inner.create_system_wide();
        }
        std::optional<macos::AxElement> create_application(macos::Pid pid) override {
            count("create_application");
            return inner.create_application(pid);
        }
        macos::AxError set_messaging_timeout(const macos::AxElement& element, float seconds) override {
            count("set_messaging_timeout");
            return inner.set_messaging_timeout(element, seconds);
        }
        // The attribute is part of the key, so reads of different attributes are counted
        // separately. The element is not, so reads of one attribute on two windows add 2 to the
        // same key.
        macos::AxAttributeResult copy_attribute_value(const macos::AxElement& element,
                                                      std::string_view attribute) override {
            count("copy_attribute_value", attribute);
            return inner.copy_attribute_value(element, attribute);
        }
        // A batch counts once, whatever its size: asking for three attributes adds 1 here and
        // nothing to the `copy_attribute_value` keys. The attribute names are not recorded.
        macos::AxAttributeValues copy_multiple_attribute_values(const macos::AxElement& element,
                                                                std::span<const std::string> attributes) override {
            count("copy_multiple_attribute_values");
            return inner.copy_multiple_attribute_values(element, attributes);
        }
        // Writes are keyed by attribute without the value, so setting the same attribute twice
        // adds 2 even if the value did not change.
        macos::AxError set_attribute_value(const macos::AxElement& element, std::string_view attribute,
                                           const macos::AxValue& value) override {
            count("set_attribute_value", attribute);
            return inner.set_attribute_value(element, attribute, value);
        }
        macos::AxSettableResult is_attribute_settable(const macos::AxElement& element,
                                                      std::string_view attribute) override {
            count("is_attribute_settable", attribute);
            return inner.is_attribute_settable(element, attribute);
        }
        macos::AxError perform_action(const macos::AxElement& element, std::string_view action) override {
            count("perform_action", action);
            return inner.perform_action(element, action);
        }
        macos::AxPidResult element_pid(const macos::AxElement& element) override {
            count("element_pid");
            return inner.element_pid(element);
        }
        macos::AxWindowIdResult window_id(const macos::AxElement& element) override {
            count("window_id");
            return inner.window_id(element);
        }
        std::optional<macos::AxElement> create_with_remote_token(std::span<const std::uint8_t> token) override {
            count("create_with_remote_token");
            return inner.create_with_remote_token(token);
        }
        // The callback goes to the real port as it is, so the tally shows observers created, not
        // the notifications they later receive.
        macos::AxObserverResult observer_create(macos::Pid pid, macos::AxObserverCallback callback) override {
            count("observer_create");
            return inner.observer_create(pid, callback);
        }
        // The notification name is in the key, and removal uses the same name under its own call,
        // so additions and removals can be compared for one notification.
        macos::AxError observer_add_notification(macos::ObserverRef observer, const macos::AxElement& element,
                                                 std::string_view notification, void* refcon) override {
            count("observer_add_notification", notification);
            return inner.observer_add_notification(observer, element, notification, refcon);
        }
        macos::AxError observer_remove_notification(macos::ObserverRef observer, const macos::AxElement& element,
                                                    std::string_view notification) override {
            count("observer_remove_notification", notification);
            return inner.observer_remove_notification(observer, element, notification);
        }
        std::optional<macos::RunLoopSourceRef> observer_run_loop_source(macos::ObserverRef observer) override {
            count("observer_run_loop_source");
            return inner.observer_run_loop_source(observer);
        }
        void observer_release(macos::ObserverRef observer) override {
            count("observer_release");
            inner.observer_release(observer);
        }
    };

    // Works like the accessibility wrapper, under the `processes.` prefix and into the same tally.
    struct CountedProcesses final : macos::ProcessPort {
        macos::ProcessPort& inner;
        CallTally& tally;
        CountedProcesses(macos::ProcessPort& processes, CallTally& t) : inner(processes), tally(t) {}
        void count(std::string_view method, std::string_view named = {}) {
            tally.count(std::string("processes.").append(method), named);
        }

        // Takes one step through the process list, so a walk adds one count for each step rather
        // than one for the whole walk.
        macos::NextProcessResult next_process(macos::Psn after) override {
            count("next_process");
            return inner.next_process(after);
        }
        macos::ProcessPidResult process_pid(macos::Psn psn) override {
            count("process_pid");
            return inner.process_pid(psn);
        }
        std::optional<std::string> copy_process_name(macos::Psn psn) override {
            count("copy_process_name");
            return inner.copy_process_name(psn);
        }
        macos::InstallHandlerResult install_application_event_handler(std::span<const macos::EventTypeSpec> types,
                                                                      macos::CarbonEventHandler handler,
                                                                      void* context) override {
            count("install_application_event_handler");
            return inner.install_application_event_handler(types, handler, context);
        }
        macos::OsStatus remove_event_handler(macos::EventHandlerRef handler) override {
            count("remove_event_handler");
            return inner.remove_event_handler(handler);
        }
        macos::EventPsnResult event_psn_parameter(const macos::CarbonEvent& event) override {
            count("event_psn_parameter");
            return inner.event_psn_parameter(event);
        }
        std::optional<macos::RunningApplication> running_application(macos::Pid pid) override {
            count("running_application");
            return inner.running_application(pid);
        }
        // The bundle identifier is left out of the key, so lookups for different applications
        // share one count.
        std::vector<macos::Pid> running_applications_with_bundle_identifier(
            std::string_view bundle_identifier) override {
            count("running_applications_with_bundle_identifier");
            return inner.running_applications_with_bundle_identifier(bundle_identifier);
        }
        // Keyed by the observed path, but not by pid or options: watching one path on three
        // applications adds 3 to a single key.
        bool add_kvo_observer(macos::Pid pid, std::string_view key_path, std::uint32_t options,
                              macos::KvoCallback callback, void* observer, void* context) override {
            count("add_kvo_observer", key_path);
            return inner.add_kvo_observer(pid, key_path, options, callback, observer, context);
        }
        bool remove_kvo_observer(macos::Pid pid, std::string_view key_path, void* observer, void* context) override {
            count("remove_kvo_observer", key_path);
            return inner.remove_kvo_observer(pid, key_path, observer, context);
        }
    };

    // Stays null when the ports are borrowed. Being declared first, it is destroyed after the
    // wrappers that refer to the ports it owns.
    std::unique_ptr<macos::Ports> own_;
    // Must stay declared before the two wrappers: members are initialised in declaration order,
    // and both wrappers dereference it while being built.
    std::shared_ptr<CallTally> tally_;
    CountedAccessibility ax_;
    CountedProcesses processes_;
};

}  // namespace korvix_engine::testing
