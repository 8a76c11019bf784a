#pragma once
// Small components and helpers shared by the framework's tests.

#include <string>
#include <vector>

#include "ecs/ecs.h"

namespace ecs_test {

struct Position {
    int x = 0, y = 0;
    friend bool operator==(const Position&, const Position&) = default;
};
struct Bounds {
    int width = 0, height = 0;
    friend bool operator==(const Bounds&, const Bounds&) = default;
};
struct Label {
    std::string text;
};
struct Focused {};
struct Unmanaged {};

// Collects what the world reports through its error handler.
struct ErrorLog {
    std::vector<std::string> lines;
    void attach(ecs::World& world) {
        world.set_error_handler([this](std::string_view line) { lines.emplace_back(line); });
    }
};

// Records the order in which things happen across systems and observers.
struct Journal {
    std::vector<std::string> lines;
};

// A resource a run condition reads to let a system run or not.
struct Gate {
    bool open = true;
};

}  // namespace ecs_test
