// Committing a configuration: both files or neither, the live options, the
// rules applied again, and undo putting the arrangement and configuration back.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ecs/query.h"
#include "engine/ecs/service/configuration_commit.h"
#include "engine/ecs/service/tests/service_model.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/ecs/intake/window_rules.h"
#include "base/json/reader.h"

namespace korvix_engine::service {
namespace {

namespace fs = std::filesystem;
using ecs::Entity;
using korvix_engine::testing::ServiceModel;

// Binary mode keeps the bytes as written, so comparisons are exact; a file that cannot be opened
// reads as an empty string.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CommitModel : ServiceModel {
    fs::path json = folder / "engine-config.json";
    fs::path toml = folder / "engine-config.toml";

    CommitModel() {
        // A pair on disk as start-up leaves it.
        EXPECT_TRUE(apply_configuration(world, state().configuration));
    }
    std::set<std::string> rules_to_apply() {
        const auto* apply = world.resource<model::ApplyRules>();
        return apply ? apply->bundles : std::set<std::string>{{"<none>"}};
    }
};

TEST(ConfigurationCommit, WritesBothFilesAndSwapsTheLiveOptions) {
    CommitModel m;
    ASSERT_TRUE(m.dispatch("configure", R"({"edgePadding":30})"));
    EXPECT_NE(contents(m.json).find("\"edgePadding\": 30"), std::string::npos) << contents(m.json);
    EXPECT_NE(contents(m.toml).find("30"), std::string::npos);
    // The live options are a separate resource from the configuration in the service state, so
    // both are checked for 30.
    EXPECT_EQ(m.world.resource<config::Config>()->padding().left, 30);
    EXPECT_EQ(m.state().configuration.edge_padding, 30);
    // A temporary file left in the folder would mean that a write was not finished or not cleaned
    // up.
    for (const fs::directory_entry& entry : fs::directory_iterator(m.folder.path()))
        EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
    EXPECT_EQ(m.rules_to_apply(), std::set<std::string>{"<none>"}) << "no rule changed";
}

TEST(ConfigurationCommit, RulesAreAppliedAgainWhereTheyChangedOrAsListed) {
    CommitModel m;
    ASSERT_TRUE(m.dispatch("configure", R"({"rules":[{"bundleId":"a.b","floating":true}]})"));
    EXPECT_EQ(m.rules_to_apply(), std::set<std::string>{"a.b"});
    // Removed so that the next set comes from the next request alone and not from the one for a.b.
    m.world.remove_resource<model::ApplyRules>();
    ASSERT_TRUE(m.dispatch("configure", R"({"reapplyRules":true})"));
    EXPECT_EQ(m.rules_to_apply(), std::set<std::string>{}) << "asked for, but nothing changed";
    // The value true asked for the rules that changed, which were none; a string names the bundle
    // itself, which is listed although no rule changed.
    ASSERT_TRUE(m.dispatch("configure", R"({"reapplyRules":"c.d"})"));
    EXPECT_EQ(m.rules_to_apply(), std::set<std::string>{"c.d"});
}

// Each case puts a directory where one of the files belongs, so that file cannot be replaced, and
// checks that the configuration, the undo history and the other file are as before.
TEST(ConfigurationCommit, AFailedCommitLeavesThePreviousPairInForceAndOnDisk) {
    struct Case {
        const char* name;
        std::function<void(CommitModel&)> break_it;
    };
    const Case cases[] = {
        // The TOML cannot take its place: nothing moves.
        {"toml", [](CommitModel& m) { fs::remove(m.toml), fs::create_directory(m.toml); }},
        // The JSON cannot follow the TOML: the TOML goes back.
        {"json", [](CommitModel& m) { fs::remove(m.json), fs::create_directory(m.json); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommitModel m;
        const std::string json_before = contents(m.json), toml_before = contents(m.toml);
        c.break_it(m);
        auto refused = m.dispatch("configure", R"({"gap":40})");
        EXPECT_FALSE(refused);
        EXPECT_EQ(m.state().configuration.gap, 12);
        EXPECT_EQ(m.state().undo_history.size(), 0u) << "no snapshot for a change that did not happen";
        // The file that stayed a file holds what it held.
        const fs::path& intact = fs::is_regular_file(m.json) ? m.json : m.toml;
        // With the TOML path blocked the JSON is compared, and with the JSON path blocked the
        // TOML, which shows that the TOML was put back.
        EXPECT_EQ(contents(intact), intact == m.json ? json_before : toml_before);
    }
}

// The shortcut names a key that does not exist, so the patch is refused and must leave neither a
// changed file nor an undo step.
TEST(ConfigurationCommit, ARefusedPatchChangesNothing) {
    CommitModel m;
    const std::string json_before = contents(m.json);
    EXPECT_FALSE(m.dispatch("configure", R"({"shortcuts":{"stack":"hyper - nosuchkey"}})"));
    EXPECT_EQ(contents(m.json), json_before);
    EXPECT_EQ(m.state().undo_history.size(), 0u);
}

TEST(Undo, PutsTheLayoutAndConfigurationBack) {
    CommitModel m;
    ASSERT_TRUE(m.dispatch("set-layout", R"({"mode":"grid","displayId":1})"));
    // The set-layout request has already pushed its snapshot, so this move and the new size come
    // after it, and one undo must reverse all three: the layout choice, the column order and the
    // size.
    m.layout_of(m.strip).move_column(0, 2);
    m.world.insert(m.a, model::Bounds{10, 10});
    ASSERT_TRUE(m.dispatch("undo"));
    EXPECT_TRUE(m.state().configuration.display_layouts.empty());
    EXPECT_EQ(m.layout_of(m.strip).column_heads(), (std::vector<Entity>{m.a, m.b, m.d}));
    EXPECT_EQ(*m.world.get<model::Bounds>(m.a), (model::Bounds{400, 976}));
    EXPECT_EQ(m.state().undo_history.size(), 0u);
    EXPECT_EQ(m.world.resource<model::ApplyRules>(), nullptr) << "undo applies no rules again";
}

TEST(Undo, KeepsEveryTiledWindowInExactlyOneStrip) {
    CommitModel m;
    push_undo_snapshot(m.world);
    // A window that came after the snapshot, one that went, and one sent to another row.
    const Entity g = m.add_window(17, korvix_engine::testing::frame_of(0, 0, 100, 100));
    m.layout_of(m.strip).append_window(g);
    m.layout_of(m.strip).remove_window(m.d);
    m.layout_of(m.ModelBuilder::strip(m.screen, 1, 1, {})).append_window(m.d);
    m.world.despawn(m.c);
    ASSERT_TRUE(m.dispatch("undo"));

    // Counts the strips holding each window, so a window that is lost, held twice or despawned
    // shows up in one comparison: c is gone, d is held once again, and g, unknown to the snapshot,
    // stays.
    std::map<Entity, int> strips_holding;
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(m.world))
        for (Entity window : strip.all_windows()) ++strips_holding[window];
    EXPECT_EQ(strips_holding, (std::map<Entity, int>{{m.a, 1}, {m.b, 1}, {m.d, 1}, {m.e, 1}, {g, 1}}));
    EXPECT_TRUE(m.layout_of(m.strip).contains(m.d));
    EXPECT_TRUE(m.layout_of(m.strip).contains(g));
}

// No frame brings a window back from another Space of its display, which the
// user moved it to; a frame carries one sent to another display back.
TEST(Undo, AWindowTheUserMovedToAnotherSpaceStaysThere) {
    CommitModel m;
    // Pushed directly, so both moves below come after it: d to the hidden strip, and a to a strip
    // on display 2.
    push_undo_snapshot(m.world);
    m.layout_of(m.strip).remove_window(m.d);
    m.layout_of(m.hidden_strip).append_window(m.d);
    const Entity second = m.display(2, korvix_engine::testing::frame_of(1600, 0, 1440, 900), false);
    const Entity beside = m.ModelBuilder::strip(second, 5, 0, {});
    m.layout_of(m.strip).remove_window(m.a);
    m.layout_of(beside).append_window(m.a);
    ASSERT_TRUE(m.dispatch("undo"));

    EXPECT_TRUE(m.layout_of(m.hidden_strip).contains(m.d));
    EXPECT_FALSE(m.layout_of(m.strip).contains(m.d));
    EXPECT_TRUE(m.layout_of(m.strip).contains(m.a));
    EXPECT_FALSE(m.layout_of(beside).contains(m.a));
}

// Window f floats when the snapshot is taken and is tiled afterwards, so undo must restore its
// marker. Window b is tiled at first and minimised afterwards, and must keep that later state.
TEST(Undo, FloatingComesBackAndMinimisedWindowsStayOut) {
    CommitModel m;
    push_undo_snapshot(m.world);
    m.world.remove<model::Unmanaged>(m.f);
    m.layout_of(m.strip).append_window(m.f);
    m.world.insert(m.b, model::Unmanaged{model::Unmanaged::Minimized});
    m.layout_of(m.strip).remove_window(m.b);
    ASSERT_TRUE(m.dispatch("undo"));
    EXPECT_EQ(*m.world.get<model::Unmanaged>(m.f), (model::Unmanaged{model::Unmanaged::Floating}));
    EXPECT_FALSE(m.layout_of(m.strip).contains(m.b));
    EXPECT_EQ(*m.world.get<model::Unmanaged>(m.b), (model::Unmanaged{model::Unmanaged::Minimized}));
}

// The directory in place of the JSON file makes the undo's own write fail. The step must remain,
// so that the same undo succeeds once the path is free and takes the gap from 40 back to 12.
TEST(Undo, AFailedUndoKeepsItsStep) {
    CommitModel m;
    ASSERT_TRUE(m.dispatch("configure", R"({"gap":40})"));
    fs::remove(m.json);
    fs::create_directory(m.json);
    EXPECT_FALSE(m.dispatch("undo"));
    EXPECT_EQ(m.state().undo_history.size(), 1u);
    fs::remove(m.json);
    ASSERT_TRUE(m.dispatch("undo"));
    EXPECT_EQ(m.state().configuration.gap, 12);
}

TEST(Undo, TheHistoryHoldsTwenty) {
    ServiceModel m;
    // The 21 pushes give window a the sizes 0 to 20, one per snapshot, so the size tells the
    // snapshots apart: with twenty kept, size 0 is dropped and size 1 is the oldest.
    for (int i = 0; i < 21; ++i) {
        m.world.insert(m.a, model::Bounds{i, i});
        push_undo_snapshot(m.world);
    }
    EXPECT_EQ(m.state().undo_history.size(), 20u);
    // The oldest went: the first of those left is the second pushed.
    UndoHistory& history = m.state().undo_history;
    // The newest snapshot is popped first, so after the loop this holds the last one handed out,
    // which is the oldest.
    std::optional<UndoSnapshot> oldest;
    while (auto snapshot = history.pop()) oldest = std::move(snapshot);
    for (const WindowSnapshot& window : oldest->windows)
        if (window.window == m.a) {
            EXPECT_EQ(window.size, (layout::Size{1, 1}));
        }
}

}  // namespace
}  // namespace korvix_engine::service
