/*
 * Drives whole App frames and checks the order in which plugins, phases and chained systems take
 * effect, and what a runner returns. The systems leave their trace in test locals captured by
 * reference or in world resources, and the test compares that trace after update() or run().
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

struct HookedPlugin {
    Journal* journal;
    std::string name;
    void build(App&) { journal->lines.push_back("build " + name); }
    void finish(App&) { journal->lines.push_back("finish " + name); }
    void cleanup(App&) { journal->lines.push_back("cleanup " + name); }
};

}  // namespace

TEST(App, PluginsBuildInOrderWhenAddedAndFinishOnceBeforeTheFirstFrame) {
    App app;
    Journal journal;
    app.add_plugin(HookedPlugin{&journal, "a"});
    // A function plugin is called on the spot, so "nested" is built inside it, ahead of "b".
    // Finish and cleanup then follow that same build order, each hook going through all plugins
    // before the next one starts.
    app.add_plugins([&](App& a) {
        journal.lines.push_back("build fn");
        a.add_plugin(HookedPlugin{&journal, "nested"});
    }, HookedPlugin{&journal, "b"});
    // The capture gives this system state of its own, so it runs in both frames although it has no
    // parameters.
    app.add_systems(Phase::Update, system("frame", [&] { journal.lines.push_back("frame"); }));
    app.update();
    app.update();
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"build a", "build fn", "build nested", "build b", "finish a", "finish nested",
                                        "finish b", "cleanup a", "cleanup nested", "cleanup b", "frame", "frame"}));
}

TEST(App, DefaultRunnerStopsOnExitAndAnErrorWinsOverSuccess) {
    App app;
    app.add_plugin(MinimalPlugins{std::make_shared<ManualClock>()});
    app.add_systems(Phase::Update, system("quit_on_third", [](Res<FrameCount> frames, MessageWriter<AppExit> exit) {
                        // The count is 0 during the first frame, so 2 means the third; it stands
                        // at 3 once that frame is over. Of the three exits written, the first
                        // error, 77, beats both the success before it and the error 3 after it.
                        if (frames->value == 2) {
                            exit.write(AppExit::success());
                            exit.write(AppExit::error(77));
                            exit.write(AppExit::error(3));
                        }
                    }));
    EXPECT_EQ(app.run(), 77);
    EXPECT_EQ(app.world().resource<FrameCount>()->value, 3u);
    EXPECT_FALSE(app.should_exit());  // already consumed
}

TEST(App, RunnerIsReplaceable) {
    App app;
    int frames = 0;
    app.add_systems(Phase::Update, system("count", [&] { ++frames; }));
    // The replacement decides how many frames run, here two, and its return value becomes the
    // result of run().
    app.set_runner([](App& a) {
        a.update();
        a.update();
        return 5;
    });
    EXPECT_EQ(app.run(), 5);
    EXPECT_EQ(frames, 2);
}

TEST(App, MessagesWrittenAtStartupAreReadInTheFirstFrame) {
    App app;
    app.add_message<int>();
    std::vector<int> read;
    // Startup runs within the first update(), ahead of PreUpdate, so the reader finds the message
    // in that same frame.
    app.add_systems(Phase::Startup, system("initial", [](MessageWriter<int> w) { w.write(1); }));
    app.add_systems(Phase::PreUpdate, system("pump", [&](MessageReader<int> r) {
                        for (int v : r.read()) read.push_back(v);
                    }));
    app.update();
    EXPECT_EQ(read, (std::vector<int>{1}));
}

TEST(App, SystemsAndObserversTakeTheWholeWorldOrParameters) {
    App app;
    app.insert_resource(Label{"start"});
    // The exclusive system changes the world directly, not through deferred commands, so the next
    // system in the chain already counts the new entity and appends to the new text.
    app.add_systems(Phase::Update, chain(system("exclusive",
                                                [](World& world) {
                                                    world.spawn(Position{1, 2});
                                                    world.resource_mut<Label>()->text = "exclusive";
                                                }),
                                         system("after", [](Query<Position> q, ResMut<Label> label) {
                                             label->text += " then " + std::to_string(q.count());
                                         })));
    app.update();
    EXPECT_EQ(app.world().resource<Label>()->text, "exclusive then 1");
}
