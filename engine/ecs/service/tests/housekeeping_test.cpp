/*
 * Runs the housekeeping systems in a small application with a hand-driven clock and checks when
 * status is published, which frames are recorded as original, how window sizes are learnt, and
 * when the layout conditions hold. A base fixture owns the clock, the application and the model
 * builder; the derived fixtures register just the systems their tests need. A test changes
 * components, resources or the facts behind a fake window, then calls frame(), which moves the
 * clock and updates the application once. Creating things counts as a change too, so many tests
 * run a frame to settle before the change they are about.
 */
#include "engine/ecs/service/housekeeping.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/formats/tests/scratch_folder.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;
using namespace model;
using layout::StackEntry;
using layout::StripColumn;
using testing::frame_of;
using testing::ModelBuilder;
using testing::WindowFacts;

// An application running only the systems under test, with a service state.
struct Housekeeping {
    // Shared with the application, which gets it in the constructor, so advancing it here is what
    // the systems see as time passing. `app` has to come before `model`, which is built on its
    // world.
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    ModelBuilder model{app.world()};

    Housekeeping() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        testing::insert_assembled_resources(app.world());
    }
    ecs::World& world() { return app.world(); }
    // Skips change detection, so that presetting or reading the state does not itself count as a
    // change. Tests that need the change to be noticed, such as those that pause the engine, use
    // resource_mut directly.
    service::ServiceState& service() { return world().resource_mut<service::ServiceState>().bypass_change_detection(); }
    void frame(ecs::Duration step = 10ms) {
        // The clock moves before the update, so the systems of this frame already see the new
        // time.
        clock->advance(step);
        app.update();
    }
};

// ---- Status publication -----------------------------------------------------------

struct StatusFixture : Housekeeping {
    int publications = 0;
    StatusFixture() {
        app.insert_resource(StatusChangeTracker{});
        // Chained, so that a change is detected before the condition of `publish` is checked, and
        // a due change goes out in the frame in which it is made.
        app.add_systems(ecs::Phase::Last,
                        ecs::chain(ecs::system("detect_status_changes", detect_status_changes),
                                   ecs::system("publish", [this](ecs::ResMut<StatusChangeTracker> tracker,
                                                                 ecs::Res<ecs::Time> time) {
                                       // Stands in for the real publication: it counts, then
                                       // resets the tracker to the current time with nothing
                                       // changed. Without the reset the old change would stay
                                       // pending and be published again and again.
                                       ++publications;
                                       *tracker = StatusChangeTracker{time->clock().now(), false};
                                   }).run_if(schedule::status_publish_due())));
    }
};

// The first publication is at 10 ms. Ten frames of 5 ms lead to 60 ms and five of 10 ms to 110 ms,
// exactly 100 ms later, so reaching the interval is enough; it need not be exceeded. The ten
// changes add one publication between them.
TEST(StatusPublication, ABurstIsPublishedOnceAfterOneHundredMilliseconds) {
    StatusFixture f;
    Entity window = f.world().spawn(Position{});
    f.frame();
    EXPECT_EQ(f.publications, 1) << "the first frame publishes";
    for (int i = 1; i <= 10; ++i) {  // ten changes within 50 ms
        f.world().get_mut<Position>(window)->x = i;
        f.frame(5ms);
    }
    EXPECT_EQ(f.publications, 1);
    for (int i = 0; i < 5; ++i) f.frame(10ms);  // 100 ms after the publication
    EXPECT_EQ(f.publications, 2);
    for (int i = 0; i < 30; ++i) f.frame(10ms);
    EXPECT_EQ(f.publications, 2) << "nothing changed since";
}

