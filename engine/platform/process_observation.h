#pragma once
// A process's key-value observation of its running application: who it is, the
// last activation policy read, and which of the two observations ("finishedLaunching",
// "activationPolicy") is registered. The record's address is the observations'
// context, so it is allocated once and never moved; the process object owns it,
// and the workspace observer updates it when a change arrives.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/event.h"
#include "engine/platform/macos/process_port.h"

namespace korvix_engine::platform {

inline constexpr std::string_view kFinishedLaunching = "finishedLaunching";
inline constexpr std::string_view kActivationPolicy = "activationPolicy";

class ProcessObservation {
public:
    ProcessObservation(ProcessSerialNumber psn, ProcessId pid, std::string name,
                       std::shared_ptr<WorkspaceObserver> observer, macos::ProcessPort& processes);
    ProcessObservation(const ProcessObservation&) = delete;
    ProcessObservation& operator=(const ProcessObservation&) = delete;
    // Removes the observations still registered.
    ~ProcessObservation();

    ProcessSerialNumber psn() const { return psn_; }
    ProcessId pid() const { return pid_; }
    const std::string& name() const { return name_; }
    const std::shared_ptr<WorkspaceObserver>& observer() const { return observer_; }

    // The last activation policy read (0 regular, 1 accessory, 2 prohibited).
    std::atomic<int> policy{2};
    std::atomic<bool> policy_override{false};

    // Registers the observation unless it is already; the current value is told at
    // once (initial-value option), which may end the observation again.
    void observe_launch();
    void observe_policy();
    // Clears the flag and, when it was set, removes the observation.
    void stop_observing_launch();
    void stop_observing_policy();
    bool observing_launch() const { return observing_launch_.load(); }
    bool observing_policy() const { return observing_policy_.load(); }

private:
    void add(std::string_view key_path, std::atomic<bool>& flag);
    void remove(std::string_view key_path, std::atomic<bool>& flag);

    ProcessSerialNumber psn_;
    ProcessId pid_;
    std::string name_;
    std::shared_ptr<WorkspaceObserver> observer_;
    macos::ProcessPort& processes_;
    std::atomic<bool> observing_launch_{false};
    std::atomic<bool> observing_policy_{false};
};

}  // namespace korvix_engine::platform
