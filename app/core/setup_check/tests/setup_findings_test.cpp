/*
 * Checks which findings a snapshot leads to, the fixes offered with them, and the tool calls that
 * a preference fix makes. Snapshots are filled by hand and passed through check(), so no real
 * setting is read. The runner is tested with a fake tool that records its calls, on a scheduler
 * the test drives itself.
 */
#include "app/core/setup_check/setup_findings.h"

#include <gtest/gtest.h>

#include "app/core/runtime/manual_scheduler.h"

namespace korvix_app::setup_check {
namespace {

using Kind = SetupFinding::Kind;

std::vector<Kind> kindsOf(const std::vector<SetupFinding>& findings) {
    std::vector<Kind> kinds;
    for (const auto& f : findings) kinds.push_back(f.kind);
    return kinds;
}

// Fixes the vertical flag to false, so vertical swipes play no part in these tests. With the
// default arguments trackpad gestures are off and no swipe finding can arise.
std::vector<SetupFinding> check(const MacSetupSnapshot& s, bool gestures = false, std::int64_t fingers = 3,
                                const std::set<std::string, std::less<>>& ignored = {}) {
    return MacSetupCheck::findings(s, gestures, fingers, false, ignored);
}

TEST(MacSetupCheck, NothingToReportOnACleanMac) {
    // An empty snapshot has each optional setting unread, and an unread setting must not be
    // reported.
    EXPECT_TRUE(check({}).empty());
    MacSetupSnapshot s;
    s.displaysShareSpaces = false;
    s.stageManagerEnabled = false;
    s.threeFingerDragEnabled = true;  // gestures are off: the trackpad does not matter
    EXPECT_TRUE(check(s).empty());
}

TEST(MacSetupCheck, RivalToolsAreOfferedToQuit) {
    MacSetupSnapshot s;
    s.runningBundleIdentifiers = {"com.knollsoft.Rectangle"};
    auto findings = check(s);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].detail, "Rectangle");
    EXPECT_EQ(findings[0].settingsURL, std::nullopt);
    ASSERT_EQ(findings[0].fixes.size(), 2u);
    const SetupFix& quit = findings[0].fixes[0];
    // Comparing whole actions checks both which kind of fix it is and the data it carries.
    EXPECT_EQ(quit.action, SetupFix::Action(SetupFix::Quit{{"com.knollsoft.Rectangle"}}));
    EXPECT_EQ(quit.id(), "Quit %@Rectangle");
    EXPECT_EQ(quit.confirmation, "Quit %@? Windows it arranged stay where they are.");
    EXPECT_FALSE(quit.isUndoable());
    EXPECT_EQ(findings[0].fixes[1], (SetupFix{SetupFix::Ignore{}, "Ignore", std::nullopt, std::nullopt}));

    // The identifiers go in with Rectangle first, but both the detail and the quit list come out
    // by name, Moom first.
    s.runningBundleIdentifiers = {"com.knollsoft.Rectangle", "com.manytricks.Moom"};
    findings = check(s);
    EXPECT_EQ(findings[0].detail, "Moom, Rectangle");
    EXPECT_EQ(findings[0].fixes[0].title, "Quit All");
    EXPECT_EQ(findings[0].fixes[0].action,
              SetupFix::Action(SetupFix::Quit{{"com.manytricks.Moom", "com.knollsoft.Rectangle"}}));

    // A bare process has no application to quit, so Ignore moves up to be the first and single
    // fix.
    s.runningBundleIdentifiers = {};
    s.runningProcessNames = {"yabai"};
    findings = check(s);
    EXPECT_EQ(findings[0].detail, "yabai");
    ASSERT_EQ(findings[0].fixes.size(), 1u);
    EXPECT_EQ(findings[0].fixes[0].title, "Ignore");
}

