// The window interface against the simulated desktop: frames read back exactly,
// moves and resizes inside the enhanced-interface guard, the staged resize at a
// screen edge, focus records, cached facts and the admission of new windows.

#include <gmock/gmock.h>

#include <functional>
#include <memory>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/enhanced_ui_guard.h"
#include "engine/manager/window_os.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::manager {
namespace {

using korvix::sim::EnhancedUi;
using korvix::sim::WindowSpec;
using windows::WindowOS;
using namespace std::chrono_literals;

config::Config rules(std::string title, std::optional<std::string> bundle_id, bool manage) {
    config::InnerConfig inner;
    config::WindowParams rule;
    rule.title = *config::TitlePattern::compile(title);
    rule.bundle_id = std::move(bundle_id);
    rule.manage = manage;
    inner.windows["rule"] = rule;
    return config::Config(inner);
}

class Windows : public platform::testing::SimDesktopTest {
protected:
    // A window of a fresh application at `frame`; its accessibility element.
    macos::AxElement open(macos::Rect frame, WindowSpec spec = {"Doc"}) {
        if (!pid) {
            pid = launch("Editor", 0);
            // Every desktop of these tests numbers its processes alike.
            core::forget_enhanced_ui_state(pid);
        }
        spec.frame = frame;
        id = desktop->open_window(pid, {spec, true});
        return macos::AxElement{macos::AxElement::Kind::Window, pid, desktop->window(id)->element_id};
    }
    std::unique_ptr<WindowOS> window(macos::Rect frame, WindowSpec spec = {"Doc"}) {
        auto made = WindowOS::new_window(*ports, open(frame, std::move(spec)));
        EXPECT_TRUE(made.ok());
        return made ? std::move(*made) : nullptr;
    }
    // The attributes written since `from`, as "AXSize 400x100" / "AXPosition 10,20" / "EUI off".
    std::vector<std::string> writes(std::size_t from = 0) {
        std::vector<std::string> lines;
        const auto all = desktop->ax_writes();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& w = all[i];
            if (const auto* size = std::get_if<macos::Size>(&w.value))
                lines.push_back(w.attribute + " " + std::to_string(int(size->width)) + "x" + std::to_string(int(size->height)));
            else if (const auto* point = std::get_if<macos::Point>(&w.value))
                lines.push_back(w.attribute + " " + std::to_string(int(point->x)) + "," + std::to_string(int(point->y)));
            else if (const auto* flag = std::get_if<bool>(&w.value))
                lines.push_back((w.attribute == "AXEnhancedUserInterface" ? std::string("EUI") : w.attribute) +
                                (*flag ? " on" : " off"));
        }
        return lines;
    }
    macos::Rect real_frame() { return desktop->window(id)->frame; }

    macos::Pid pid = 0;
    macos::WindowId id = 0;
};

TEST_F(Windows, AnOddSizedFrameReadsBackAsWrittenWithPaddingsOnBothSides) {
    auto w = window({{0, 100}, {101, 301}});
    ASSERT_TRUE(w->update_frame().ok());
    EXPECT_EQ(w->frame(), (Frame{{0, 100}, {101, 401}}));
    w->resize(101, 301);  // already that size: nothing is written
    EXPECT_TRUE(writes().empty());

    w->set_padding(1, 8);
    w->set_padding(0, 4);
    ASSERT_TRUE(w->update_frame().ok());
    EXPECT_EQ(w->frame(), (Frame{{-8, 96}, {109, 405}}));
    w->reposition(92, 196);
    EXPECT_EQ(real_frame().origin, (macos::Point{100, 200}));
    w->resize(216, 108);
    EXPECT_EQ(real_frame().size, (macos::Size{200, 100}));
    EXPECT_EQ(w->frame(), (Frame{{92, 196}, {308, 304}}));
}

