#pragma once
// The long poll "wait-status", answered by the connection thread itself from the
// status monitor: it returns as soon as the revision differs from the one the
// client knows, or when its time-out runs out, with the document either way.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "engine/formats/envelope.h"
#include "engine/service/request_channel.h"
#include "base/json/value.h"

namespace korvix_engine::service {

class StatusMonitor;

inline constexpr std::string_view kWaitStatusAction = "wait-status";
inline constexpr std::chrono::milliseconds kDefaultWaitStatusTimeout{10'000};
inline constexpr std::chrono::milliseconds kLongestWaitStatusTimeout{15'000};

struct WaitStatusArgs {
    std::uint64_t revision = 0;
    std::chrono::milliseconds timeout = kDefaultWaitStatusTimeout;
    friend bool operator==(const WaitStatusArgs&, const WaitStatusArgs&) = default;
};

// `revision`: a non-negative JSON integer, required. `timeoutMs`: a non-negative
// JSON integer, clamped to 15,000; 10,000 when absent. Fails with the reply text.
korvix::Result<WaitStatusArgs> read_wait_status_args(const korvix::json::Value& args);

// The reply to a wait-status request. Before the first publication the poll
// waits for it like for any other change; none when its time ran out with
// nothing published (the request then goes to the main loop as a status
// request).
std::optional<Reply> wait_for_status(const formats::Request& request, StatusMonitor& monitor);

}  // namespace korvix_engine::service
