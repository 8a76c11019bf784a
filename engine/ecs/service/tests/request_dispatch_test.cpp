// The dispatcher over every socket action: its arguments, each guard in its
// order (target, fixed layout, pause), the refusal texts, the window command
// it sends and whether it leaves an undo snapshot.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/os_error.h"
#include "engine/ecs/service/tests/service_model.h"
#include "engine/formats/profiles_file.h"
#include "engine/platform/input_gates.h"

namespace korvix_engine::service {
namespace {

using ecs::Entity;
using korvix_engine::testing::ServiceModel;
using types::Direction;
using types::FollowMode;
using types::Operation;
using types::ResizeDirection;

// What the model looks like when the request arrives.
enum Setup : unsigned {
    Running = 0,
    Paused = 1,
    Grid = 2,       // the active strip is in the grid layout
    Vertical = 4,   // the active strip scrolls vertically
    FocusView = 8,  // the active strip shows A in its layout focus
    OnB = 16,       // B, in the stack, has the focus
};

void set_up(ServiceModel& m, unsigned setup) {
    if (setup & Paused) m.state().paused = true;
    if (setup & Grid) m.layout_of(m.strip).layout_mode = core::LayoutMode::Grid;
    if (setup & Vertical) m.layout_of(m.strip).axis = core::LayoutAxis::Vertical;
    if (setup & FocusView) {
        m.layout_of(m.strip).fixed.emplace();
        m.layout_of(m.strip).fixed->focus = m.a;
    }
    if (setup & OnB) {
        m.world.remove<model::FocusedMarker>(m.a);
        m.world.insert(m.b, model::FocusedMarker{});
    }
}

struct Case {
    unsigned setup;
    std::string action;
    std::string args;
    std::string error;                  // "" when the action succeeds
    std::vector<Operation> operations;  // the window commands it sends
    std::size_t snapshots = 0;          // undo snapshots it leaves
};

const std::string kPausedText = "Window management is paused";
const std::string kScrollOnlyText = "This action is available in the Scroll layout; choose Scroll to edit its arrangement";

std::vector<Case> cases() {
    return {
        // Reading the state works in every state.
        {Running, "status", "{}", "", {}, 0},
        {Paused | Grid, "status", "{}", "", {}, 0},
        {Running, "export-config", "{}", "", {}, 0},
        {Paused, "export-config", "{}", "", {}, 0},
        // Pause and resume take no snapshot and are never refused.
        {Running, "pause", "{}", "", {}, 0},
        {Paused, "pause", "{}", "", {}, 0},
        {Running, "restore", "{}", "", {}, 0},
        {Paused, "resume", "{}", "", {}, 0},
        {Paused | Grid, "toggle-pause", "{}", "", {}, 0},
        // Korvix's chord recording, also while paused.
        {Paused, "chord-recording", R"({"recording":true})", "", {}, 0},
        {Running, "chord-recording", R"({"recording":false})", "", {}, 0},
        {Running, "chord-recording", R"({"recording":1})", "Recording must be true or false", {}, 0},
        {Running, "chord-recording", "{}", "Recording must be true or false", {}, 0},
        {Running, "undo", "{}", "Nothing to undo", {}, 0},
        {Paused, "undo", "{}", "Nothing to undo", {}, 0},
        // Configuration.
        {Paused, "configure", "{}", "", {}, 1},
        {Running, "configure", R"({"gap":20,"reapplyRules":true})", "", {}, 1},
        {Running, "configure", R"({"reapplyRules":null})",
         "reapplyRules must be true, false, a bundle identifier or a list of them", {}, 0},
        {Running, "configure", R"({"layoutSlots":9})", "layoutSlots: must be between 1 and 4", {}, 0},
        {Running, "import-config", "{}", "Missing config", {}, 0},
        {Paused, "import-config", R"({"config":{"gap":3}})", "", {}, 1},
        {Running, "import-config", R"({"config":7})", "configuration: must be a JSON object", {}, 0},
        {Running, "save-profile", "{}", "Invalid profile ID", {}, 0},
        {Running, "save-profile", R"({"id":"x"})", "Invalid profile name", {}, 0},
        {Paused, "save-profile", R"({"id":"x","name":"X"})", "", {}, 0},
        {Running, "apply-profile", R"({"id":7})", "Missing profile ID", {}, 0},
        {Running, "apply-profile", R"({"id":"nope"})", "Unknown profile", {}, 0},
        {Paused, "apply-profile", R"({"id":"portrait"})", "", {}, 1},
        // Layout and axis, also while paused and in a fixed layout.
        {Paused | Grid, "set-axis", R"({"axis":"vertical"})", "", {}, 1},
        {Running, "set-axis", "{}", "Missing axis", {}, 0},
        {Running, "set-axis", R"({"axis":"vertical","displayId":-1})", "Invalid display ID", {}, 0},
        {Paused | Grid, "set-layout", R"({"mode":"columns","displayId":1})", "", {}, 1},
        {Running, "set-layout", R"({"slots":2})", "Missing layout mode", {}, 0},
        {Running, "set-layout", R"({"spaceId":1,"mode":"grid"})", "Space layout requires displayId", {}, 0},
        {Running, "reset-layout", "{}", "Global layout cannot inherit", {}, 0},
        {Running, "reset-layout", R"({"displayId":7})", "", {}, 1},
        // Desks.
        {Paused, "arrange-desk", "{}", kPausedText, {}, 0},
        {Running, "arrange-desk", "{}", "Missing columns", {}, 0},
        // Direct window actions.
        {Running, "focus-window", R"({"id":15})", "", {}, 0},
        {Running, "focus-window", "{}", "Invalid window ID", {}, 0},
        {Running, "focus-window", R"({"id":99})", "Window no longer exists", {}, 0},
        {Running, "focus-window", R"({"id":2147483648})", "Invalid window ID", {}, 0},
        {Paused, "focus-window", R"({"id":11})", kPausedText, {}, 0},
        {Running, "move-to", R"({"id":11,"position":3})", "", {}, 1},
        {Running, "move-to", R"({"id":11,"position":1})", "", {}, 0},
        {Running, "move-to", R"({"id":11,"position":0})",
         "Position must be 1 or more, counting from the first window", {}, 0},
        {Running, "move-to", R"({"position":2})", "Invalid window ID", {}, 0},
        {Running, "move-to", R"({"id":15,"position":2})", "That window is on another display or workspace", {}, 0},
        {Running, "move-to", R"({"id":16,"position":2})", "That window is not in the strip", {}, 0},
        {Paused, "move-to", R"({"id":11,"position":2})", kPausedText, {}, 0},
        {Paused | Grid, "move-to", R"({"id":11,"position":2})", kScrollOnlyText, {}, 0},
        {Paused, "minimize", "{}", "", {}, 0},
        {Running, "minimize", R"({"id":99})", "Window no longer exists", {}, 0},
        {Paused | Grid, "toggle-native-fullscreen", "{}", "", {}, 0},
        {Running, "center", R"({"mode":"strip"})", "", {}, 1},
        {Paused, "center", R"({"mode":"strip"})", kPausedText, {}, 0},
        {Paused | Grid, "center", R"({"mode":"strip"})", kScrollOnlyText, {}, 0},
        // Stacking towards a side, and across the axis.
        {Running, "stack", R"({"direction":"left"})", "", {}, 0},  // no neighbour: a notice
        {Running, "stack", R"({"direction":"right"})", "", {}, 1},
        {Running, "stack", R"({"direction":"up"})", "Stack direction must follow the strip axis", {}, 0},
        {Running, "stack", R"({"direction":1})", "Invalid direction", {}, 0},
        {Vertical, "stack", R"({"direction":"down"})", "", {}, 1},
        {Vertical, "stack", R"({"direction":"right"})", "Stack direction must follow the strip axis", {}, 0},
        {Running, "unstack", R"({"id":12,"direction":"left"})", "", {}, 1},
        {Paused, "unstack", R"({"direction":"left"})", kPausedText, {}, 0},
        {Paused | Grid, "stack", R"({"direction":"right"})", kScrollOnlyText, {}, 0},
        {OnB, "resize-cross", "{}", "", {}, 1},
        {OnB, "resize-cross", R"({"direction":"sideways"})", "Invalid resize direction", {}, 0},
        {Running, "resize-cross", "{}", "Focused window is not in a stack", {}, 0},
        {Paused, "resize-cross", "{}", kPausedText, {}, 0},
        {Grid, "resize-cross", "{}", kScrollOnlyText, {}, 0},
        // Layout focus.
        {Running, "toggle-focus", "{}", "", {}, 1},
        {Paused, "toggle-focus", "{}", kPausedText, {}, 0},
        {Grid, "full-width", "{}", "", {}, 1},
        {FocusView, "full-width", "{}", "", {}, 1},
        {Running, "exit-focus", "{}", "", {}, 1},
        {Paused, "exit-focus", "{}", kPausedText, {}, 0},
        // The window commands of the default branch.
        {Running, "focus", R"({"direction":"left"})", "", {Operation::Focus{Direction::west()}}, 0},
        {Running, "focus", R"({"direction":"3"})", "", {Operation::Focus{Direction::nth(2)}}, 0},
        {Running, "focus", "{}", "Missing direction", {}, 0},
        {Paused, "focus", R"({"direction":"left"})", kPausedText, {}, 0},
        {Running, "move", R"({"direction":"last"})", "", {Operation::Swap{Direction::last()}}, 0},
        {Running, "move", R"({"direction":"0"})", "Invalid direction", {}, 0},
        {Running, "stack", "{}", "", {Operation::Stack{true}}, 0},
        {Running, "unstack", "{}", "", {Operation::Stack{false}}, 0},
        {Running, "center", "{}", "", {Operation::Center{}}, 0},
        {Running, "center", R"({"mode":"window"})", "", {Operation::Center{}}, 0},
        {Running, "center", R"({"mode":"Strip"})", "Center mode must be window or strip", {}, 0},
        {Running, "resize", R"({"ratio":2})", "", {Operation::SetWidth{2.0}}, 0},
        {Running, "resize", R"({"ratio":2.01})", "Size ratio must be between 0.1 and 2.0", {}, 0},
        {Running, "resize", R"({"ratio":"1"})", "Size ratio must be between 0.1 and 2.0", {}, 0},
        {Running, "resize", R"({"direction":5})", "", {Operation::Resize{ResizeDirection::Grow}}, 0},
        {Running, "resize", R"({"direction":"shrink"})", "", {Operation::Resize{ResizeDirection::Shrink}}, 0},
        {Running, "resize", R"({"direction":"wider"})", "Invalid resize direction", {}, 0},
        {Vertical, "resize", R"({"ratio":0.5})", "", {}, 1},
        {Vertical, "resize", R"({"direction":"grow"})", "", {}, 1},
        {Grid, "resize", R"({"ratio":0.5})", kScrollOnlyText, {}, 0},
        {Running, "cycle-width", "{}", "", {Operation::Resize{ResizeDirection::Cycle}}, 0},
        {Running, "resize-taller", "{}", "", {Operation::ResizeVertical{ResizeDirection::Grow}}, 0},
        {Running, "resize-shorter", "{}", "", {Operation::ResizeVertical{ResizeDirection::Shrink}}, 0},
        {Running, "full-width", "{}", "", {Operation::FullWidth{}}, 0},
        {Running, "equalize", "{}", "", {Operation::Equalize{}}, 0},
        {Grid, "equalize", "{}", kScrollOnlyText, {}, 0},
        {Running, "toggle-tabs", "{}", "", {Operation::ToggleTabbedDisplay{}}, 0},
        {Running, "toggle-floating", "{}", "", {Operation::Manage{}}, 0},
        {Grid, "toggle-floating", "{}", "", {Operation::Manage{}}, 0},
        {Running, "next-display", "{}", "", {Operation::ToNextDisplay{FollowMode::Follow}}, 0},
        {Running, "workspace", R"({"number":3})", "", {Operation::VirtualNumber{2}}, 0},
        {Running, "workspace", R"({"number":3.0})", "Workspace must be a number from 1 to 9", {}, 0},
        {Running, "move-to-workspace", R"({"number":9})", "", {Operation::VirtualMoveNumber{8, FollowMode::Follow}}, 0},
        {Paused, "workspace", R"({"number":3})", kPausedText, {}, 0},
        // The target guard comes first, then the fixed layout, then the pause.
        {Running, "stack", R"({"id":99})", "Window no longer exists", {}, 0},
        {Running, "stack", R"({"id":2147483648})", "Invalid window ID", {}, 0},
        {Paused | Grid, "stack", R"({"id":"12"})", "Invalid window ID", {}, 0},
        {Running, "toggle-tabs", R"({"id":15})", "That window is on another display or workspace", {}, 0},
        // A command its handler would drop is refused, not answered ok.
        {Running, "stack", R"({"id":16})", "The window is not in the strip.", {}, 0},
        {Running, "toggle-tabs", R"({"id":16})", "The window is not in the strip.", {}, 0},
        {Running, "toggle-floating", R"({"id":16})", "", {Operation::Manage{}}, 0},
        {Paused | Grid, "stack", "{}", kScrollOnlyText, {}, 0},
        {FocusView, "cycle-width", "{}", kScrollOnlyText, {}, 0},
        // Names nobody knows.
        {Running, "bogus", "{}", "Unknown action: bogus", {}, 0},
        {Paused, "bogus", "{}", kPausedText, {}, 0},
        {Running, "wait-status", "{}", "Unknown action: wait-status", {}, 0},
        {Running, "Status", "{}", "Unknown action: Status", {}, 0},
    };
}

TEST(RequestDispatch, EveryActionWithItsGuardsTextsCommandsAndSnapshots) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.action + " " + c.args + " setup " + std::to_string(c.setup));
        ServiceModel m;
        set_up(m, c.setup);
        auto dispatched = m.dispatch(c.action, c.args);
        EXPECT_EQ(dispatched ? "" : dispatched.error().message, c.error);
        EXPECT_EQ(m.operations(), c.operations);
        EXPECT_EQ(m.state().undo_history.size(), c.snapshots);
    }
}

