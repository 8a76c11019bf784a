#pragma once
// The order in which one connection's calls are served. Each application answers
// the calls made to it one at a time, in the order they came (on the real system
// every application answers accessibility messages on its own thread); the rest
// of the system (window server, displays, the driver's requests) is one more such
// lane. Calls in different lanes are served side by side.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace korvix::sim::wire {

// The lane of the calls that address no application.
inline constexpr std::int64_t kSystemLane = -1;

template <class Call>
class CallLanes {
public:
    // Queues the call behind the lane's earlier calls. Returns it back when the
    // lane was idle: the caller serves it now and, after it, whatever next() gives.
    std::optional<Call> arrive(std::int64_t lane, Call call) {
        std::lock_guard lock(mutex_);
        auto [it, idle] = lanes_.try_emplace(lane);
        if (idle) return std::optional<Call>(std::move(call));
        it->second.push_back(std::move(call));
        return std::nullopt;
    }

    // The lane's next queued call for the thread that serves it, or none, and
    // then the lane is idle again.
    std::optional<Call> next(std::int64_t lane) {
        std::lock_guard lock(mutex_);
        auto it = lanes_.find(lane);
        if (it == lanes_.end()) return std::nullopt;
        if (it->second.empty()) {
            lanes_.erase(it);
            return std::nullopt;
        }
        std::optional<Call> call(std::move(it->second.front()));
        it->second.pop_front();
        return call;
    }

private:
    std::mutex mutex_;
    // A lane is present while a thread serves it; its queue holds what waits.
    std::unordered_map<std::int64_t, std::deque<Call>> lanes_;
};

}  // namespace korvix::sim::wire
