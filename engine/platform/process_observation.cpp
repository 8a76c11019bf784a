/*
 * Registers and removes the two key-value observations of one application, with an atomic flag for
 * each key path. Both add and remove swap the flag before calling the port, so a repeated call
 * returns without touching the registration. Changes go to WorkspaceObserver::observe_value with
 * this record's address as context, and the destructor ends whatever is still registered.
 */
#include "engine/platform/process_observation.h"

#include "base/spdlog.h"
#include "engine/platform/workspace_observer.h"

namespace korvix_engine::platform {

ProcessObservation::ProcessObservation(ProcessSerialNumber psn, ProcessId pid, std::string name,
                                       std::shared_ptr<WorkspaceObserver> observer,
                                       macos::ProcessPort& processes)
    : psn_(psn), pid_(pid), name_(std::move(name)), observer_(std::move(observer)), processes_(processes) {}

ProcessObservation::~ProcessObservation() {
    stop_observing_launch();
    stop_observing_policy();
}

void ProcessObservation::observe_launch() { add(kFinishedLaunching, observing_launch_); }
void ProcessObservation::observe_policy() { add(kActivationPolicy, observing_policy_); }
void ProcessObservation::stop_observing_launch() { remove(kFinishedLaunching, observing_launch_); }
void ProcessObservation::stop_observing_policy() { remove(kActivationPolicy, observing_policy_); }

void ProcessObservation::add(std::string_view key_path, std::atomic<bool>& flag) {
    // Set before registering, because the initial option can deliver the current value during the
    // call: a callback that stops the observation must find the flag set, or remove would do
    // nothing.
    if (flag.exchange(true)) return;
    const std::uint32_t options = macos::kvo_option::new_value | macos::kvo_option::initial;
    if (!processes_.add_kvo_observer(pid_, key_path, options, &WorkspaceObserver::observe_value,
                                     observer_.get(), this)) {
        // Without a running application nothing is registered.
        flag.store(false);
        return;
    }
    spdlog::debug("observing {} for {}", key_path, name_);
}

void ProcessObservation::remove(std::string_view key_path, std::atomic<bool>& flag) {
    if (!flag.exchange(false)) return;
    // Observer and context must be the same pair that add passed, as they identify the
    // registration.
    processes_.remove_kvo_observer(pid_, key_path, observer_.get(), this);
    spdlog::debug("removed {} observers for {}", key_path, name_);
}

}  // namespace korvix_engine::platform
