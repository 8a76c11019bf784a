/*
 * Holds one record for the process with the executor and clock that animations run on, and hands
 * out a Qt executor and the system clock while none are installed. Installing and uninstalling
 * both raise a generation number, by which a caller can tell that its executor has been exchanged.
 */
#include "app/ui/motion/animation_driver.h"

#include "app/ui/runtime/qt_executor.h"

namespace korvix_ui::motion {

namespace {

struct Installed {
    // Borrowed, not owned: both objects must live until uninstall() or the next install().
    korvix_app::runtime::Executor* executor = nullptr;
    const korvix_app::runtime::Clock* clock = nullptr;
    bool finishImmediately = false;
    std::uint64_t generation = 0;
};

Installed& installed() {
    static Installed state;
    return state;
}

korvix_app::runtime::Executor& defaultExecutor() {
    // Never deleted, so it stays usable even while static objects are being destroyed at exit.
    static auto* executor = new runtime::QtExecutor;  // the main thread's, for the process's life
    return *executor;
}

}  // namespace

void AnimationDriver::install(korvix_app::runtime::Executor& executor, const korvix_app::runtime::Clock& clock) {
    installed().executor = &executor;
    installed().clock = &clock;
    ++installed().generation;
}

void AnimationDriver::uninstall() {
    installed().executor = nullptr;
    installed().clock = nullptr;
    ++installed().generation;
}

korvix_app::runtime::Executor& AnimationDriver::executor() {
    return installed().executor ? *installed().executor : defaultExecutor();
}

const korvix_app::runtime::Clock& AnimationDriver::clock() {
    static const korvix_app::runtime::SystemClock system;
    return installed().clock ? *installed().clock : system;
}

std::uint64_t AnimationDriver::generation() { return installed().generation; }

void AnimationDriver::setFinishImmediately(bool on) { installed().finishImmediately = on; }
bool AnimationDriver::finishImmediately() { return installed().finishImmediately; }

}  // namespace korvix_ui::motion
