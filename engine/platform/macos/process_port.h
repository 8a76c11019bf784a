#pragma once
// Processes and running applications: Carbon enumeration and names, the
// launch/terminate/front-switch handler, NSRunningApplication facts and the
// key-value observation of "finishedLaunching" and "activationPolicy".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// Carbon application event kinds of class 'appl'.
inline constexpr std::uint32_t event_class_application = 0x6170706c;  // 'appl'
namespace app_event_kind {
inline constexpr std::uint32_t launched = 5;
inline constexpr std::uint32_t terminated = 6;
inline constexpr std::uint32_t front_switched = 7;
}  // namespace app_event_kind

struct EventTypeSpec {
    std::uint32_t event_class = 0;
    std::uint32_t kind = 0;
};

// A Carbon event as the handler sees it; the 'psn ' parameter may be missing.
struct CarbonEvent {
    std::uint32_t event_class = 0;
    std::uint32_t kind = 0;
    std::optional<Psn> psn;
};

using CarbonEventHandler = OsStatus (*)(const CarbonEvent& event, void* context);

struct NextProcessResult {
    OsStatus status = os_status::no_error;
    Psn psn;
};

struct ProcessPidResult {
    OsStatus status = os_status::no_error;
    Pid pid = 0;
};

struct InstallHandlerResult {
    OsStatus status = os_status::no_error;
    EventHandlerRef handler;
};

struct EventPsnResult {
    OsStatus status = os_status::no_error;
    Psn psn;
};

// A snapshot of NSRunningApplication, read afresh on every call.
struct RunningApplication {
    Pid pid = 0;
    std::optional<std::string> bundle_identifier;
    int activation_policy = activation_policy::regular;
    bool finished_launching = true;
};

// KVO options (NSKeyValueObservingOptions).
namespace kvo_option {
inline constexpr std::uint32_t new_value = 0x1;
inline constexpr std::uint32_t old_value = 0x2;
inline constexpr std::uint32_t initial = 0x4;
}  // namespace kvo_option

// The change dictionary; NSKeyValueChangeNewKey read as a number when it is one.
struct KvoChange {
    std::optional<std::int64_t> new_value;
};

// observeValueForKeyPath:ofObject:change:context: of `observer`.
using KvoCallback = void (*)(void* observer, std::string_view key_path, Pid object,
                             const KvoChange& change, void* context);

class ProcessPort {
public:
    virtual ~ProcessPort() = default;

    // GetNextProcess: from {0, 0} (no process) to the first; an error status ends the list.
    virtual NextProcessResult next_process(Psn after) = 0;
    virtual ProcessPidResult process_pid(Psn psn) = 0;
    virtual std::optional<std::string> copy_process_name(Psn psn) = 0;

    virtual InstallHandlerResult install_application_event_handler(
        std::span<const EventTypeSpec> types, CarbonEventHandler handler, void* context) = 0;
    virtual OsStatus remove_event_handler(EventHandlerRef handler) = 0;
    // GetEventParameter('psn ', 'psn ').
    virtual EventPsnResult event_psn_parameter(const CarbonEvent& event) = 0;

    virtual std::optional<RunningApplication> running_application(Pid pid) = 0;
    virtual std::vector<Pid> running_applications_with_bundle_identifier(
        std::string_view bundle_identifier) = 0;

    // addObserver:forKeyPath:options:context: on the running application of `pid`.
    // With kvo_option::initial the current value is told at once (inside this call).
    // False when there is no such running application.
    virtual bool add_kvo_observer(Pid pid, std::string_view key_path, std::uint32_t options,
                                  KvoCallback callback, void* observer, void* context) = 0;
    virtual bool remove_kvo_observer(Pid pid, std::string_view key_path, void* observer,
                                     void* context) = 0;
};

}  // namespace korvix_engine::platform::macos
