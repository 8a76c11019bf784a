#pragma once
// A hook for the end-to-end tests, which see the engine only from outside: with
// KORVIX_ENGINE_PROBE naming a file, the frame loop appends one line to it each
// time the focus or the strip in use changes,
//   "focused <windows with the focus marker> <window id or 0> active <strips in use>"
// so a test can check every frame of a run, not just the moments it looks.
// Without the variable it costs one branch per frame.

#include <cstdio>
#include <memory>
#include <string>

#include "ecs/world.h"

namespace korvix_engine::schedule {

class StateProbe {
public:
    // The probe the environment asks for; an inactive one when it asks for none
    // or the file cannot be opened (that is logged).
    static StateProbe from_environment();

    bool active() const { return file_ != nullptr; }
    void after_frame(ecs::World& world);

    // The line for the world as it stands.
    static std::string describe(ecs::World& world);

private:
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Close> file_;
    std::string last_;
};

}  // namespace korvix_engine::schedule