// Korvix's claim on the keys follows its word, and a malformed word leaves it as it was.
TEST(RequestDispatch, ChordRecordingSetsKorvixsClaimOnTheKeys) {
    std::atomic<bool>& records = platform::input_gates().menu_bar_app_records;
    ServiceModel m;
    ASSERT_TRUE(m.dispatch("chord-recording", R"({"recording":true})"));
    EXPECT_TRUE(records.load());
    EXPECT_FALSE(m.dispatch("chord-recording", R"({"recording":"false"})"));
    EXPECT_TRUE(records.load());
    ASSERT_TRUE(m.dispatch("chord-recording", R"({"recording":false})"));
    EXPECT_FALSE(records.load());
}

// exit-focus leaves the layout focus as the key does: with a floating window
// focused it is the active strip's, and without one no strip counts as changed.
TEST(RequestDispatch, ExitFocusFallsBackToTheActiveStripAndTouchesNothingElse) {
    ServiceModel m;
    set_up(m, FocusView);
    m.world.remove<model::FocusedMarker>(m.a);
    m.world.insert(m.f, model::FocusedMarker{});
    ASSERT_TRUE(m.dispatch("exit-focus"));
    EXPECT_EQ(m.layout_of(m.strip).fixed->focus, std::nullopt);

    const auto changed = [&](Entity strip) {
        return ecs::Query<ecs::Ref<model::LayoutStrip>>(m.world).get(strip)->last_changed();
    };
    m.world.remove<model::FocusedMarker>(m.f);
    m.world.insert(m.e, model::FocusedMarker{});
    m.layout_of(m.hidden_strip).fixed.emplace();  // a fixed state, but no layout focus
    const auto active = changed(m.strip), hidden = changed(m.hidden_strip);
    m.world.begin_run();
    ASSERT_TRUE(m.dispatch("exit-focus"));
    EXPECT_EQ(changed(m.strip), active);
    EXPECT_EQ(changed(m.hidden_strip), hidden) << "a strip without a layout focus is left unmarked";
}