TEST(StatusPublication, EachKindOfChangeCounts) {
    // Each entry makes one change and nothing else. Removing a component is in the list because it
    // leaves nothing behind that could be marked as changed, so it has to be noticed in another
    // way. The service state is written through resource_mut, not service(), or the write would go
    // unnoticed.
    const std::vector<std::pair<const char*, std::function<void(Housekeeping&, Entity)>>> changes = {
        {"position", [](Housekeeping& f, Entity w) { f.world().get_mut<Position>(w)->y = 3; }},
        {"bounds", [](Housekeeping& f, Entity w) { f.world().get_mut<Bounds>(w)->width = 3; }},
        {"focus added", [](Housekeeping& f, Entity w) { f.world().insert(w, FocusedMarker{}); }},
        {"unmanaged added", [](Housekeeping& f, Entity w) { f.world().insert(w, Unmanaged{}); }},
        {"window removed", [](Housekeeping& f, Entity w) { f.world().remove<Window>(w); }},
        {"display added", [](Housekeeping& f, Entity) { f.model.display(2, {{0, 0}, {10, 10}}); }},
        {"strip added", [](Housekeeping& f, Entity) { f.model.strip(std::nullopt, 1, 0, {}); }},
        {"service state", [](Housekeeping& f, Entity) { f.world().resource_mut<service::ServiceState>()->paused = false; }},
        {"notices", [](Housekeeping& f, Entity) { f.world().insert_resource(Notices{}); }},
    };
    for (const auto& [name, change] : changes) {
        // A new fixture for each entry, so that a change cannot be hidden by, or mistaken for, an
        // earlier one.
        StatusFixture f;
        Entity app = f.model.application(5);
        Entity window = f.model.window(app, 1, frame_of(0, 0, 10, 10)).first;
        f.frame();
        // Passes the 100 ms interval with nothing pending. The count stays at 1, and the change
        // that follows is due at once, in a frame only 10 ms later.
        f.frame(200ms);
        ASSERT_EQ(f.publications, 1) << name;
        change(f, window);
        f.frame(10ms);
        EXPECT_EQ(f.publications, 2) << name;
    }
}

// The first publication is at 10 ms, the position changes at 20 ms and the focus goes at 30 ms.
// Both belong to the publication at 110 ms. If the removal were left unread because a change was
// already pending, it would turn up after that publication and cause a third one; the last 200 ms
// show that it does not.
TEST(StatusPublication, RemovalsSeenWhileAlreadyChangedDoNotCountLater) {
    StatusFixture f;
    Entity window = f.world().spawn(Position{}, FocusedMarker{});
    f.frame();
    f.world().get_mut<Position>(window)->x = 1;
    f.frame(10ms);  // changed, but not due yet
    f.world().remove<FocusedMarker>(window);
    f.frame(10ms);  // consumed while already changed
    for (int i = 0; i < 10; ++i) f.frame(10ms);
    EXPECT_EQ(f.publications, 2);
    for (int i = 0; i < 20; ++i) f.frame(10ms);
    EXPECT_EQ(f.publications, 2);
}

TEST(StatusPublication, NotDueWhileTheClockReadsEarlier) {
    StatusFixture f;
    Entity window = f.world().spawn(Position{});
    f.frame();
    // Puts the last publication one second ahead of the clock. The 50 frames cover only 500 ms, so
    // the clock stays behind it throughout, and a negative elapsed time must not pass for a long
    // one.
    f.world().resource_mut<StatusChangeTracker>()->last_publication = f.clock->now() + 1s;
    f.world().get_mut<Position>(window)->x = 1;
    for (int i = 0; i < 50; ++i) f.frame(10ms);
    EXPECT_EQ(f.publications, 1);
}