TEST(MacSetupCheck, MacOSSettingsInAFixedOrder) {
    MacSetupSnapshot s;
    s.runningProcessNames = {"yabai"};
    s.displaysShareSpaces = true;
    s.edgeTilingEnabled = true;
    s.stageManagerEnabled = true;
    // The drag takes three fingers, the count in use, while four is read as off. That makes the
    // swipe finding appear with a switch to four.
    s.threeFingerDragEnabled = true;
    s.fourFingerSwipeEnabled = false;
    const auto findings = check(s, true, 3);
    EXPECT_EQ(kindsOf(findings),
              (std::vector<Kind>{Kind::competitor, Kind::separateSpaces, Kind::edgeTiling, Kind::stageManager,
                                 Kind::swipeGestures}));
    EXPECT_EQ(findings[1].fixes[0].action, SetupFix::Action(SetupFix::OpenSettings{std::string(MacSetupCheck::desktopAndDock)}));
    const SetupFix& edge = findings[2].fixes.at(0);
    // The last false means no restart of the window manager; Stage Manager's write below expects
    // true there, and a confirmation as well.
    EXPECT_EQ(edge.action, SetupFix::Action(SetupFix::WriteDefaults{{"com.apple.WindowManager", "EnableTilingByEdgeDrag", false}, false}));
    EXPECT_EQ(edge.confirmation, std::nullopt);
    EXPECT_TRUE(edge.isUndoable());
    const SetupFix& stage = findings[3].fixes.at(0);
    EXPECT_EQ(stage.action, SetupFix::Action(SetupFix::WriteDefaults{{"com.apple.WindowManager", "GloballyEnabled", false}, true}));
    EXPECT_EQ(stage.confirmation, "Turn off Stage Manager? Your windows may flicker for a moment.");

    const SetupFinding& swipe = findings[4];
    EXPECT_EQ(swipe.settingsURL, std::string(MacSetupCheck::trackpad));
    EXPECT_EQ(swipe.fixes.at(0).action, SetupFix::Action(SetupFix::SetGestureFingers{4}));
    EXPECT_EQ(swipe.fixes[0].id(), "Use %@ Fingers4");
    EXPECT_EQ(swipe.fixes.at(1).title, "Open Trackpad Settings");

    // The finding stays fifth, but its detail and first fix change, since there is no free count
    // left to switch to.
    s.fourFingerSwipeEnabled = true;  // both counts taken
    const auto blocked = check(s, true, 3);
    EXPECT_EQ(blocked[4].detail, std::string(TrackpadFingers::noFingersFree));
    EXPECT_EQ(blocked[4].fixes.at(0).action, SetupFix::Action(SetupFix::UseModifierScroll{}));

    // Ignoring the first and fourth of five findings leaves the other three in their usual order.
    EXPECT_EQ(kindsOf(check(s, true, 3, {"stageManager", "competitor"})),
              (std::vector<Kind>{Kind::separateSpaces, Kind::edgeTiling, Kind::swipeGestures}));
    EXPECT_EQ(SetupFinding::kindFromRawValue("edgeTiling"), Kind::edgeTiling);
    EXPECT_EQ(SetupFinding::kindFromRawValue("EdgeTiling"), std::nullopt);
}

TEST(DefaultsChange, WriteAndUndoArguments) {
    const DefaultsChange change{"com.apple.WindowManager", "GloballyEnabled", false};
    EXPECT_EQ(change.writeArguments(),
              (std::vector<std::string>{"write", "com.apple.WindowManager", "GloballyEnabled", "-bool", "false"}));
    // Undoing an unset key deletes it; undoing an earlier true writes it back, although the change
    // itself wrote false.
    EXPECT_EQ(change.undoArguments(std::nullopt),
              (std::vector<std::string>{"delete", "com.apple.WindowManager", "GloballyEnabled"}));
    EXPECT_EQ(change.undoArguments(true),
              (std::vector<std::string>{"write", "com.apple.WindowManager", "GloballyEnabled", "-bool", "true"}));
}

TEST(SetupFixRunner, WritesThenRestartsTheWindowManagerWhenAsked) {
    // The runs field is the expected number of tool calls: 1 when no restart is asked for or the
    // write fails, 2 once the restart is attempted, even if that fails.
    struct Case {
        std::optional<std::int32_t> defaultsStatus;  // none: it could not start
        std::optional<std::int32_t> killallStatus;
        bool restart;
        DefaultsRun expected;
        std::size_t runs;
    };
    // A non-zero exit and a failure to start appear separately for both tools, and each pair must
    // end in the same result.
    const Case cases[] = {
        {0, 0, false, DefaultsRun::done, 1},       {0, 0, true, DefaultsRun::done, 2},
        {1, 0, true, DefaultsRun::writeFailed, 1}, {std::nullopt, 0, true, DefaultsRun::writeFailed, 1},
        {0, 1, true, DefaultsRun::restartFailed, 2}, {0, std::nullopt, true, DefaultsRun::restartFailed, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::vector<std::string>>> runs;
        // Captures by reference, so runs and c have to outlive the task; the scheduler finishes it
        // within the same pass of the loop.
        const SetupFixRunner::Tool tool = [&](std::filesystem::path path, std::vector<std::string> arguments)
            -> runtime::Task<korvix::Result<std::int32_t, process::LaunchFailure>> {
            runs.emplace_back(path.string(), arguments);
            // Picks the scripted status by program path, so any path other than that of defaults
            // gets the killall status.
            const auto status = path == "/usr/bin/defaults" ? c.defaultsStatus : c.killallStatus;
            if (!status) co_return korvix::fail(process::LaunchFailure{"no such file"});
            co_return *status;
        };
        const std::vector<std::string> arguments = {"write", "d", "k", "-bool", "false"};
        runtime::ManualScheduler scheduler;
        const auto run = runtime::spawn(scheduler, SetupFixRunner::run(arguments, c.restart, tool));
        // The spawned task makes progress on this scheduler, so its result may be read only after
        // the queue has drained; the assertion on finished() guards that.
        scheduler.runUntilIdle();
        ASSERT_TRUE(run.finished());
        EXPECT_EQ(run.result(), c.expected);
        // Stops the test on a wrong count, before runs is indexed below.
        ASSERT_EQ(runs.size(), c.runs);
        EXPECT_EQ(runs[0], (std::pair<std::string, std::vector<std::string>>{"/usr/bin/defaults", arguments}));
        if (c.runs == 2) {
            EXPECT_EQ(runs[1], (std::pair<std::string, std::vector<std::string>>{"/usr/bin/killall", {"WindowManager"}}));
        }
    }
}

}  // namespace
}  // namespace korvix_app::setup_check
