#pragma once
// The clock and executor every animation of the interface runs on. The
// program installs its main (Qt) executor and the system clock; tests install
// a manual scheduler, so a fade is stepped in virtual time, and may switch on
// `finishImmediately` to end every animation as soon as it starts.

#include <cstdint>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"

namespace korvix_ui::motion {

class AnimationDriver {
public:
    // Frames are this far apart (about 60 a second).
    static constexpr korvix_app::runtime::Duration frameInterval = std::chrono::microseconds(16'667);

    static void install(korvix_app::runtime::Executor& executor, const korvix_app::runtime::Clock& clock);
    // Back to the default: the Qt event loop of the main thread and the system clock.
    static void uninstall();

    static korvix_app::runtime::Executor& executor();
    static const korvix_app::runtime::Clock& clock();
    // Changes at every install and uninstall: work posted on an executor of an
    // older generation may no longer be cancelled there (it may be gone).
    static std::uint64_t generation();

    static void setFinishImmediately(bool on);
    static bool finishImmediately();
};

}  // namespace korvix_ui::motion