// The once-a-second permission watch: a revoked permission is published with
// nothing else moving, and the question never holds up the main loop (the
// desktop may be slow to answer).
TEST(StatusPublication, ARevokedPermissionIsPublishedAndAskedOffTheMainLoop) {
    StatusFixture f;
    // Atomic because the question is asked on another thread while the test reads and changes
    // these values.
    std::atomic<bool> trusted = true;
    std::atomic<int> asked_on_main = 0;
    std::atomic<int> asked = 0;
    const std::thread::id main_thread = std::this_thread::get_id();
    f.app.insert_resource(AccessibilityTrust{[&] {
        ++asked;
        if (std::this_thread::get_id() == main_thread) ++asked_on_main;
        return trusted.load();
    }});
    f.frame();
    // Three seconds on the manual clock, enough for a once-a-second question to be started.
    for (int i = 0; i < 30; ++i) f.frame(100ms);
    // The answer comes from another thread and so takes real time, which the manual clock does not
    // cover. This waits up to about 30 s and stops as soon as the question has been asked.
    for (int i = 0; i < 30'000 && asked == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_GT(asked.load(), 0);
    // Taken before the permission is revoked, so that the checks below count only what the
    // revocation adds.
    const int published = f.publications;
    trusted = false;
    // Frames go on until the answer is in; the bound only guards against a hang.
    for (int i = 0; i < 30'000 && f.publications == published; ++i) {
        f.frame(100ms);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(f.publications, published + 1) << "the revoked permission is a change";
    EXPECT_EQ(asked_on_main.load(), 0);
    // Another three seconds of questions, each answered with the same refusal. Only a different
    // answer may count as a change.
    for (int i = 0; i < 30; ++i) f.frame(100ms);
    EXPECT_EQ(f.publications, published + 1) << "the same answer again is no change";
}

// ---- Original frames ---------------------------------------------------------------

struct FramesFixture : Housekeeping {
    // Two routes lead to a record: the observer acts as soon as a window is added, and the system
    // goes over the windows in each frame, for those that could not be recorded then. The system
    // also drops the record of a window that is gone.
    FramesFixture() {
        app.add_systems(ecs::Phase::PostUpdate, ecs::system("record_original_frames", record_original_frames));
        app.add_observer("record_frame_on_window_add", record_frame_on_window_add);
    }
    std::optional<layout::Rect> saved(Entity e) {
        auto found = service().saved_frames.find(e);
        if (found == service().saved_frames.end()) return std::nullopt;
        return found->second;
    }
};

TEST(OriginalFrames, TheCurrentFrameIsRecordedOnce) {
    FramesFixture f;
    Entity app = f.model.application(5);
    // No frame has run when the record is first checked, so it can only come from the observer.
    auto [window, facts] = f.model.window(app, 1, frame_of(10, 20, 300, 200));
    EXPECT_EQ(f.saved(window), frame_of(10, 20, 300, 200)) << "the observer records at once";
    // The window moves after it was recorded. Taking the new frame would lose the place it has to
    // go back to.
    facts->actual = frame_of(50, 50, 300, 200);
    f.frame();
    EXPECT_EQ(f.saved(window), frame_of(10, 20, 300, 200)) << "the first record stays";
    f.world().remove<Window>(window);
    f.frame();
    EXPECT_FALSE(f.saved(window));
}

TEST(OriginalFrames, ASpawnedWindowIsRecordedFromTheFrameItWasSpawnedWithWithoutAskingAgain) {
    FramesFixture f;
    Entity app = f.model.application(5);
    auto [window, facts] = f.model.window(app, 1, frame_of(10, 20, 300, 200));
    f.frame();
    EXPECT_EQ(f.saved(window), frame_of(10, 20, 300, 200));
    // The window is never asked for its frame: what it was spawned with is enough, both for the
    // observer and for the pass that follows.
    EXPECT_EQ(facts->frame_reads, 0);
}

TEST(OriginalFrames, AParkedFrameWinsOverTheCurrentOne) {
    FramesFixture f;
    // The records are in place before the windows are made, because the observer looks for them as
    // soon as a window is added. A record holds the window id, the process, then x, y, width and
    // height. Both the id and the process have to match: window 8 has a record, but for process
    // 999, so its current frame is taken instead.
    f.service().parked_frames[7] = formats::ParkedFrame{7, 100, 0, 25, 800, 600};
    f.service().parked_frames[8] = formats::ParkedFrame{8, 999, 0, 25, 800, 600};  // another process
    Entity app = f.model.application(5);
    Entity parked = f.model.window(app, 7, frame_of(3000, 25, 800, 600)).first;
    Entity other = f.model.window(app, 8, frame_of(40, 40, 100, 100)).first;
    f.frame();
    EXPECT_EQ(f.saved(parked), frame_of(0, 25, 800, 600));
    EXPECT_EQ(f.saved(other), frame_of(40, 40, 100, 100));
    EXPECT_FALSE(f.service().parked_frames.contains(7)) << "a parked record is used once";
    EXPECT_TRUE(f.service().parked_frames.contains(8)) << "a record of another process is kept";
}

TEST(OriginalFrames, AnUnknownFrameIsRecordedOnALaterPassNeverAsZeros) {
    FramesFixture f;
    Entity app = f.model.application(5);
    auto facts = std::make_shared<WindowFacts>();
    facts->id = 3;
    facts->actual.reset();  // the window does not answer yet
    // Spawned by hand rather than through the model, so that the window has zero Position and
    // Bounds and gives no answer from the start. Neither the zeros here nor an all-zero answer
    // later may be saved, or the window would be sent back to an empty frame.
    Entity window = f.world().spawn(Position{}, Bounds{}, Window{std::make_unique<testing::FakeWindow>(facts)},
                                    ecs::ChildOf{app});
    f.frame();
    EXPECT_FALSE(f.saved(window));
    facts->actual = layout::Rect{};  // it answers, but with nothing
    f.frame();
    EXPECT_FALSE(f.saved(window));
    facts->actual = frame_of(5, 30, 640, 480);
    f.frame();
    EXPECT_EQ(f.saved(window), frame_of(5, 30, 640, 480));
    // The count is taken after the successful record, so one further read in the next frame would
    // show up.
    const int reads = facts->frame_reads;
    f.frame();
    EXPECT_EQ(facts->frame_reads, reads) << "recorded windows are not read again";
}

// ---- Height floors and minimum sizes ---------------------------------------------------

struct SizesFixture : Housekeeping {
    Entity owner = model.application(5);
    SizesFixture() {
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::group(ecs::system("detect_height_floors", detect_height_floors),
                                   ecs::system("learn_minimum_sizes", learn_minimum_sizes)));
    }
    // A window in a strip; `actual` is what it really takes after a resize.
    std::pair<Entity, std::shared_ptr<WindowFacts>> window_in_strip(bool fixed_layout) {
        auto [window, facts] = model.window(owner, 9, frame_of(0, 0, 400, 300));
        Entity strip = model.strip(std::nullopt, 1, 0, {StripColumn::single(window)});
        // FixedProjection on the strip is what makes its windows count as being in a fixed layout,
        // where minimum sizes are learnt.
        if (fixed_layout) world().insert(strip, FixedProjection{});
        // Uses up the changes that come from creating the window and the strip, so that the next
        // ask() is the first new size the systems see.
        frame();
        return {window, facts};
    }
    // The layout asks for a size; the window ends at `actual`.
    void ask(Entity window, WindowFacts& facts, layout::Size wanted, layout::Size actual) {
        *world().get_mut<Bounds>(window) = Bounds{wanted.width, wanted.height};
        // Set before the frame runs, so that the systems find the requested Bounds and a window
        // that has kept another size.
        facts.actual = frame_of(0, 0, actual.width, actual.height);
        frame();
    }
};

// Asked for 250, a window of 251 is within the tolerance and one of 252 is not. The floor then
// goes into HeightFloor and Bounds, and into PreferredDimensions, whose last field turns from
// false to true.
TEST(HeightFloors, OnlyMoreThanOnePointTallerCounts) {
    for (const auto& [extra, floored] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}}) {
        SizesFixture f;
        auto [window, facts] = f.window_in_strip(false);
        f.world().insert(window, PreferredDimensions{400, 250, false});
        f.ask(window, *facts, {400, 250}, {400, 250 + extra});
        EXPECT_EQ(f.world().has<HeightFloor>(window), floored) << extra;
        if (!floored) continue;
        EXPECT_EQ(f.world().get<HeightFloor>(window)->height, 252);
        EXPECT_EQ(f.world().get<Bounds>(window)->height, 252);
        EXPECT_EQ(*f.world().get<PreferredDimensions>(window), (PreferredDimensions{400, 252, true}));
    }
}

