// The window-manager interface against the simulated desktop: displays and
// their Spaces, the active display and Space, windows per Space and per
// application with the brute-force scan, the window under a point, the pointer,
// dimming and quitting.

#include <gmock/gmock.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/bruteforce_windows.h"
#include "engine/manager/process_os.h"
#include "engine/manager/window_manager_os.h"
#include "engine/platform/overlay_windows.h"
#include "engine/platform/platform_handlers.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::manager {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Runs a real WindowManagerOS on the simulated desktop's ports. The receiving half of the resolver
// channel is held in the fixture for the whole test instead of being dropped when the constructor
// returns.
class WindowManager : public platform::testing::SimDesktopTest {
protected:
    WindowManager() {
        auto [resolver, inbox] = korvix::make_channel<platform::ResolverMessage>();
        resolver_inbox = std::make_unique<platform::ResolverReceiver>(std::move(inbox));
        manager = std::make_unique<WindowManagerOS>(*ports, sender, std::move(resolver));
        // This is a copy taken before a test changes anything, so Spaces created later do not
        // appear in `display.spaces`, and `display.current_space` stays the Space that was current
        // at the start.
        display = desktop->snapshot().displays.front();
    }

    // Both results are dereferenced unchecked, so the process must exist and the application must
    // be creatable. Each call replaces `process`, destroying the one made for the previous
    // application.
    std::unique_ptr<ApplicationApi> application(macos::Pid pid) {
        process = ProcessOS::create(*ports, desktop->process(pid)->psn, handlers->workspace_observer());
        return std::move(*manager->new_application(*process));
    }

    // Initialised before the constructor body and, being declared first, destroyed last:
    // `process`, which is created with this object's workspace observer, goes before it.
    std::unique_ptr<platform::PlatformHandlers> handlers = platform::init_platform(sender, *ports);
    std::unique_ptr<platform::ResolverReceiver> resolver_inbox;
    std::unique_ptr<WindowManagerOS> manager;
    std::unique_ptr<ProcessOS> process;
    korvix::sim::SimDisplay display;
};

TEST_F(WindowManager, PresentDisplaysPairEachDisplayWithItsSpaces) {
    const auto second = desktop->add_display(korvix::sim::DisplaySpec{{{1728, 0}, {1441, 900}}, 25, 0, 2, 2});
    const auto present = manager->present_displays();
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].first.id, display.id);
    EXPECT_EQ(present[0].first.bounds, (Frame{{0, 0}, {1728, 1117}}));
    EXPECT_EQ(present[0].first.menubar_height, 37u);
    EXPECT_EQ(present[0].second, display.spaces);
    EXPECT_EQ(present[1].first.id, second);
    // A Frame holds two corners, not an origin and a size: the right edge is 1728 + 1441 = 3169.
    EXPECT_EQ(present[1].first.bounds, (Frame{{1728, 0}, {3169, 900}}));  // odd width kept whole
    EXPECT_EQ(present[1].second.size(), 2u);
    EXPECT_FALSE(present[1].first.menubar_height_override);
    EXPECT_EQ(present[1].first.notch_height, 0u);

    // A display whose UUID cannot be made is left out without a word.
    desktop->fail("CGDisplayCreateUUIDFromDisplayID", 0, 1);
    // The failure is armed for one call only, so one of the two displays drops out and the other
    // is still reported.
    EXPECT_EQ(manager->present_displays().size(), 1u);
}

TEST_F(WindowManager, WithoutSeparateSpacesTheMainRecordServesTheDisplay) {
    desktop->set_separate_spaces(false);
    const auto present = manager->present_displays();
    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(present[0].second, display.spaces);
}

TEST_F(WindowManager, TheActiveDisplayAndItsSpaceAndFullScreenSpaces) {
    EXPECT_EQ(manager->active_display_id().value(), display.id);
    EXPECT_EQ(manager->active_display_space(display.id).value(), display.current_space);
    EXPECT_FALSE(manager->is_fullscreen_space(display.id));
    const macos::Pid pid = launch("Player");
    desktop->set_full_screen(desktop->snapshot().windows.front().id, true);
    EXPECT_TRUE(manager->is_fullscreen_space(display.id));
    // The argument is a display id, not a Space id. An unknown display simply answers false here,
    // while asking for its active Space is an InvalidInput error.
    EXPECT_FALSE(manager->is_fullscreen_space(12345));
    EXPECT_EQ(manager->active_display_space(12345).error().kind(), EngineError::Kind::InvalidInput);
    (void)pid;
}

