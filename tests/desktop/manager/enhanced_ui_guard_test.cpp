// The enhanced-interface guard against the simulated desktop: every move of an
// application that uses the attribute is wrapped in a switch-off and a
// switch-on, applications without it are never asked again, and failures keep
// the restoration pending.

#include <gmock/gmock.h>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/window_os.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::manager {
namespace {

using korvix::sim::EnhancedUi;
using windows::WindowOS;

// Checks that an enhanced-interface guard switches the attribute off while it is held and back on
// once the last guard of the process goes. The windows of a process share one record, which counts
// the guards, remembers a restoration still owed and notes that the attribute is not in use. A
// test sets the simulated attribute and its failures, takes guards directly or through
// reposition(), then compares the recorded writes and the shared record.
class EnhancedUiGuardTest : public platform::testing::SimDesktopTest {
protected:
    EnhancedUiGuardTest() {
        // Two windows of one process, so that tests can tell the shared record from what a single
        // window remembers.
        pid = launch("Editor", 2);
        core::forget_enhanced_ui_state(pid);  // desktops of these tests reuse process ids
        for (const auto& window : desktop->snapshot().windows) {
            const macos::AxElement element{macos::AxElement::Kind::Window, pid, window.element_id};
            windows.push_back(std::move(*WindowOS::new_window(*ports, element)));
            (void)windows.back()->update_frame();
        }
    }
    // Reads and writes of the attribute, in order: "read", "off", "on".
    std::vector<std::string> attribute_traffic() {
        std::vector<std::string> lines;
        // A write that failed is listed as well, so this shows what was attempted and the
        // desktop's process shows what took effect.
        for (const auto& write : desktop->ax_writes())
            if (write.attribute == "AXEnhancedUserInterface") lines.push_back(std::get<bool>(write.value) ? "on" : "off");
        return lines;
    }
    std::shared_ptr<core::EnhancedUiState> state() { return core::enhanced_ui_state_for(pid); }

    macos::Pid pid = 0;
    std::vector<std::unique_ptr<WindowOS>> windows;
};

TEST_F(EnhancedUiGuardTest, EachMoveSwitchesTheAttributeOffAndBackOn) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    // Each move takes and releases its own guard, so two moves make four writes.
    windows[0]->reposition(10, 200);
    windows[0]->reposition(20, 200);
    EXPECT_THAT(attribute_traffic(), ::testing::ElementsAre("off", "on", "off", "on"));
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::On);
    EXPECT_FALSE(state()->switched_off);
    EXPECT_EQ(state()->guard_count, 0u);
}

TEST_F(EnhancedUiGuardTest, OverlappingGuardsSwitchOffOnceAndOnOnce) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    {
        auto first = EnhancedUiGuard::acquire(*windows[0]);
        auto second = EnhancedUiGuard::acquire(*windows[1]);
        EXPECT_TRUE(first.acquired());
        EXPECT_TRUE(second.acquired());
        EXPECT_EQ(state()->guard_count, 2u);
        // The count falls from 2 to 1 and nothing is written; the switch-on comes when the block
        // ends and the first guard goes.
        second.release();
        EXPECT_THAT(attribute_traffic(), ::testing::ElementsAre("off"));
    }
    EXPECT_THAT(attribute_traffic(), ::testing::ElementsAre("off", "on"));
}

TEST_F(EnhancedUiGuardTest, AnApplicationWithoutTheAttributeIsNeverAskedAgain) {
    for (const EnhancedUi answer : {EnhancedUi::Off, EnhancedUi::NoValue, EnhancedUi::Unsupported}) {
        // A known_off left by the previous answer would settle this round without a read.
        core::forget_enhanced_ui_state(pid);
        desktop->set_enhanced_ui(pid, answer);
        // A new window each round, because a window also keeps its own mark that the attribute is
        // absent.
        auto fresh = std::move(*WindowOS::new_window(*ports, windows[0]->element()));
        EXPECT_FALSE(EnhancedUiGuard::acquire(*fresh).acquired());
        EXPECT_TRUE(fresh->enhanced_ui_absent());
        EXPECT_TRUE(state()->known_off);
    }
    // Another window of the process finds the record and is marked without a read.
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    // The attribute is on by now, so a read would have led to a guard; the refusal shows that the
    // record decided.
    EXPECT_FALSE(EnhancedUiGuard::acquire(*windows[1]).acquired());
    EXPECT_TRUE(windows[1]->enhanced_ui_absent());
    EXPECT_TRUE(attribute_traffic().empty());
}

TEST_F(EnhancedUiGuardTest, AReadErrorLeavesNoTraceSoTheNextMoveReadsAgain) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    // Only the first read fails, so the second attempt below gets its answer and its guard.
    desktop->fail("AXUIElementCopyAttributeValue:AXEnhancedUserInterface", -25204, 1);
    EXPECT_FALSE(EnhancedUiGuard::acquire(*windows[0]).acquired());
    EXPECT_FALSE(windows[0]->enhanced_ui_absent());
    EXPECT_FALSE(state()->known_off);
    EXPECT_TRUE(EnhancedUiGuard::acquire(*windows[0]).acquired());
}

TEST_F(EnhancedUiGuardTest, AFailedSwitchOnKeepsTheRestorationPendingAndTheNextGuardWritesOffAtOnce) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    {
        auto guard = EnhancedUiGuard::acquire(*windows[0]);
        // The guard has already switched the attribute off, so passing Off keeps its value and
        // changes only how writes behave.
        desktop->set_enhanced_ui(pid, EnhancedUi::Off, false, true);  // the switch-on fails
    }
    EXPECT_TRUE(state()->switched_off);

    // Still pending: the next guard switches off without asking (a read would fail now).
    desktop->set_enhanced_ui(pid, EnhancedUi::Off);
    desktop->fail("AXUIElementCopyAttributeValue:AXEnhancedUserInterface", -25204);
    {
        auto guard = EnhancedUiGuard::acquire(*windows[0]);
        EXPECT_TRUE(guard.acquired());
    }
    // The first pair belongs to the first guard, whose switch-on failed; the second pair belongs
    // to the next guard and completes the restoration.
    EXPECT_THAT(attribute_traffic(), ::testing::ElementsAre("off", "on", "off", "on"));
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::On);
    EXPECT_FALSE(state()->switched_off);
}

TEST_F(EnhancedUiGuardTest, AFailedSwitchOffStillCountsAsAGuard) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On, false, true);
    auto guard = EnhancedUiGuard::acquire(*windows[0]);
    EXPECT_TRUE(guard.acquired());
    // The guard is counted although the attribute never went off, so its release has a count to
    // take back.
    EXPECT_EQ(state()->guard_count, 1u);
}

TEST_F(EnhancedUiGuardTest, AWriteThatReportsAnErrorButTookEffectSucceeds) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On, true);
    windows[0]->reposition(10, 300);
    // Going by the reported error alone would leave the restoration pending here, although the
    // attribute is on again.
    EXPECT_FALSE(state()->switched_off);
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::On);
}

TEST_F(EnhancedUiGuardTest, ACrashWhileSwitchedOffSwitchesTheAttributeBackOn) {
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    auto guard = EnhancedUiGuard::acquire(*windows[0]);
    ASSERT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::Off);
    // The guard is still held: the restoration must not wait for its release, and it is given only
    // the accessibility port, no process id.
    restore_enhanced_ui_after_crash(ports->accessibility());
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::On);
}

}  // namespace
}  // namespace korvix_engine::manager
