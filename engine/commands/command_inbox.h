#pragma once
// The commands one handler has picked out of the Event queue and not performed
// yet. The queue keeps an event for two frames only, so a handler copies the
// commands it serves as soon as they arrive: a burst of them is performed one a
// frame without any being lost, and a handler that may not act (window
// management paused, a fixed layout) drops them instead of replaying them late.

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>

#include "ecs/messages.h"
#include "engine/platform/event.h"
#include "engine/types/command.h"

namespace korvix_engine::commands {

class CommandInbox {
public:
    using Accepts = bool (*)(const types::Command&);

    // More than this waiting (a handler kept from acting for long) drops the oldest.
    static constexpr std::size_t kLimit = 64;

    // Copies the commands `accepts` takes from the events that arrived since the last call.
    void collect(const ecs::Messages<platform::Event>& queue, Accepts accepts, std::string_view handler);
    bool empty() const { return pending_.empty(); }
    // Events arrived since the last collect, or commands wait: a reason to run.
    bool has_work(const ecs::Messages<platform::Event>& queue) const {
        return !pending_.empty() || queue.end_id() > cursor_;
    }
    std::size_t size() const { return pending_.size(); }
    // The oldest command not performed yet.
    std::optional<types::Command> take();
    // Forgets every waiting command, with a debug line naming the handler and why.
    void discard(std::string_view handler, std::string_view reason);

private:
    ecs::MessageId cursor_ = 0;
    std::deque<types::Command> pending_;
};

}  // namespace korvix_engine::commands
