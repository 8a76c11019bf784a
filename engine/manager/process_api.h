#pragma once
// A running process the engine has noticed: who it is, and whether it is ready
// to be managed. The BProcess component owns one.

#include <optional>
#include <string>

#include "engine/manager/macos_alias.h"
#include "engine/platform/macos/process_port.h"

namespace korvix_engine::manager {

class ProcessApi {
public:
    virtual ~ProcessApi() = default;

    // Regular activation policy (and records the policy read).
    virtual bool is_regular() = 0;
    virtual std::string name() const = 0;
    virtual macos::Pid pid() const = 0;
    virtual macos::Psn psn() const = 0;
    // The running application, read afresh; none when the process has none.
    virtual std::optional<macos::RunningApplication> application() const = 0;
    // The running application's bundle identifier. It stays while the process
    // runs, so an implementation may keep the one an earlier read brought.
    virtual std::optional<std::string> bundle_identifier() const {
        const auto running = application();
        return running ? running->bundle_identifier : std::nullopt;
    }
    // Finished launching and regular (or overridden); otherwise subscribes to the
    // change it waits for and answers false.
    virtual bool ready() = 0;
    virtual void set_policy_override(bool policy_override) = 0;
};

}  // namespace korvix_engine::manager
