/*
 * Builds process objects from the process port and decides when a process may be managed. Reads
 * that find the running application refresh the cached bundle identifier. ready() passes two
 * gates, launch finished and then activation policy; at a closed gate it subscribes to the change
 * and answers false, so the caller has to ask again. The policy and its override are kept in the
 * observation.
 */
#include "engine/manager/process_os.h"

#include "base/spdlog.h"

namespace korvix_engine::manager {

std::unique_ptr<ProcessOS> ProcessOS::create(macos::Ports& ports, macos::Psn psn,
                                             std::shared_ptr<platform::WorkspaceObserver> observer) {
    auto& processes = ports.processes();
    const macos::Pid pid = processes.process_pid(psn).pid;
    std::string name = processes.copy_process_name(psn).value_or("");
    auto observation = std::make_unique<platform::ProcessObservation>(psn, pid, std::move(name),
                                                                      std::move(observer), processes);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<ProcessOS>(new ProcessOS(ports, std::move(observation)));
}

std::optional<macos::RunningApplication> ProcessOS::application() const {
    auto running = ports_.processes().running_application(pid());
    if (running) {
        // Kept apart from the identifier: an application without one still counts as seen, and
        // bundle_identifier() then stops asking.
        application_seen_ = true;
        bundle_identifier_ = running->bundle_identifier;
    }
    return running;
}

std::optional<std::string> ProcessOS::bundle_identifier() const {
    if (!application_seen_) (void)application();
    return bundle_identifier_;
}

bool ProcessOS::is_regular() {
    const auto app = application();
    // No running application is recorded as prohibited.
    const int policy = app ? app->activation_policy : macos::activation_policy::prohibited;
    observation_->policy.store(policy);
    return app && policy == macos::activation_policy::regular;
}

void ProcessOS::set_policy_override(bool policy_override) { observation_->policy_override.store(policy_override); }

bool ProcessOS::ready() {
    const auto app = application();
    if (!app || !app->finished_launching) {
        spdlog::debug("{} ({}) is not finished launching, subscribing to finishedLaunching changes",
                      name(), pid());
        observation_->observe_launch();
        return false;
    }
    observation_->stop_observing_launch();
    // Called ahead of the test so that the policy is stored even when the override alone decides.
    const bool regular = is_regular();
    if (observation_->policy_override.load() || regular) {
        observation_->stop_observing_policy();
        return true;
    }
    spdlog::debug("{} ({}) is not observable, subscribing to activationPolicy changes", name(), pid());
    observation_->observe_policy();
    return false;
}

}  // namespace korvix_engine::manager
