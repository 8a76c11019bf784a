#pragma once
// The frame every command handler runs in, once a frame:
//   1. copy the commands it serves from the events that arrived (CommandInbox);
//   2. when its gate is closed, drop them (nothing replays after a resume);
//   3. when what it needs is missing (no single active strip or display), wait;
//   4. perform the oldest one: at most one command of a kind per frame, the
//      rest follow one a frame.
// A Body names itself and says what it serves, what gates it and what it needs:
//   struct Body {
//       static constexpr const char* name = "...";
//       static constexpr Gate gate = ...;
//       static constexpr Needs needs = ...;
//       static bool accepts(const types::Command&);
//       void operator()(const types::Command&, Scene&);
//   };

#include "ecs/command_queue.h"
#include "ecs/commands.h"
#include "ecs/messages.h"
#include "ecs/world.h"
#include "engine/commands/command_inbox.h"
#include "engine/commands/command_scene.h"
#include "engine/platform/event.h"

namespace korvix_engine::commands {

template <class Body>
class CommandHandler {
public:
    CommandHandler() = default;
    explicit CommandHandler(Body body) : body_(std::move(body)) {}

    void operator()(ecs::World& world) {
        const auto* queue = world.resource<ecs::Messages<platform::Event>>();
        if (queue == nullptr) return;
        inbox_.collect(*queue, &Body::accepts, Body::name);
        if (inbox_.empty()) return;
        if (auto reason = closed_gate(world, Body::gate)) {
            inbox_.discard(Body::name, *reason);
            return;
        }
        std::optional<SceneParts> parts = fetch_scene(world, Body::needs);
        if (!parts) return;
        const types::Command command = *inbox_.take();
        ecs::CommandQueue queued;
        ecs::Commands commands(world, queued);
        Scene scene{world,          commands,       parts->focused, parts->target, parts->strip,
                    parts->display, parts->window_manager};
        body_(command, scene);
        world.apply(queued);
    }

    // Nothing arrived and nothing waits: the run would do nothing, so the schedule skips it.
    bool has_work(ecs::World& world) const {
        const auto* queue = world.resource<ecs::Messages<platform::Event>>();
        return queue != nullptr && inbox_.has_work(*queue);
    }

    Body& body() { return body_; }

private:
    CommandInbox inbox_;
    Body body_;
};

// A window operation of type T, or null.
template <class T>
const T* window_operation(const types::Command& command) {
    const types::Operation* operation = command.window_operation();
    return operation ? operation->get_if<T>() : nullptr;
}

}  // namespace korvix_engine::commands