TEST(RequestDispatch, EachRequestNamesItsOwnTarget) {
    ServiceModel m;
    ASSERT_TRUE(m.dispatch("toggle-tabs", R"({"id":14})"));
    EXPECT_EQ(m.target(), m.d);
    // A later request without an id acts on the focused window, not on the earlier target.
    ASSERT_TRUE(m.dispatch("cycle-width"));
    EXPECT_EQ(m.target(), std::nullopt);
    // A refused target leaves none either.
    EXPECT_FALSE(m.dispatch("stack", R"({"id":99})"));
    EXPECT_EQ(m.target(), std::nullopt);
}

TEST(RequestDispatch, DirectWindowActionsReachTheWindow) {
    ServiceModel m;
    ASSERT_TRUE(m.dispatch("minimize", R"({"id":14})"));
    EXPECT_EQ(m.facts[m.d]->calls, std::vector<std::string>{"minimize"});
    ASSERT_TRUE(m.dispatch("toggle-native-fullscreen"));
    ASSERT_TRUE(m.dispatch("toggle-native-fullscreen"));
    EXPECT_EQ(m.facts[m.a]->calls, (std::vector<std::string>{"enter_full_screen", "exit_full_screen"}));

    // focus-window reaches a window on another workspace, at once.
    ASSERT_TRUE(m.dispatch("focus-window", R"({"id":15})"));
    EXPECT_TRUE(m.world.has<model::FocusedMarker>(m.e));
}