// Whoever keeps something made from the cached frames (the status document)
// tells them unchanged by the count alone, so every way the cached frame
// changes must be counted, and a write or read that leaves it as it was must not.
TEST_F(Windows, EveryChangeOfTheCachedFrameIsCountedAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(WindowOS&)> act;
        std::uint64_t counted;
    };
    const Case cases[] = {
        {"moved", [](WindowOS& w) { w.reposition(300, 200); }, 1},
        {"moved where it is", [](WindowOS& w) { w.reposition(100, 100); }, 0},
        {"resized", [](WindowOS& w) { w.resize(500, 300); }, 1},
        {"resized to its size", [](WindowOS& w) { w.resize(200, 300); }, 0},
        {"placed", [](WindowOS& w) { w.place({{300, 200}, {700, 500}}); }, 2},
        {"raw position and size writes",
         [](WindowOS& w) {
             w.set_position(10, 50);
             w.set_size(250, 250);
         },
         2},
        {"read after the user moved it",
         [this](WindowOS& w) {
             desktop->user_set_frame(id, {{400, 300}, {200, 300}});
             ASSERT_TRUE(w.update_frame().ok());
         },
         1},
        {"read where it was", [](WindowOS& w) { ASSERT_TRUE(w.update_frame().ok()); }, 0},
        {"snapshot after the application moved it",
         [this](WindowOS& w) {
             desktop->set_frame_quietly(id, {{100, 100}, {640, 480}});
             ASSERT_TRUE(w.read_snapshot().ok());
         },
         1},
        {"snapshot where it was", [](WindowOS& w) { ASSERT_TRUE(w.read_snapshot().ok()); }, 0},
        {"padded", [](WindowOS& w) { w.set_padding(1, 8); }, 1},
        {"padded as before", [](WindowOS& w) { w.set_padding(1, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = window({{100, 100}, {200, 300}});
        ASSERT_TRUE(w->update_frame().ok());
        auto changes = std::make_shared<FrameChangeCount>();
        EXPECT_TRUE(w->report_frame_changes_to(changes));
        const Frame before = w->frame();
        c.act(*w);
        EXPECT_EQ(changes->value(), c.counted);
        EXPECT_EQ(changes->value() > 0, w->frame() != before);
    }
}

TEST_F(Windows, FrameChangesGoToTheCountGivenLast) {
    auto w = window({{100, 100}, {200, 300}});
    ASSERT_TRUE(w->update_frame().ok());
    w->reposition(150, 100);  // before any count: noted nowhere
    auto first = std::make_shared<FrameChangeCount>();
    auto second = std::make_shared<FrameChangeCount>();
    w->report_frame_changes_to(first);
    w->reposition(200, 100);
    w->report_frame_changes_to(second);
    w->reposition(250, 100);
    EXPECT_EQ(first->value(), 1u);
    EXPECT_EQ(second->value(), 1u);
}

TEST_F(Windows, ASizeSmallerThanThePaddingsIsNeverWrittenAsZero) {
    auto w = window({{0, 100}, {300, 300}});
    w->set_padding(1, 50);
    w->set_size(60, 300);
    EXPECT_THAT(writes(), ::testing::ElementsAre("AXSize 1x300"));
}

TEST_F(Windows, AResizeHeldShortAtTheScreenEdgeIsRetriedFromAStagingOriginAndPutBack) {
    // The desktop is 1728 wide: a window at x 1500 can only grow to 228 there.
    auto w = window({{1500, 100}, {200, 300}});
    ASSERT_TRUE(w->update_frame().ok());
    w->resize(400, 300);
    EXPECT_THAT(writes(), ::testing::ElementsAre("AXSize 400x300", "AXPosition 1328,100", "AXSize 400x300",
                                                 "AXPosition 1500,100"));
    EXPECT_EQ(real_frame(), (macos::Rect{{1500, 100}, {400, 300}}));
}

// With a display on the left, an origin far enough left for the whole width
// lies on it: the desktop would hand the window to that display's Space and
// cut the size at its edge. The resize stays where the window stands, held
// short at the far edge. A staging origin on the window's own display is
// still taken.
TEST_F(Windows, AResizeIsNotStagedOntoAnotherDisplay) {
    const macos::SpaceId space = desktop->snapshot().displays.front().current_space;
    desktop->add_display(korvix::sim::plugged_display(
        korvix::sim::display_beside(desktop->snapshot().displays.front().bounds, {1440, 900}, "leftOf")));
    auto w = window({{1500, 100}, {200, 300}});
    ASSERT_TRUE(w->update_frame().ok());
    w->resize(2000, 300);
    EXPECT_THAT(writes(), ::testing::ElementsAre("AXSize 2000x300"));
    EXPECT_EQ(real_frame(), (macos::Rect{{1500, 100}, {228, 300}}));
    EXPECT_EQ(desktop->window(id)->space, space);

    auto staged = window({{1500, 500}, {200, 300}});
    ASSERT_TRUE(staged->update_frame().ok());
    const auto before = desktop->ax_writes().size();
    staged->resize(400, 300);
    EXPECT_THAT(writes(before), ::testing::ElementsAre("AXSize 400x300", "AXPosition 1328,500", "AXSize 400x300",
                                                       "AXPosition 1500,500"));
    EXPECT_EQ(desktop->window(id)->space, space);
}

TEST_F(Windows, AResizeThatReachesTheRequestOrCannotGrowIsNotStaged) {
    auto w = window({{100, 100}, {200, 300}});
    ASSERT_TRUE(w->update_frame().ok());
    w->resize(400, 300);
    EXPECT_THAT(writes(), ::testing::ElementsAre("AXSize 400x300"));

    WindowSpec fixed{"Fixed"};
    fixed.max_size = macos::Size{250, 300};
    auto capped = window({{100, 500}, {250, 300}}, fixed);
    ASSERT_TRUE(capped->update_frame().ok());
    const auto before = desktop->ax_writes().size();
    capped->resize(500, 300);
    EXPECT_THAT(writes(before), ::testing::ElementsAre("AXSize 500x300"));
}

// Whoever needs the size a window keeps may take the cached one only while it
// is what the window last reported: a read or a resize's read-back, with no size
// written since. A move changes no size, so it leaves the size as read.
TEST_F(Windows, TheCachedSizeCountsAsReadUntilTheNextSizeWritten) {
    auto w = window({{100, 100}, {200, 300}});
    EXPECT_FALSE(w->size_as_read()) << "nothing read yet";
    ASSERT_TRUE(w->update_frame().ok());
    EXPECT_EQ(w->size_as_read(), std::optional<core::Size>(core::Size{200, 300}));
    w->reposition(120, 100);
    EXPECT_EQ(w->size_as_read(), std::optional<core::Size>(core::Size{200, 300})) << "a move keeps the size";
    w->place(Frame{{100, 100}, {350, 350}});
    EXPECT_FALSE(w->size_as_read()) << "a size written and not read back";
    w->resize(400, 300);
    EXPECT_EQ(w->size_as_read(), std::optional<core::Size>(core::Size{400, 300})) << "the resize read back";

    // Held short at the display's edge: the staging's last read counts, and the
    // move back to the origin keeps it.
    auto staged = window({{1500, 500}, {200, 300}});
    ASSERT_TRUE(staged->update_frame().ok());
    staged->resize(400, 300);
    ASSERT_EQ(real_frame().size, (macos::Size{400, 300}));
    EXPECT_EQ(staged->size_as_read(), std::optional<core::Size>(core::Size{400, 300}));
}

TEST_F(Windows, AResizeWhoseFirstReadFailsDoesNotMoveTheWindowAndReleasesTheGuard) {
    auto w = window({{1500, 100}, {200, 300}});
    desktop->set_enhanced_ui(pid, EnhancedUi::On);
    ASSERT_TRUE(w->update_frame().ok());
    desktop->fail("AXUIElementCopyAttributeValue:AXPosition", -25204, 1);
    w->resize(400, 300);
    EXPECT_THAT(writes(), ::testing::ElementsAre("EUI off", "AXSize 400x300", "EUI on"));
    EXPECT_EQ(desktop->process(pid)->enhanced_ui, EnhancedUi::On);
}

TEST_F(Windows, FocusWithoutRaisePostsTheHandOverOnlyWithinTheFocusedApplication) {
    auto first = window({{0, 100}, {300, 300}});
    auto second = window({{400, 100}, {300, 300}});
    const auto psn = desktop->process(pid)->psn;
    second->focus_without_raise(psn, *first, psn);
    const auto records = desktop->event_records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].bytes[0x8a], 0x02);
    EXPECT_EQ(records[0].bytes[0x3c], first->id() & 0xff);
    EXPECT_EQ(records[1].bytes[0x8a], 0x01);
    EXPECT_EQ(records[1].bytes[0x3c], second->id() & 0xff);
    EXPECT_EQ(records[1].at - records[0].at, std::chrono::duration_cast<macos::Duration>(20ms));
    EXPECT_EQ(records[2].bytes[0x08], 0x01);  // the key-window pair
    EXPECT_EQ(records[3].bytes[0x08], 0x02);
    ASSERT_EQ(desktop->front_process_calls().size(), 1u);
    EXPECT_EQ(desktop->front_process_calls()[0].options, 0x200u);

    const macos::Psn elsewhere{0, 99};
    second->focus_without_raise(psn, *first, elsewhere);
    EXPECT_EQ(desktop->event_records().size(), 6u);  // only the key-window pair
}

