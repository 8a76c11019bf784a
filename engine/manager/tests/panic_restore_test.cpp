// The crash path: parked windows go back to their recorded frames (negative
// sizes normalised), once per process object, and applications get their
// accessibility attribute back.

#include <gmock/gmock.h>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/panic_restore.h"
#include "engine/manager/window_os.h"
#include "engine/platform/tests/sim_desktop_fixture.h"

namespace korvix_engine::manager {
namespace {

class PanicRestoreTest : public platform::testing::SimDesktopTest {};

TEST_F(PanicRestoreTest, ParkedWindowsGoBackOnceWithTheirCornersInOrder) {
    const macos::Pid pid = launch("Editor", 2);
    core::forget_enhanced_ui_state(pid);
    const auto windows = desktop->snapshot().windows;
    // Both windows leave their recorded frames, so the frames checked below can only come from the
    // records.
    for (const auto& window : windows) desktop->user_set_frame(window.id, {{1700, 1100}, {300, 200}});

    service::ParkedFrameList parked;
    // The record for window 999 matches nothing; it must neither stop the other two nor change the
    // answer of run().
    parked.replace({
        {std::int32_t(windows[0].id), pid, 100, 120, 400, 300},
        {std::int32_t(windows[1].id), pid, 900, 700, -500, -400},  // spans left and up
        {999, pid, 0, 0, 10, 10},                                  // no such window
    });
    PanicRestore restore(*ports, parked);
    EXPECT_TRUE(restore.run());
    EXPECT_EQ(desktop->window(windows[0].id)->frame, (macos::Rect{{100, 120}, {400, 300}}));
    // The negative size is measured back from the recorded corner: 900 - 500 = 400 and 700 - 400 =
    // 300, with the size turned positive.
    EXPECT_EQ(desktop->window(windows[1].id)->frame, (macos::Rect{{400, 300}, {500, 400}}));

    // Moved away once more, so a second restore would show as a changed origin.
    desktop->user_set_frame(windows[0].id, {{1700, 1100}, {300, 200}});
    EXPECT_FALSE(restore.run());
    EXPECT_EQ(desktop->window(windows[0].id)->frame.origin, (macos::Point{1700, 1100}));
}

TEST_F(PanicRestoreTest, TheAttributeLeftOffIsSwitchedBackOn) {
    const macos::Pid pid = launch("Editor", 1);
    core::forget_enhanced_ui_state(pid);
    // On before the guard is acquired, so that the guard has something to switch off.
    desktop->set_enhanced_ui(pid, korvix::sim::EnhancedUi::On);
    const auto id = desktop->snapshot().windows.front().id;
    auto window = windows::WindowOS::new_window(
        *ports, macos::AxElement{macos::AxElement::Kind::Window, pid, desktop->window(id)->element_id});
    ASSERT_TRUE(window.ok());
    auto held = EnhancedUiGuard::acquire(**window);  // the crash comes in the middle of a move
    // The guard lives until the test ends, so the later return to On is the work of run() and not
    // of the guard's release.
    ASSERT_EQ(desktop->process(pid)->enhanced_ui, korvix::sim::EnhancedUi::Off);

    // An empty list: the attribute comes back even when no window is parked.
    service::ParkedFrameList parked;
    PanicRestore restore(*ports, parked);
    EXPECT_TRUE(restore.run());
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, korvix::sim::EnhancedUi::On);
}

}  // namespace
}  // namespace korvix_engine::manager
