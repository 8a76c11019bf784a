#pragma once
// The process interface on the ports. Its key-value observations of the running
// application ("finishedLaunching", "activationPolicy") are delivered to the
// workspace observer, which sends ApplicationLaunched when a waited-for change
// arrives so the engine tries the process again.

#include <memory>
#include <optional>
#include <string>

#include "engine/manager/process_api.h"
#include "engine/platform/macos/ports.h"
#include "engine/platform/process_observation.h"

namespace korvix_engine::manager {

class ProcessOS final : public ProcessApi {
public:
    static std::unique_ptr<ProcessOS> create(macos::Ports& ports, macos::Psn psn,
                                             std::shared_ptr<platform::WorkspaceObserver> observer);

    bool is_regular() override;
    std::string name() const override { return observation_->name(); }
    macos::Pid pid() const override { return observation_->pid(); }
    macos::Psn psn() const override { return observation_->psn(); }
    std::optional<macos::RunningApplication> application() const override;
    // Asks only until a read has found the running application.
    std::optional<std::string> bundle_identifier() const override;
    bool ready() override;
    void set_policy_override(bool policy_override) override;

    const platform::ProcessObservation& observation() const { return *observation_; }

private:
    ProcessOS(macos::Ports& ports, std::unique_ptr<platform::ProcessObservation> observation)
        : ports_(ports), observation_(std::move(observation)) {}

    macos::Ports& ports_;
    // Its address is the observations' context: allocated once, never moved.
    std::unique_ptr<platform::ProcessObservation> observation_;
    // From the last read that found the running application; a process is used
    // by one thread at a time.
    mutable bool application_seen_ = false;
    mutable std::optional<std::string> bundle_identifier_;
};

}  // namespace korvix_engine::manager