TEST_F(WindowManager, WindowsOnOtherSpacesAreUnresolvedAndFoundByTheBruteForceScan) {
    const macos::Pid pid = launch("Editor", 3);
    // The registry outlives a single simulated desktop, and process ids repeat from one desktop to
    // the next, so what an earlier test left under this id has to be cleared first.
    core::forget_enhanced_ui_state(pid);
    const auto app = application(pid);
    const auto windows = desktop->snapshot().windows;
    const auto away = desktop->create_space(display.id);
    desktop->move_window_to_space(windows[0].id, away);

    const macos::SpaceId here[] = {display.current_space};
    const auto current = manager->existing_application_window_list(*app, here, config::Config{});
    ASSERT_TRUE(current.ok());
    // Three windows less the one moved away. The missing one is not reported as unresolved,
    // because its Space was not asked for.
    EXPECT_EQ(current->windows.size(), 2u);
    EXPECT_TRUE(current->unresolved.empty());

    const macos::SpaceId both[] = {display.current_space, away};
    auto all = manager->existing_application_window_list(*app, both, config::Config{});
    ASSERT_TRUE(all.ok());
    // With both Spaces asked for, the window server lists the moved window but accessibility gives
    // no element for it, so only its id comes back.
    EXPECT_THAT(all->unresolved, ElementsAre(windows[0].id));

    // As many accessibility windows as window-server windows, but not the same ones:
    // one here, one away, and only the Space away asked for.
    const macos::Pid notes_pid = launch("Notes", 2);
    const auto notes = application(notes_pid);
    const auto notes_windows = desktop->snapshot().windows;  // front to back: the two of Notes first
    desktop->move_window_to_space(notes_windows[0].id, away);
    const macos::SpaceId only_away[] = {away};
    auto swapped = manager->existing_application_window_list(*notes, only_away, config::Config{});
    ASSERT_TRUE(swapped.ok());
    ASSERT_EQ(swapped->windows.size(), 1u);
    // One accessibility window against one window-server window: comparing the counts, 1 and 1,
    // would call the list complete. Only comparing ids shows that the window on the Space away is
    // still missing.
    EXPECT_THAT(swapped->unresolved, ElementsAre(notes_windows[0].id));

    const auto found = bruteforce_windows(*ports, pid, all->unresolved, config::Config{}, app->bundle_id());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->id(), windows[0].id);
    // The scan takes its permit from a gate shared by all scans. Both permits must be free again
    // afterwards, or later scans would end up waiting for good.
    EXPECT_EQ(bruteforce_scan_gate().free_permits(), 2);

    EXPECT_EQ(manager->existing_application_window_list(*app, {}, config::Config{}).error(),
              EngineError::not_found("korvix_engine::manager::existing_application_window_list: no spaces returned"));
    const auto empty_space = desktop->create_space(display.id);
    const macos::SpaceId nothing[] = {empty_space};
    // Editor still has two windows on the current Space and one away, yet a Space that holds none
    // of them gives NotFound rather than an empty list.
    EXPECT_EQ(manager->existing_application_window_list(*app, nothing, config::Config{}).error().kind(),
              EngineError::Kind::NotFound);
}

TEST_F(WindowManager, AnApplicationWithoutItsOwnConnectionOwnsNoWindows) {
    launch("Editor", 2);  // windows of another application on the current Space
    const macos::Pid pid = launch("Helper", 0);
    // Must be armed before `application()`, since the connection is looked up while the
    // application is being made. The single failure is used up there.
    desktop->fail("SLSGetConnectionIDForPSN", 1000, 1);
    const auto helper = application(pid);
    ASSERT_FALSE(helper->connection());
    const macos::SpaceId here[] = {display.current_space};
    const auto listed = manager->existing_application_window_list(*helper, here, config::Config{});
    // Without a connection there is nothing to tell the helper's windows from Editor's on the same
    // Space, so the call has to fail instead of returning whatever the Space holds.
    ASSERT_FALSE(listed.ok()) << listed->unresolved.size() << " windows taken for the helper's";
    EXPECT_EQ(listed.error(), EngineError::invalid_input("No windows found for app (pid " + std::to_string(pid) + ")"));
}

TEST_F(WindowManager, AThirdScanWaitsForAPermit) {
    ScanGate gate(2);
    gate.acquire();
    gate.acquire();
    std::atomic<bool> third_ran{false};
    std::thread third([&] {
        gate.acquire();
        third_ran = true;
        gate.release();
    });
    // Gives the third thread time to reach the gate. If it starts late the flag is still false, so
    // a slow machine cannot fail the check below.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(third_ran.load());
    // Has to come before the join: the third thread can only finish once a permit is free.
    gate.release();
    third.join();
    EXPECT_TRUE(third_ran.load());
    // The main thread took two permits and has returned one; the third thread returned its own.
    // This release brings the count back to 2.
    gate.release();
    EXPECT_EQ(gate.free_permits(), 2);
}