// If the resize has already left a size in `size_read_back`, that size is used and the window is
// not asked: no reads. Otherwise one read is needed. The floor is 280 either way.
TEST(HeightFloors, ASizeTheResizeReadBackIsNotReadAgain) {
    for (const bool read_back : {false, true}) {
        SizesFixture f;
        auto [window, facts] = f.window_in_strip(false);
        if (read_back) facts->size_read_back = layout::Size{400, 280};
        // The setup may have read the frame already, so only the difference is compared.
        const int reads = facts->frame_reads;
        f.ask(window, *facts, {400, 250}, {400, 280});
        EXPECT_EQ(facts->frame_reads - reads, read_back ? 0 : 1) << read_back;
        ASSERT_TRUE(f.world().has<HeightFloor>(window)) << read_back;
        EXPECT_EQ(f.world().get<HeightFloor>(window)->height, 280);
    }
}

TEST(HeightFloors, WindowsOutsideStripsAndPausedEnginesAreLeftAlone) {
    SizesFixture outside;
    auto [loose, loose_facts] = outside.model.window(outside.owner, 4, frame_of(0, 0, 100, 100));
    outside.frame();
    // 50 points too tall, which would give a floor in a strip.
    outside.ask(loose, *loose_facts, {100, 50}, {100, 100});
    EXPECT_FALSE(outside.world().has<HeightFloor>(loose));

    SizesFixture paused;
    auto [window, facts] = paused.window_in_strip(false);
    paused.world().resource_mut<service::ServiceState>()->paused = true;
    // While paused, Bounds keeps the 250 that was asked for, although the window really is 300
    // high.
    paused.ask(window, *facts, {400, 250}, {400, 300});
    EXPECT_FALSE(paused.world().has<HeightFloor>(window));
    EXPECT_EQ(paused.world().get<Bounds>(window)->height, 250);
}

