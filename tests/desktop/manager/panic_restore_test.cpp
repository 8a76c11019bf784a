// The crash path: parked windows go back to their recorded frames (negative
// sizes normalised), once per process object, and applications get their
// accessibility attribute back.

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/panic_restore.h"
#include "engine/manager/window_os.h"
#include "base/testing/scratch_folder.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"
#include "base/testing/patience.h"

namespace korvix_engine::manager {
namespace {

using namespace std::chrono_literals;

class PanicRestoreTest : public platform::testing::SimDesktopTest {
protected:
    // One window of an application that uses the enhanced interface, in the middle
    // of a move: the attribute is switched off under `held`.
    void start_a_move() {
        pid = launch("Editor", 1);
        core::forget_enhanced_ui_state(pid);
        desktop->set_enhanced_ui(pid, korvix::sim::EnhancedUi::On);
        id = desktop->snapshot().windows.front().id;
        auto made = windows::WindowOS::new_window(
            *ports, macos::AxElement{macos::AxElement::Kind::Window, pid, desktop->window(id)->element_id});
        ASSERT_TRUE(made.ok());
        window = std::move(*made);
        held.emplace(EnhancedUiGuard::acquire(*window));
        ASSERT_EQ(desktop->process(pid)->enhanced_ui, korvix::sim::EnhancedUi::Off);
    }

    macos::Pid pid = 0;
    macos::WindowId id = 0;
    std::unique_ptr<windows::WindowOS> window;
    std::optional<EnhancedUiGuard> held;
};

TEST_F(PanicRestoreTest, ParkedWindowsGoBackOnceWithTheirCornersInOrder) {
    const macos::Pid pid = launch("Editor", 2);
    core::forget_enhanced_ui_state(pid);
    const auto windows = desktop->snapshot().windows;
    for (const auto& window : windows) desktop->user_set_frame(window.id, {{1700, 1100}, {300, 200}});

    formats::ParkedFrameList parked;
    parked.replace({
        {std::int32_t(windows[0].id), pid, 100, 120, 400, 300},
        {std::int32_t(windows[1].id), pid, 900, 700, -500, -400},  // spans left and up
        {999, pid, 0, 0, 10, 10},                                  // no such window
    });
    PanicRestore restore(*ports, parked);
    EXPECT_TRUE(restore.run());
    EXPECT_EQ(desktop->window(windows[0].id)->frame, (macos::Rect{{100, 120}, {400, 300}}));
    EXPECT_EQ(desktop->window(windows[1].id)->frame, (macos::Rect{{400, 300}, {500, 400}}));

    desktop->user_set_frame(windows[0].id, {{1700, 1100}, {300, 200}});
    EXPECT_FALSE(restore.run());
    EXPECT_EQ(desktop->window(windows[0].id)->frame.origin, (macos::Point{1700, 1100}));
}

// After an engine was killed: its records on file put each window back; the
// records of an application that could not be asked stay for a later try, and
// those of windows that are gone are dropped.
TEST_F(PanicRestoreTest, TheRecordsAKilledEngineLeftPutItsWindowsBack) {
    korvix::testing::ScratchFolder scratch;
    const std::filesystem::path file = scratch.path() / "engine-config.parked.json";
    // Applications are asked in the order of their process ids: the viewer first.
    const macos::Pid viewer = launch("Viewer", 1);
    const macos::Pid editor = launch("Editor", 2);
    ASSERT_LT(viewer, editor);
    core::forget_enhanced_ui_state(editor);
    core::forget_enhanced_ui_state(viewer);
    std::vector<macos::WindowId> editors, viewers;
    for (const auto& window : desktop->snapshot().windows) {
        desktop->user_set_frame(window.id, {{1700, 1100}, {300, 200}});
        (window.pid == editor ? editors : viewers).push_back(window.id);
    }
    const std::vector<formats::ParkedFrame> records = {
        {std::int32_t(editors[0]), editor, 100, 120, 400, 300},
        {std::int32_t(editors[1]), editor, 500, 120, 400, 300},
        {std::int32_t(viewers[0]), viewer, 60, 40, 600, 500},
        {9999, editor, 0, 0, 10, 10},  // closed since
    };
    ASSERT_TRUE(formats::store_parked_frames(file, records));
    // The viewer does not answer for its windows this time.
    desktop->fail("AXUIElementCopyAttributeValue:AXWindows", -25204, 1);

    auto restored = restore_parked_windows_from(*ports, file);
    ASSERT_TRUE(restored.ok()) << restored.error().message;
    EXPECT_EQ(*restored, 2u);
    EXPECT_EQ(desktop->window(editors[0])->frame, (macos::Rect{{100, 120}, {400, 300}}));
    EXPECT_EQ(desktop->window(editors[1])->frame, (macos::Rect{{500, 120}, {400, 300}}));
    EXPECT_EQ(desktop->window(viewers[0])->frame.origin, (macos::Point{1700, 1100}));
    EXPECT_EQ(formats::load_parked_frames(file), (formats::ParkedFrames{{records[2].window_id, records[2]}}));

    // The next try reaches it, and nothing is left on file.
    EXPECT_EQ(*restore_parked_windows_from(*ports, file), 1u);
    EXPECT_EQ(desktop->window(viewers[0])->frame, (macos::Rect{{60, 40}, {600, 500}}));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(*restore_parked_windows_from(*ports, file), 0u);
}

TEST_F(PanicRestoreTest, TheAttributeLeftOffIsSwitchedBackOn) {
    start_a_move();  // the crash comes in the middle of it
    formats::ParkedFrameList parked;
    PanicRestore restore(*ports, parked);
    EXPECT_TRUE(restore.run());
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, korvix::sim::EnhancedUi::On);
}

TEST_F(PanicRestoreTest, TheRestoreNeverWaitsForALockHeldWhenTheCrashCame) {
    start_a_move();
    desktop->user_set_frame(id, {{1700, 1100}, {300, 200}});
    formats::ParkedFrameList parked;
    parked.replace({{std::int32_t(id), pid, 100, 120, 400, 300}});

    // The application's record is locked, as by a move the crash interrupted. The
    // holder lets go when the restore is over, or after a long while if it waits.
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false;
    bool restored = false;
    bool holder_gave_up = false;
    std::thread holder([&] {
        const auto state = core::enhanced_ui_state_for(pid);
        std::lock_guard record(state->mutex);
        std::unique_lock lock(mutex);
        locked = true;
        changed.notify_all();
        holder_gave_up = !changed.wait_for(lock, korvix::testing::give_up_after(), [&] { return restored; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return locked; });
    }
    PanicRestore restore(*ports, parked);
    EXPECT_TRUE(restore.run());
    {
        std::lock_guard lock(mutex);
        restored = true;
    }
    changed.notify_all();
    holder.join();

    EXPECT_FALSE(holder_gave_up) << "the restore waited for the record's lock";
    EXPECT_EQ(desktop->window(id)->frame, (macos::Rect{{100, 120}, {400, 300}}));
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, korvix::sim::EnhancedUi::On);
}

}  // namespace
}  // namespace korvix_engine::manager
