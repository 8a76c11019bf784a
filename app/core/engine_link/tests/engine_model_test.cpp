/*
 * Checks how EngineModel turns a state document, or the lack of one, into derived values and
 * change signals. Each test hands a document to set(), then reads the target window, the running
 * flag, the window count or the floating applications. The first test also listens to the changed
 * signal, which names a field when its value differs from before.
 */
#include "app/core/engine_link/engine_model.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::engine_link {
namespace {

using namespace testing;
using Field = EngineModel::Field;

// The slot captures this, so an instance must stay where it was built. The connection is declared
// last: it is made after the model and the vector it uses, and goes before them.
struct RecordingModel {
    EngineModel model{"com.korvix.mac"};
    std::vector<Field> announced;
    signals::Connection connection = model.changed.connect([this](Field f) { announced.push_back(f); });
};

TEST(EngineModel, AnnouncesOnlyWhatChanged) {
    RecordingModel r;
    auto state = running({window(1, "Mail", "com.mail", true), window(2)});
    EXPECT_TRUE(r.model.set(state));
    EXPECT_EQ(r.announced, (std::vector{Field::state, Field::windowTarget, Field::observation}));
    EXPECT_EQ(r.model.windowTarget()->id, 1);

    r.announced.clear();
    EXPECT_FALSE(r.model.set(state)) << "the same document twice";
    EXPECT_TRUE(r.announced.empty());

    // A new revision alters the document but neither the target window nor the observation, so one
    // field is announced instead of three.
    auto revised = withRevision(state, 7);  // same strip, new revision
    EXPECT_TRUE(r.model.set(revised));
    EXPECT_EQ(r.announced, std::vector{Field::state});

    r.announced.clear();
    r.model.set(std::nullopt);
    EXPECT_EQ(r.announced, (std::vector{Field::state, Field::windowTarget, Field::observation}));
    EXPECT_EQ(r.model.observation(), tutorial::TutorialObservation{});
    EXPECT_FALSE(r.model.connected());
    EXPECT_FALSE(r.model.running());
    EXPECT_EQ(r.model.windowCount(), 0);
}

TEST(EngineModel, RunningNeedsAnUnpausedRunningStateAndFloatingWindowsAreNotCounted) {
    EngineModel model("com.korvix.mac");
    auto state = running({window(1), window(2, "A", "a", false, false), window(3, "B", "b", false, true)});
    state.paused = true;
    model.set(state);
    EXPECT_TRUE(model.connected());
    EXPECT_FALSE(model.running());
    EXPECT_EQ(model.windowCount(), 2);
}

TEST(EngineModel, FloatingApplicationsOncePerApplicationInNaturalOrder) {
    EngineModel model("com.korvix.mac");
    auto floated = window(5, "Engine Floated", "com.engine", false, true);
    floated.floatedByEngine = true;
    model.set(running({window(1, "app 10", "com.ten", false, true), window(2, "App 9", "com.nine", false, true),
                       window(3, "app 10 second", "com.ten", false, true), window(4, "Nameless", "", false, true),
                       floated, window(6, "Tiled", "com.tiled"), window(7, "Zebra", "com.z", false, true),
                       window(8, "APP 9", "com.nine-upper", false, true)}));
    // Window 3 repeats com.ten, 4 has no application id, 5 was floated by the engine and 6 is
    // tiled, so all four drop out. "App 9" and "APP 9" tie because case is ignored.
    std::vector<std::int64_t> ids;
    for (const auto& w : model.floatingApplications()) ids.push_back(w.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 8, 1, 7})) << "9 before 10; equal names keep document order";
}

}  // namespace
}  // namespace korvix_app::engine_link