TEST(WindowsOnSonoma, MakeKeyWindowPostsNothingOnMacOS14) {
    auto world = korvix::sim::empty_world();
    world.os_major_version = 14;
    auto desktop = std::make_shared<korvix::sim::SimDesktop>(world, true);
    auto ports = korvix::sim::connect_in_process(desktop);
    korvix::sim::AppSpec app{"com.example.old", "Old"};
    app.windows = {WindowSpec{"Doc"}};
    const macos::Pid pid = desktop->launch_app(app);
    const macos::AxElement element{macos::AxElement::Kind::Window, pid,
                                   desktop->window(desktop->snapshot().windows.front().id)->element_id};
    auto w = WindowOS::new_window(*ports, element);
    ASSERT_TRUE(w.ok());
    (*w)->focus_with_raise(desktop->process(pid)->psn);
    EXPECT_TRUE(desktop->event_records().empty());
    EXPECT_EQ(desktop->front_process_calls().size(), 1u);
    EXPECT_EQ(desktop->ax_actions().back().action, "AXRaise");
}

TEST_F(Windows, UnknownRolesAreAskedAgainAndFailedSettabilityAnswersTrue) {
    const auto element = open({{0, 100}, {300, 300}});
    // Admission reads the role once and the subrole twice, all unknown; a rule admits it.
    desktop->edit_window(id, [](korvix::sim::SimWindow& sim) { sim.unknown_role_reads = 5; });
    auto made = WindowOS::new_with_config(*ports, element, rules("Doc", std::nullopt, true), std::nullopt);
    ASSERT_TRUE(made.ok());
    auto& w = *made;
    EXPECT_EQ(*w->role(), "AXUnknown");
    EXPECT_EQ(*w->role(), "AXUnknown");
    EXPECT_EQ(*w->role(), "AXWindow");
    desktop->edit_window(id, [](korvix::sim::SimWindow& sim) { sim.role = "AXChanged"; });
    EXPECT_EQ(*w->role(), "AXWindow");  // cached from the first real answer

    desktop->fail("AXUIElementIsAttributeSettable", -25204, 1);
    desktop->edit_window(id, [](korvix::sim::SimWindow& sim) { sim.resizable = false; });
    EXPECT_TRUE(w->is_resizable());
    EXPECT_FALSE(w->is_resizable());  // the failure was not remembered
    EXPECT_EQ(w->border_radius(), 10.0);
}