TEST(RequestDispatch, MoveToPlacesTheColumn) {
    ServiceModel m;
    ASSERT_TRUE(m.dispatch("move-to", R"({"id":11,"position":9})"));
    EXPECT_EQ(m.layout_of(m.strip).column_heads(), (std::vector<Entity>{m.b, m.d, m.a}));
    EXPECT_TRUE(m.world.has<model::ReshuffleAroundMarker>(m.a));
    ASSERT_TRUE(m.dispatch("move-to", R"({"id":14,"position":1})"));
    EXPECT_EQ(m.layout_of(m.strip).column_heads(), (std::vector<Entity>{m.d, m.b, m.a}));
    EXPECT_EQ(m.state().undo_history.size(), 2u);
}

TEST(RequestDispatch, StackingTowardsASide) {
    ServiceModel m;
    // Nothing to the left of A: a notice, nothing else.
    ASSERT_TRUE(m.dispatch("stack", R"({"direction":"left"})"));
    const auto* notices = m.world.resource<model::Notices>();
    EXPECT_EQ(notices->text, "nothing-to-stack");
    EXPECT_EQ(notices->count, 1u);
    EXPECT_EQ(m.layout_of(m.strip).columns().size(), 3u);
    // To the right: A joins the stack of B and C.
    ASSERT_TRUE(m.dispatch("stack", R"({"direction":"right"})"));
    ASSERT_EQ(m.layout_of(m.strip).columns().size(), 2u);
    EXPECT_EQ(m.layout_of(m.strip).columns()[0].windows(), (std::vector<Entity>{m.b, m.c, m.a}));
    EXPECT_TRUE(m.world.has<model::ReshuffleAroundMarker>(m.a));
    // The display holds four rows of 200 points: a fifth does not fit.
    ASSERT_TRUE(m.dispatch("stack", R"({"id":14,"direction":"left"})"));
    ASSERT_TRUE(m.dispatch("stack", R"({"direction":"left"})"));
    const model::Entity g = m.add_window(17, korvix_engine::testing::frame_of(0, 0, 100, 100));
    m.layout_of(m.strip).append_window(g);
    ASSERT_TRUE(m.dispatch("stack", R"({"id":17,"direction":"left"})"));
    EXPECT_EQ(notices->text, "column-full");
}

