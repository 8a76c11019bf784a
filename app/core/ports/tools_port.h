#pragma once
// Command-line tools the application runs to their end (killall, defaults,
// tccutil), with a time-out after which the tool is stopped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::ports {

struct ToolOutcome {
    // The exit status (the signal number when a signal ended it); none when
    // the tool could not be started.
    std::optional<std::int32_t> exitStatus;
    std::string launchFailure;  // why it could not be started
    bool stoppedAtTimeout = false;
    friend bool operator==(const ToolOutcome&, const ToolOutcome&) = default;
};

class ToolsPort {
public:
    virtual ~ToolsPort() = default;
    // Runs the tool and waits for its end, at most `timeoutMs` before it is
    // stopped. Blocks the calling thread; callable from any thread.
    virtual ToolOutcome runTool(std::string_view path, const std::vector<std::string>& arguments,
                                std::int64_t timeoutMs) = 0;
};

}  // namespace korvix_app::ports
