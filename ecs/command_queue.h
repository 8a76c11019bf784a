#pragma once
// A list of deferred world changes, applied in the order they were queued.

#include <memory>
#include <utility>
#include <vector>

namespace ecs {

class World;

class CommandQueue {
public:
    template <class F>
    void push(F command) {
        commands_.push_back(std::make_unique<Closure<F>>(std::move(command)));
    }

    bool empty() const { return commands_.empty(); }
    void clear() { commands_.clear(); }
    std::size_t size() const { return commands_.size(); }

    // Runs every command in order and leaves the queue empty. A command that throws
    // ends the application: the commands after it are dropped, the exception goes on.
    void apply(World& world) {
        auto commands = std::move(commands_);
        commands_.clear();
        for (auto& command : commands) command->apply(world);
        if (commands_.empty()) {
            commands.clear();
            commands_ = std::move(commands);  // keep the capacity for the next frame
        }
    }

private:
    struct Command {
        virtual ~Command() = default;
        virtual void apply(World& world) = 0;
    };
    template <class F>
    struct Closure final : Command {
        explicit Closure(F f) : fn(std::move(f)) {}
        void apply(World& world) override { fn(world); }
        F fn;
    };

    std::vector<std::unique_ptr<Command>> commands_;
};

}  // namespace ecs
