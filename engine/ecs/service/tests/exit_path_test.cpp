// The frame in which the engine exits: windows go back, parked records of the
// windows really put back are dropped (the others stay on file), and the
// session is saved.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ecs/app.h"
#include "engine/ecs/service/housekeeping.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/tests/scoped_environment.h"
#include "engine/ecs/session/window_restore.h"
#include "engine/formats/session_file.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::service {
namespace {

using namespace model;
using testing::frame_of;
using testing::ModelBuilder;
using testing::WindowFacts;

using testing_support::ScopedEnvironment;

// Runs the engine's schedule with one display and one application, so that a test can make windows
// and then exit. Member order matters: `model` works on the world of `schedule`, and `display` and
// `owner` are built through `model`.
struct ExitFixture {
    formats::testing::ScratchFolder folder;
    testing::EngineSchedule schedule;
    ModelBuilder model{schedule.world()};
    Entity display = model.display(1, {{0, 0}, {1440, 900}}, true, 25);
    Entity owner = model.application(5);

    ExitFixture() {
        auto state = testing::quiet_service_state();
        state.parked_path = folder / "engine-config.parked.json";
        schedule.world().insert_resource(std::move(state));
        schedule.world().insert_resource(StatusChangeTracker{});
        // The parked records are shared by the whole process, so they are emptied before and after
        // each test; otherwise a record left by one test would show up in the comparisons of the
        // next.
        formats::process_parked_frames().replace({});
    }
    ~ExitFixture() { formats::process_parked_frames().replace({}); }