TEST(RequestDispatch, CrossAxisResizeSharesTheStack) {
    ServiceModel m;
    set_up(m, OnB);
    m.world.insert(m.b, model::Bounds{400, 300});
    m.world.insert(m.c, model::Bounds{400, 150});
    // 976 usable points: a step of 162, held back by C's 200.
    ASSERT_TRUE(m.dispatch("resize-cross", R"({"direction":"grow"})"));
    EXPECT_EQ(m.world.get<model::Bounds>(m.b)->height, 250);
    EXPECT_EQ(m.world.get<model::Bounds>(m.c)->height, 200);
    m.world.insert(m.c, model::Bounds{400, 149});
    auto small = m.dispatch("resize-cross");
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message, "Stack is too small to resize safely");
    EXPECT_EQ(m.state().undo_history.size(), 1u) << "a refused resize leaves no snapshot";
}

TEST(RequestDispatch, CentringTheStripAndVerticalResizes) {
    ServiceModel m;
    for (auto [entity, x] : {std::pair{m.a, 0}, {m.b, 400}, {m.c, 400}, {m.d, 800}})
        m.world.insert(entity, model::LayoutPosition{x, 0});
    // Columns end at 1200 on a 1600-point display: 200 on either side.
    ASSERT_TRUE(m.dispatch("center", R"({"mode":"strip"})"));
    const auto* target = m.world.get<model::RepositionMarker>(m.strip);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ((layout::Point{target->x, target->y}), (layout::Point{200, 24}));
    ASSERT_NE(m.world.get<model::ManualStripOffset>(m.strip), nullptr);
    EXPECT_EQ(m.world.get<model::ManualStripOffset>(m.strip)->column_extents.size(), 3u);
    // A strip lying wholly before its origin ends at its farthest edge (-100), not at 0.
    for (auto [entity, x] : {std::pair{m.a, -1300}, {m.b, -900}, {m.c, -900}, {m.d, -500}})
        m.world.insert(entity, model::LayoutPosition{x, 0});
    ASSERT_TRUE(m.dispatch("center", R"({"mode":"strip"})"));
    EXPECT_EQ(m.world.get<model::RepositionMarker>(m.strip)->x, 850);

    set_up(m, Vertical);
    ASSERT_TRUE(m.dispatch("resize", R"({"ratio":0.5})"));
    EXPECT_EQ(m.world.get<model::PreferredDimensions>(m.a)->height, 488);
    // The target window's height, not the focused one's.
    m.world.insert(m.d, model::Bounds{400, 300});
    ASSERT_TRUE(m.dispatch("resize", R"({"id":14,"direction":"grow"})"));
    EXPECT_EQ(m.world.get<model::PreferredDimensions>(m.d)->height, 325);  // a third of 976
}