// One observation alone could be chance, so the first goes into PendingMinimum and only a second
// one that agrees becomes a MinimumSize. They need not be equal: 310 and then 312 agree, and 312
// is kept. The height is 0 because the window took the 300 it was asked for, so nothing is known
// about that side.
TEST(MinimumSizes, TwoAgreeingObservationsInAFixedLayout) {
    SizesFixture f;
    auto [window, facts] = f.window_in_strip(true);
    f.ask(window, *facts, {300, 300}, {310, 300});  // 10 wider than asked
    EXPECT_EQ(*f.world().get<PendingMinimum>(window), (PendingMinimum{310, 0}));
    EXPECT_FALSE(f.world().has<MinimumSize>(window));
    EXPECT_EQ(*f.world().get<Bounds>(window), (Bounds{310, 300})) << "the layout works with what the window keeps";
    f.ask(window, *facts, {300, 300}, {312, 300});
    EXPECT_EQ(*f.world().get<MinimumSize>(window), (MinimumSize{312, 0}));
    EXPECT_FALSE(f.world().has<PendingMinimum>(window));
}

TEST(MinimumSizes, WindowsInStacksAndTabsOfALaterStripAreFound) {
    SizesFixture f;
    auto [plain, plain_facts] = f.model.window(f.owner, 20, frame_of(0, 0, 300, 300));
    auto [stacked, stacked_facts] = f.model.window(f.owner, 21, frame_of(0, 0, 300, 300));
    auto [tabbed, tabbed_facts] = f.model.window(f.owner, 22, frame_of(0, 0, 300, 300));
    auto [other_tab, other_facts] = f.model.window(f.owner, 23, frame_of(0, 0, 300, 300));
    f.model.strip(std::nullopt, 1, 0, {StripColumn::single(plain)});
    // The second strip nests its windows: a stack whose second entry is a pair of tabs. Looking
    // only at the first strip, or only at single columns, would miss them.
    const Entity fixed = f.model.strip(
        std::nullopt, 2, 0,
        {StripColumn::stack({StackEntry::single(stacked), StackEntry::tabs({tabbed, other_tab})})});
    f.world().insert(fixed, FixedProjection{});
    f.frame();
    // Two rounds, because a minimum needs two observations. Bounds is set back to 300 in each,
    // since the first round leaves it at the 320 the window kept and the second would then find no
    // difference.
    for (int observation = 0; observation < 2; ++observation) {
        for (auto& [window, facts] : {std::pair{plain, plain_facts}, std::pair{stacked, stacked_facts},
                                      std::pair{tabbed, tabbed_facts}}) {
            *f.world().get_mut<Bounds>(window) = Bounds{300, 300};
            facts->actual = frame_of(0, 0, 320, 300);
        }
        f.frame();
    }
    EXPECT_EQ(*f.world().get<MinimumSize>(stacked), (MinimumSize{320, 0}));
    EXPECT_EQ(*f.world().get<MinimumSize>(tabbed), (MinimumSize{320, 0}));
    EXPECT_FALSE(f.world().has<MinimumSize>(plain)) << "outside the fixed layout nothing is learnt";
    EXPECT_FALSE(f.world().has<MinimumSize>(other_tab)) << "its size did not change";
}

