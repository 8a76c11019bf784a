/*
 * Keeps one handler's commands in arrival order, from the event queue until they are performed or
 * discarded. The stored cursor marks how far the queue has been read.
 */
#include "engine/commands/command_inbox.h"

#include "base/spdlog.h"

namespace korvix_engine::commands {

void CommandInbox::collect(const ecs::Messages<platform::Event>& queue, Accepts accepts, std::string_view handler) {
    ecs::MessageReader<platform::Event> reader(queue, cursor_);
    for (const platform::Event& event : reader.read()) {
        const auto* command = event.get_if<platform::events::Command>();
        if (command == nullptr || !accepts(command->command)) continue;
        // Tested before the push, so the deque never holds more than kLimit: a 65th command pushes
        // out the first.
        if (pending_.size() == kLimit) {
            spdlog::debug("{}: too many commands waiting, dropping {}", handler,
                          types::to_debug_string(pending_.front()));
            pending_.pop_front();
        }
        pending_.push_back(command->command);
    }
}

std::optional<types::Command> CommandInbox::take() {
    if (pending_.empty()) return std::nullopt;
    // Moved into a local first, because pop_front destroys the element.
    types::Command command = std::move(pending_.front());
    pending_.pop_front();
    return command;
}

void CommandInbox::discard(std::string_view handler, std::string_view reason) {
    for (const types::Command& command : pending_)
        spdlog::debug("{}: {} dropped, {}", handler, types::to_debug_string(command), reason);
    pending_.clear();
}

}  // namespace korvix_engine::commands