TEST_F(WindowManager, TheWindowUnderAPointLooksBelowTheEnginesOwnOverlays) {
    launch("Editor");
    const auto window = desktop->snapshot().windows.front();
    const macos::Point inside{window.frame.origin.x + 10, window.frame.origin.y + 10};
    EXPECT_EQ(manager->find_window_at_point(inside).value(), window.id);
    // A point with no window under it is reported as an invalid window, distinct from the generic
    // error with a code that a failing system call gives further down.
    EXPECT_EQ(manager->find_window_at_point({-5000, -5000}).error(), EngineError::invalid_window());

    platform::OverlayWindows overlays(*ports);
    overlays.show(config::Color{0, 0, 0}, std::nullopt, std::nullopt, 0.2f);
    // The overlay now lies above the window and would be the first hit, so the search must go on
    // beneath it to give the same answer as before.
    EXPECT_EQ(manager->find_window_at_point(inside).value(), window.id);
    desktop->fail("SLSFindWindowAndOwner", 1000, 1);
    EXPECT_EQ(manager->find_window_at_point(inside).error(),
              EngineError::generic("korvix_engine::manager::WindowManagerOS::find_window_at_point: MacOS Error Code: 1000"));
}

TEST_F(WindowManager, PointerDimmingOrderingAndQuitting) {
    manager->warp_mouse(100, 200);
    EXPECT_THAT(desktop->cursor_warps(), ElementsAre(macos::Point{100, 200}));
    EXPECT_EQ(manager->cursor_position(), (macos::Point{100, 200}));
    desktop->fail("SLSGetCurrentCursorLocation", 1000, 1);
    // A failed read gives an empty optional, not the last known position.
    EXPECT_FALSE(manager->cursor_position());

    launch("Editor", 2);
    const auto windows = desktop->snapshot().windows;
    const macos::WindowId ids[] = {windows[0].id, windows[1].id};
    manager->dim_windows(ids, 0.3f);
    EXPECT_FLOAT_EQ(desktop->window(ids[0])->brightness, 0.3f);
    manager->dim_windows(ids, 0.0f);
    EXPECT_FLOAT_EQ(desktop->window(ids[1])->brightness, 0.0f);

    // Tested as a superset because the lists cover the whole desktop, not just this application's
    // windows.
    EXPECT_THAT(*manager->on_screen_window_ids(), ::testing::IsSupersetOf({ids[0], ids[1]}));
    EXPECT_FALSE(manager->is_window_ordered_out(ids[0]));
    EXPECT_THAT(manager->windows_in_space(display.current_space).value(), ::testing::IsSupersetOf({ids[0], ids[1]}));

    desktop->fail("SLSCopyAssociatedWindows", 1000, 1);
    // The failure is swallowed: callers get an empty list and cannot tell it from a window that
    // has no associates.
    EXPECT_TRUE(manager->get_associated_windows(ids[0]).empty());

    ASSERT_TRUE(manager->quit().ok());
    // Quitting does not end the process itself; it sends an Exit event through the sender the
    // manager was built with, and the receiver acts on it.
    EXPECT_THAT(take_events(), ::testing::Contains(platform::Event(platform::events::Exit{})));
}

TEST_F(WindowManager, AConfigurationFileThatIsALinkIsPolled) {
    // An array rather than a pointer to a literal, because mkdtemp writes the generated name over
    // the X characters in place.
    char pattern[] = "/tmp/korvix-link-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "real.toml") << "a = 1\n";
    std::filesystem::create_symlink(folder / "real.toml", folder / "engine-config.toml");
    // The target is expected just as the link stores it. On macOS /tmp is itself a link, so a
    // fully canonical path would start with /private/tmp and not compare equal.
    EXPECT_EQ(resolve_symlink(folder / "engine-config.toml"), folder / "real.toml");
    EXPECT_FALSE(resolve_symlink(folder / "real.toml"));
    {
        auto linked = manager->watch_config_file(folder / "engine-config.toml");
        ASSERT_TRUE(linked.ok());
        // The link and its target are the same file in the end; only the path that was handed in
        // decides whether the watcher polls.
        EXPECT_TRUE((*linked)->polling());
        auto plain = manager->watch_config_file(folder / "real.toml");
        ASSERT_TRUE(plain.ok());
        EXPECT_FALSE((*plain)->polling());
    }
    // Both watchers are already gone, having been confined to the block above, so the folder is
    // not removed under a live watch.
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvix_engine::manager