TEST(MinimumSizes, AnObservationThatIsNotRepeatedIsDropped) {
    SizesFixture f;
    auto [window, facts] = f.window_in_strip(true);
    f.ask(window, *facts, {300, 300}, {310, 300});
    ASSERT_TRUE(f.world().has<PendingMinimum>(window));
    // This time the window takes the 300 it is asked for, which contradicts the pending 310. If
    // that stayed, a much later chance reading could confirm it.
    f.ask(window, *facts, {300, 300}, {300, 300});
    EXPECT_FALSE(f.world().has<PendingMinimum>(window));
    EXPECT_FALSE(f.world().has<MinimumSize>(window));
}

TEST(MinimumSizes, OutsideAFixedLayoutNothingIsLearntButAMinimumCanBeGivenUp) {
    SizesFixture f;
    auto [window, facts] = f.window_in_strip(false);
    f.ask(window, *facts, {300, 300}, {310, 300});
    EXPECT_FALSE(f.world().has<PendingMinimum>(window));
    EXPECT_EQ(*f.world().get<Bounds>(window), (Bounds{300, 300}));

    // Given directly, because this strip is not a fixed layout and would never learn them. The
    // window then accepts 391, so a minimum of 400 is plainly wrong and both components go.
    f.world().insert(window, MinimumSize{400, 0}, PendingMinimum{400, 0});
    f.ask(window, *facts, {391, 300}, {391, 300});
    EXPECT_FALSE(f.world().has<MinimumSize>(window)) << "9 points below the minimum";
    EXPECT_FALSE(f.world().has<PendingMinimum>(window));
}

// ---- Layout conditions while paused ---------------------------------------------------

TEST(ServiceLayoutConditions, PausedEnginesLayOutNothing) {
    Housekeeping f;
    // Each counter goes up when its condition lets the system run, so it counts the frames in
    // which that layout would be done.
    int vertical = 0, fixed = 0;
    f.app.add_systems(ecs::Phase::PostUpdate,
                      ecs::system("vertical", [&] { ++vertical; }).run_if(schedule::vertical_layout_needed()),
                      ecs::system("fixed", [&] { ++fixed; }).run_if(schedule::fixed_layout_needed()));
    Entity strip = f.model.strip(std::nullopt, 1, 0, {});
    f.frame();
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(fixed, 1);
    f.frame();
    EXPECT_EQ(vertical, 1) << "nothing changed";
    EXPECT_EQ(fixed, 1);
    f.world().resource_mut<service::ServiceState>()->paused = true;
    // A change to the strip that would call for a layout if the engine were not paused, so the
    // unchanged counters show that the pause wins.
    f.world().get_mut<LayoutStrip>(strip)->virtual_index = 1;
    f.frame();
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(fixed, 1);
    f.world().resource_mut<service::ServiceState>()->paused = false;
    f.frame();
    EXPECT_EQ(vertical, 2) << "resuming changes the service state";
    EXPECT_EQ(fixed, 2);
}

TEST(ServiceLayoutConditions, LosingFocusWakesTheFixedLayout) {
    Housekeeping f;
    int fixed = 0;
    f.app.add_systems(ecs::Phase::PostUpdate,
                      ecs::system("fixed", [&] { ++fixed; }).run_if(schedule::fixed_layout_needed()));
    Entity window = f.world().spawn(FocusedMarker{});
    f.frame();
    // The second frame has nothing new, so a count still at 1 shows that the condition has gone
    // quiet before the focus is taken away.
    f.frame();
    ASSERT_EQ(fixed, 1);
    // After the removal no entity has the marker, so the condition cannot find this by looking for
    // changed components; it has to take removals into account.
    f.world().remove<FocusedMarker>(window);
    f.frame();
    EXPECT_EQ(fixed, 2);
}

}  // namespace
}  // namespace korvix_engine::service