// The element carries its process id or never will: the first answer stays.
TEST_F(Windows, ThePidIsReadOnceAndItsFirstAnswerKeptAFailureToo) {
    auto read = window({{0, 100}, {300, 300}});
    EXPECT_EQ(*read->pid(), pid);
    desktop->fail("AXUIElementGetPid", macos::ax_error::cannot_complete);
    EXPECT_EQ(*read->pid(), pid);

    auto failed = window({{0, 100}, {300, 300}});
    const auto first = failed->pid();
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error().display(), "Invalid input: can not get pid from AXUIWrapper.");
    desktop->clear_failures();
    EXPECT_FALSE(failed->pid().ok()) << "the failure is remembered";
}

TEST_F(Windows, TheTitleIsCachedUntilInvalidated) {
    auto w = window({{0, 100}, {300, 300}});
    EXPECT_EQ(*w->title(), "Doc");
    desktop->set_title(id, "Renamed");
    EXPECT_EQ(*w->title(), "Doc");
    w->invalidate_title();
    EXPECT_EQ(*w->title(), "Renamed");
}

TEST_F(Windows, OnlyARulesManageFlagAdmitsUnknownAndNonStandardWindows) {
    WindowSpec dialog{"Save changes?"};
    dialog.subrole = "AXDialog";
    const auto dialog_element = open({{0, 100}, {300, 200}}, dialog);
    WindowSpec unknown{"Palette"};
    unknown.subrole = "AXUnknown";
    const auto unknown_element = open({{400, 100}, {300, 200}}, unknown);
    const std::optional<std::string> bundle = "com.example.Editor";

    EXPECT_EQ(WindowOS::new_with_config(*ports, dialog_element, config::Config{}, bundle).error(),
              EngineError::invalid_window());
    EXPECT_TRUE(WindowOS::new_with_config(*ports, dialog_element, rules("^Save", bundle, true), bundle).ok());
    EXPECT_FALSE(WindowOS::new_with_config(*ports, dialog_element, rules("^Save", bundle, false), bundle).ok());
    EXPECT_FALSE(WindowOS::new_with_config(*ports, unknown_element, config::Config{}, bundle).ok());
    EXPECT_TRUE(WindowOS::new_with_config(*ports, unknown_element, rules("alett", std::nullopt, true), bundle).ok());
    // A rule naming a bundle never matches a window whose bundle is unknown.
    EXPECT_FALSE(WindowOS::new_with_config(*ports, dialog_element, rules("Save", bundle, true), std::nullopt).ok());
    EXPECT_TRUE(WindowOS::new_with_config(*ports, dialog_element, rules("Save", "", true), std::nullopt).ok());

    const macos::AxElement application{macos::AxElement::Kind::Application, pid, 0};
    const auto refused = WindowOS::new_window(*ports, application);
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error().message(),
                ::testing::StartsWith("korvix_engine::manager::windows::ax_window_id: Unable to get window id from element 0x"));
}

}  // namespace
}  // namespace korvix_engine::manager