TEST(RequestDispatch, ASavedProfileIsKeptEvenWhenItsFileCannotBeWritten) {
    ServiceModel m;
    ASSERT_TRUE(m.dispatch("configure", R"({"gap":31})"));
    ASSERT_TRUE(m.dispatch("save-profile", R"({"id":"mine","name":"Mine"})"));
    ASSERT_EQ(m.state().stored_profiles.size(), 5u);
    EXPECT_EQ(m.state().stored_profiles.back().config.gap, 31);
    EXPECT_TRUE(std::filesystem::exists(m.folder / "engine-config.profiles.json"));

    // A profiles file that cannot be written: the save fails with the system's
    // words, and the list keeps the new profile all the same.
    const auto path = m.folder / "engine-config.profiles.json";
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    auto refused = m.dispatch("save-profile", R"({"id":"other","name":"Other"})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, korvix::os_error_text(EISDIR));
    ASSERT_EQ(m.state().stored_profiles.size(), 6u);
    EXPECT_EQ(m.state().stored_profiles.back().id, "other");
    // Once the file can be written again, the next save writes the whole list.
    std::filesystem::remove(path);
    ASSERT_TRUE(m.dispatch("save-profile", R"({"id":"mine","name":"Mine again"})"));
    const auto written = formats::read_profiles(korvix::testing::file_text(path));
    ASSERT_TRUE(written);
    ASSERT_EQ(written->size(), 6u);
    EXPECT_EQ(written->at(4).id, "other");
    EXPECT_EQ(written->back().name, "Mine again");

    ASSERT_TRUE(m.dispatch("apply-profile", R"({"id":"portrait"})"));
    EXPECT_EQ(m.state().active_profile, "portrait");
    EXPECT_EQ(m.state().configuration.axis, core::LayoutAxis::Vertical);
    EXPECT_EQ(m.state().configuration.gap, 12);
    // A later change keeps the profile named; undo does not bring the old one back.
    ASSERT_TRUE(m.dispatch("configure", R"({"gap":5})"));
    ASSERT_TRUE(m.dispatch("undo"));
    EXPECT_EQ(m.state().active_profile, "portrait");
}

}  // namespace
}  // namespace korvix_engine::service