    // Access through here does not mark the service state as changed, so looking at it or
    // presetting it in a test does not count as a change.
    service::ServiceState& service() {
        return schedule.world().resource_mut<service::ServiceState>().bypass_change_detection();
    }
    // A managed window now at `now`, saved at `saved`.
    std::pair<Entity, std::shared_ptr<WindowFacts>> window(std::int32_t id, layout::Rect now, layout::Rect saved) {
        auto made = model.window(owner, id, now);
        // The assignment replaces any frame already recorded for the window, so `saved` is the
        // place the exit has to return it to.
        service().saved_frames[made.first] = saved;
        return made;
    }
    void exit_frame() {
        // The message is written before the update, so this one frame has to notice the exit and
        // finish all of its work.
        schedule.world().write_message(ecs::AppExit::success());
        schedule.app.update();
    }
};

TEST(ExitPath, WindowsGoBackAndOnlyTheirParkedRecordsAreDropped) {
    ExitFixture f;
    auto [moved, moved_facts] = f.window(1, frame_of(3000, 25, 700, 800), frame_of(100, 100, 500, 400));
    auto [stuck, stuck_facts] = f.window(2, frame_of(2000, 25, 700, 800), frame_of(200, 100, 500, 400));
    stuck_facts->obeys = false;  // a hung application: the move never arrives
    Entity strip = f.model.strip(f.display, 7, 0, {layout::StripColumn::single(moved), layout::StripColumn::single(stuck)});
    f.schedule.world().insert(strip, FixedProjection{});
    // A record holds the window id, the process, then x, y, width and height. The frame is the
    // saved one, not the current one: window 1 stands at 3000, 25 but is parked as 100, 100, 500 x
    // 400.
    const std::vector<formats::ParkedFrame> parked = {{1, 100, 100, 100, 500, 400}, {2, 100, 200, 100, 500, 400}};

    f.schedule.app.update();  // an ordinary frame records the parked frames and moves nothing
    EXPECT_EQ(moved_facts->frame, frame_of(3000, 25, 700, 800));
    ASSERT_EQ(formats::process_parked_frames().try_copy(), parked);
    ASSERT_TRUE(f.service().parked_write) << "the file is written on the task pool";
    // The write runs on another thread, so the file may be read only after this wait.
    f.service().parked_write->wait();
    ASSERT_EQ(formats::load_parked_frames(*f.service().parked_path).size(), 2u);

    f.exit_frame();
    // `actual` is where the window really ended up. The entity has to agree with it, split into
    // Position 100, 100 and Bounds 500 x 400.
    EXPECT_EQ(moved_facts->actual, frame_of(100, 100, 500, 400));
    EXPECT_EQ(*f.schedule.world().get<Position>(moved), (Position{100, 100}));
    EXPECT_EQ(*f.schedule.world().get<Bounds>(moved), (Bounds{500, 400}));
    // Window 2 never moved, so its record, the second of the two, has to survive both in memory
    // and in the file.
    EXPECT_EQ(formats::process_parked_frames().try_copy(), (std::vector<formats::ParkedFrame>{parked[1]}));
    EXPECT_EQ(formats::load_parked_frames(*f.service().parked_path).size(), 1u);
    EXPECT_TRUE(formats::load_parked_frames(*f.service().parked_path).contains(2));
}

TEST(ExitPath, AllWindowsPutBackLeaveNoParkedFile) {
    ExitFixture f;
    f.window(1, frame_of(3000, 25, 700, 800), frame_of(100, 100, 500, 400));
    const std::vector<formats::ParkedFrame> parked = {{1, 100, 100, 100, 500, 400}};
    // No ordinary frame runs in this test, so the record is put in memory and in the file by hand.
    // Once the only record is dropped, the file itself goes, rather than staying behind with an
    // empty list.
    formats::process_parked_frames().replace(parked);
    ASSERT_TRUE(formats::store_parked_frames(*f.service().parked_path, parked));
    f.exit_frame();
    EXPECT_FALSE(std::filesystem::exists(*f.service().parked_path));
}

TEST(ExitPath, FloatingAndExcludedWindowsStayWhereTheyAre) {
    ExitFixture f;
    auto [floating, floating_facts] = f.window(1, frame_of(900, 500, 300, 300), frame_of(0, 25, 300, 300));
    auto [placed, placed_facts] = f.window(2, frame_of(900, 500, 300, 300), frame_of(0, 25, 300, 300));
    auto [disabled, disabled_facts] = f.window(3, frame_of(900, 500, 300, 300), frame_of(0, 25, 300, 300));
    // All three windows have the same current and saved frames, so the markers alone decide the
    // outcome. Unmanaged keeps a window where it is, unless RulePlacedWindow is there as well:
    // that window goes back to 0, 25. DisabledWindow also keeps its window in place.
    f.schedule.world().insert(floating, Unmanaged{});
    f.schedule.world().insert(placed, Unmanaged{}, RulePlacedWindow{});
    f.schedule.world().insert(disabled, DisabledWindow{});
    f.exit_frame();
    EXPECT_EQ(floating_facts->frame, frame_of(900, 500, 300, 300));
    EXPECT_EQ(placed_facts->frame, frame_of(0, 25, 300, 300));
    EXPECT_EQ(disabled_facts->frame, frame_of(900, 500, 300, 300));
}

TEST(ExitPath, TheSessionIsSavedInTheExitFrame) {
    ExitFixture f;
    const std::filesystem::path session = f.folder / "session.json";
    ScopedEnvironment path("KORVIX_STATE_PATH", session.string());
    Entity window = f.window(1, frame_of(0, 25, 720, 875), frame_of(0, 25, 720, 875)).first;
    f.model.strip(f.display, 7, 0, {layout::StripColumn::single(window)}, true);
    // An ordinary frame that leaves no file shows that what is loaded further down was written by
    // the exit frame.
    f.schedule.app.update();
    EXPECT_FALSE(std::filesystem::exists(session)) << "saved every 300 s, not every frame";
    f.exit_frame();
    auto saved = formats::load_saved_state(session);
    ASSERT_TRUE(saved) << "the session file was written on exit";
    ASSERT_EQ(saved->workspaces.size(), 1u);
    EXPECT_EQ(saved->workspaces[0].strips[0].columns.size(), 1u);
}

// The counts pin down the order of steps. A window believed to be at the target is read first and
// written only if it proves to be elsewhere. A window believed elsewhere is written at once and
// then read. If that reading shows it did not move, one more write and read follow (2 and 2); if
// the frame cannot be read, there is no second try (1 and 1).
TEST(WindowRestore, AWindowIsWrittenOnlyWhenItIsNotThereAndIsReadBackOnce) {
    const layout::Rect target = frame_of(100, 100, 500, 400);
    const layout::Rect elsewhere = frame_of(2000, 25, 700, 800);
    struct Case {
        const char* name;
        // What the window object believes its frame to be, which may be out of date.
        layout::Rect cached;
        std::optional<layout::Rect> actual;  // none: the frame cannot be read
        bool obeys;
        bool back;
        std::size_t writes;
        int reads;
    };
    const std::vector<Case> cases = {
        {"already there", target, target, true, true, 0, 1},
        {"believed there, moved by the user since", target, elsewhere, true, true, 1, 2},
        {"elsewhere", elsewhere, elsewhere, true, true, 1, 1},
        {"its application keeps it where it is", elsewhere, elsewhere, false, false, 2, 2},
        {"its frame cannot be read", elsewhere, std::nullopt, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        auto facts = std::make_shared<WindowFacts>();
        facts->frame = c.cached;
        facts->actual = c.actual;
        facts->obeys = c.obeys;
        testing::FakeWindow window(facts);
        EXPECT_EQ(session::move_window_to(window, target), c.back) << c.name;
        EXPECT_EQ(facts->repositions.size(), c.writes) << c.name;
        EXPECT_EQ(facts->frame_reads, c.reads) << c.name;
        if (c.back) {
            EXPECT_EQ(facts->actual, target) << c.name;
        }
    }
}

TEST(WindowFitting, SavedFramesAreFittedOntoADisplay) {
    // The displays are given by their corners, while frame_of takes origin and size: `left` is
    // 1440 wide and 875 high, `right` 1920 by 1080.
    const layout::Rect left{{0, 25}, {1440, 900}};
    const layout::Rect right{{1440, 0}, {3360, 1080}};
    struct Case {
        const char* name;
        layout::Rect saved;
        std::vector<layout::Rect> displays;
        layout::Rect expected;
    };
    // The size is kept if it fits and cut to the display if not (2000 x 1000 becomes 1440 x 875);
    // then the origin is moved just far enough. The frame at x 1300, 600 wide, has 140 points on
    // the left display and 460 on the right, so it goes to 1440. The last case ends in the far
    // corner: 3360 - 100 = 3260 and 1080 - 100 = 980.
    const std::vector<Case> cases = {
        {"inside", frame_of(100, 100, 500, 400), {left}, frame_of(100, 100, 500, 400)},
        {"half on a display that went away", frame_of(-300, 100, 600, 400), {left}, frame_of(0, 100, 600, 400)},
        {"larger than the display", frame_of(-50, 0, 2000, 1000), {left}, frame_of(0, 25, 1440, 875)},
        {"overlaps the right display most", frame_of(1300, 100, 600, 400), {left, right},
         frame_of(1440, 100, 600, 400)},
        {"overlaps nothing: the last display", frame_of(9000, 9000, 100, 100), {left, right},
         frame_of(3260, 980, 100, 100)},
    };
    for (const Case& c : cases) {
        auto display = session::display_for(c.saved, c.displays);
        ASSERT_TRUE(display) << c.name;
        EXPECT_EQ(session::fit_into(c.saved, *display), c.expected) << c.name;
    }
    // Without a display the result is empty, so it has to be checked before it is used.
    EXPECT_FALSE(session::display_for(frame_of(0, 0, 1, 1), {}));
}

}  // namespace
}  // namespace korvix_engine::service
