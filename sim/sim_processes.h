#pragma once
// Processes and running applications as the simulated desktop answers one
// client: Carbon enumeration and events, NSRunningApplication and its key-value
// observation.

#include "engine/platform/macos/process_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

// Answer of adding a key-value observer: whether it was registered and the
// initial value to tell.
struct KvoAddResult {
    bool added = false;
    std::optional<macos::KvoChange> initial;
};

class SimProcesses final : public macos::ProcessPort {
public:
    explicit SimProcesses(SimClient& client) : client_(client) {}

    macos::NextProcessResult next_process(macos::Psn after) override;
    macos::ProcessPidResult process_pid(macos::Psn psn) override;
    std::optional<std::string> copy_process_name(macos::Psn psn) override;
    macos::InstallHandlerResult install_application_event_handler(
        std::span<const macos::EventTypeSpec> types, macos::CarbonEventHandler handler,
        void* context) override;
    macos::OsStatus remove_event_handler(macos::EventHandlerRef handler) override;
    macos::EventPsnResult event_psn_parameter(const macos::CarbonEvent& event) override;
    std::optional<macos::RunningApplication> running_application(macos::Pid pid) override;
    std::vector<macos::Pid> running_applications_with_bundle_identifier(
        std::string_view bundle_identifier) override;
    bool add_kvo_observer(macos::Pid pid, std::string_view key_path, std::uint32_t options,
                          macos::KvoCallback callback, void* observer, void* context) override;
    bool remove_kvo_observer(macos::Pid pid, std::string_view key_path, void* observer,
                             void* context) override;

    // The desktop's half of the calls that take callbacks: the client keeps the
    // function and its contexts and passes their token (over the wire, too).
    macos::InstallHandlerResult install_application_event_handler_with_token(
        std::span<const macos::EventTypeSpec> types, std::uint64_t callback);
    KvoAddResult add_kvo_observer_with_token(macos::Pid pid, std::string_view key_path,
                                             std::uint32_t options, std::uint64_t callback);
    bool remove_kvo_observer_with_token(macos::Pid pid, std::string_view key_path,
                                        std::uint64_t callback);

private:
    SimClient& client_;
};

}  // namespace korvix::sim
