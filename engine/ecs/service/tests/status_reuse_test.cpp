// A publication builds the status document again only when something it reads
// changed; otherwise it hands out the stored one. After every kind of change,
// what is published must equal a fresh build, or a reply would show a stale
// model.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/ecs/model/platform_resources.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/ecs/service/request_processing.h"
#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/status_publication.h"
#include "engine/ecs/service/tests/service_model.h"
#include "engine/platform/event_channel.h"
#include "base/testing/patience.h"

namespace korvix_engine::service {
namespace {

using korvix_engine::testing::frame_of;
using korvix_engine::testing::ServiceModel;

struct PublishingModel : ServiceModel {
    // Both members are atomic because the permission callback can run on a worker of the task pool
    // while the test reads or sets them.
    std::atomic<bool> trusted = true;
    std::atomic<int> trust_reads = 0;

    PublishingModel() {
        // The callback captures this, so the world must not use it after the model is gone.
        // Counting here, in the callback itself, catches a question from whatever thread asks it.
        world.insert_resource(model::AccessibilityTrust{[this] {
            ++trust_reads;
            return trusted.load();
        }});
        world.insert_resource(model::StatusChangeTracker{});
        // Moves past the tick of the set-up writes. A write at the same tick as a build counts as
        // a change, so without this step the publication after the first would be built again for
        // no real reason.
        next_frame();
    }
    // What a system run between publications looks like to the change ticks.
    void next_frame() {
        world.begin_run();
        world.end_run();
    }
    // Goes through resource_mut so that the write is marked as a change of the resource.
    ServiceState& tracked_state() { return *world.resource_mut<ServiceState>(); }
};

// Every kind of change a status document shows, made between two frames.
struct StatusChange {
    const char* change;
    std::function<void(PublishingModel&)> make;
    // False for a change the document does not show: the revision must then stay where it is.
    bool document_changes = true;
};

const std::vector<StatusChange>& status_changes() {
    // The changes take different ways in. Some write components or resources of the world, others
    // alter what the fake desktop answers, such as a window's facts, the shown Space or the
    // permission, and leave no tick behind. Both kinds must be noticed. The lambdas capture
    // nothing, so the table can be shared by tests that each make their own model.
    static const std::vector<StatusChange> changes = {
        {"a window moved", [](PublishingModel& m) { m.facts[m.a]->frame = frame_of(10, 24, 400, 976); }},
        {"a window resized", [](PublishingModel& m) { m.facts[m.d]->frame = frame_of(800, 24, 420, 976); }},
        {"a window retitled", [](PublishingModel& m) { m.facts[m.a]->title = "Elsewhere"; }, false},
        {"a window closed", [](PublishingModel& m) { m.world.despawn(m.f); }},
        {"a window opened", [](PublishingModel& m) { m.add_window(17, frame_of(300, 300, 200, 200)); }},
        {"the focus moved",
         [](PublishingModel& m) {
             // The marker is taken from A before D gets it, so that no more than one of the two is
             // focused when the document is built.
             m.world.remove<model::FocusedMarker>(m.a);
             m.world.insert(m.d, model::FocusedMarker{});
         }},
        {"a window floated", [](PublishingModel& m) { m.world.insert(m.d, model::Unmanaged{model::Unmanaged::Floating}); }},
        {"a stack shown as tabs",
         [](PublishingModel& m) { (void)m.world.get_mut<model::LayoutStrip>(m.strip)->toggle_tabbed_stack(m.b); }},
        {"a display added", [](PublishingModel& m) { m.display(2, frame_of(1600, 0, 1600, 1000)); }},
        {"the display shows another Space", [](PublishingModel& m) { m.window_manager->shown_spaces[1] = 2; }},
        {"the Dock appeared",
         [](PublishingModel& m) {
             m.world.insert_resource(model::DockPosition{model::DockPosition::Edge::Bottom, 70});
         }},
        {"the options' padding changed",
         [](PublishingModel& m) {
             config::InnerConfig inner;
             inner.padding = config::PaddingOptions{.top = 10, .bottom = 10, .left = 10, .right = 10};
             // The new options go in through a plain read of the resource, not resource_mut, so
             // the resource's own change mark is not what tells of them.
             m.world.resource<config::Config>()->replace(std::move(inner));
         }},
        {"the configuration changed", [](PublishingModel& m) { m.tracked_state().configuration.gap = 31; }},
        {"paused", [](PublishingModel& m) { m.tracked_state().paused = true; }},
        {"a profile stored",
         [](PublishingModel& m) {
             // A copy of an existing profile under another id, which needs the base model's list
             // not to be empty.
             formats::StoredProfile profile = m.state().stored_profiles.front();
             profile.id = "mine";
             m.tracked_state().stored_profiles.push_back(std::move(profile));
         }},
        {"the permission revoked", [](PublishingModel& m) { m.trusted = false; }},
        {"a notice left", [](PublishingModel& m) { m.world.resource_mut<model::Notices>()->leave("column-full"); }},
    };
    return changes;
}

TEST(StatusReuse, AfterEachChangeThePublishedDocumentEqualsAFreshBuild) {
    for (const StatusChange& c : status_changes()) {
        SCOPED_TRACE(c.change);
        PublishingModel m;
        const auto first = publish_status(m.world);
        m.next_frame();
        // Compares the handles and not the contents: an equal document from a second build would
        // be another publication and would fail.
        ASSERT_EQ(publish_status(m.world), first) << "nothing changed: the stored publication, not a new build";

        // A frame before and one after put the change at a tick of its own, apart from both
        // publications. The case where they share a tick has its own test further down.
        m.next_frame();
        c.make(m);
        m.next_frame();
        const auto after = publish_status(m.world);
        // The expected document is built straight from the world and bypasses the stored one, so a
        // stale answer cannot agree with itself.
        EXPECT_EQ(after->document(), build_status_document(m.world));
        if (c.document_changes) {
            EXPECT_EQ(after->revision(), first->revision() + 1);
        } else {
            EXPECT_EQ(after->revision(), first->revision());
        }
        m.next_frame();
        EXPECT_EQ(publish_status(m.world), after) << "settled again";
    }
}

// Windows that report their frame changes are not compared frame by frame:
// their count tells whether any frame changed. Whatever way a frame changes
// must show; a write or read that leaves every frame as it was reuses the
// stored publication itself.
struct ReportingModel : PublishingModel {
    // Sets the flag for the windows the base model has made so far. One opened later has to be
    // given it separately.
    ReportingModel() {
        for (auto& [entity, window_facts] : facts) window_facts->reports_frame_changes = true;
    }
    // Reads the component without marking it as changed, so a move made through the result can be
    // noticed only by the window's own report. The name hides the inherited window functions
    // inside this struct; add_window can still be called.
    manager::WindowApi& window(model::Entity entity) { return *world.get<model::Window>(entity)->window; }
};

TEST(StatusReuse, AFrameChangeAWindowReportsIsNeverMissed) {
    struct Case {
        const char* change;
        std::function<void(ReportingModel&)> make;
        bool document_changes;
    };
    const Case cases[] = {
        {"moved", [](ReportingModel& m) { m.window(m.a).reposition(10, 24); }, true},
        {"resized", [](ReportingModel& m) { m.window(m.d).resize(420, 976); }, true},
        {"placed", [](ReportingModel& m) { m.window(m.f).place(frame_of(120, 100, 300, 300)); }, true},
        {"read at another place",
         [](ReportingModel& m) {
             // The window's actual place on the desktop changes first, and nothing in the model
             // knows of it. The frame changes only when update_frame reads it.
             m.facts[m.e]->actual = frame_of(1700, 24, 400, 976);
             ASSERT_TRUE(m.window(m.e).update_frame().ok());
         },
         true},
        {"moved away and back",
         [](ReportingModel& m) {
             // Two real moves that end where they began, at x 400. The document is the same as
             // before, so the revision must not move even if the reports led to another build.
             m.window(m.b).reposition(420, 24);
             m.window(m.b).reposition(400, 24);
         },
         false},
        {"read where it is", [](ReportingModel& m) { ASSERT_TRUE(m.window(m.c).update_frame().ok()); }, false},
        {"moved where it is", [](ReportingModel& m) { m.window(m.a).reposition(0, 24); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ReportingModel m;
        const auto first = publish_status(m.world);
        m.next_frame();
        c.make(m);
        m.next_frame();
        const auto after = publish_status(m.world);
        EXPECT_EQ(after->document(), build_status_document(m.world));
        // Only the revision is compared with the first publication here, because a window moved
        // away and back may be built anew. The next test asks for the very same publication.
        EXPECT_EQ(after->revision(), first->revision() + (c.document_changes ? 1 : 0));
        m.next_frame();
        EXPECT_EQ(publish_status(m.world), after) << "settled again";
    }
}

TEST(StatusReuse, AnUntouchedReportingModelHandsOutTheStoredPublication) {
    ReportingModel m;
    const auto first = publish_status(m.world);
    m.next_frame();
    // A read that finds the window where it was and, below, a move to the place it already has.
    // Neither may count as a frame change, or each such call would cost a build.
    ASSERT_TRUE(m.window(m.c).update_frame().ok());
    m.window(m.a).reposition(0, 24);
    m.next_frame();
    EXPECT_EQ(publish_status(m.world), first);
}

TEST(StatusReuse, AWindowOpenedAfterABuildReportsItsMovesFromTheNextBuildOn) {
    ReportingModel m;
    (void)publish_status(m.world);
    const model::Entity opened = m.add_window(17, frame_of(300, 300, 200, 200));
    // The flag is set before the next publication, whose build is the first to include this
    // window. From then on the window's own report has to reveal the move from x 300 to 320.
    m.facts[opened]->reports_frame_changes = true;
    m.next_frame();
    const auto with_it = publish_status(m.world);
    m.next_frame();
    m.window(opened).reposition(320, 300);
    m.next_frame();
    const auto moved = publish_status(m.world);
    EXPECT_EQ(moved->revision(), with_it->revision() + 1);
    EXPECT_EQ(moved->document(), build_status_document(m.world));
}

TEST(StatusReuse, AChangeMadeInTheSameRunAsTheBuildIsNotMissed) {
    // Set-up code and tests write without a tick of their own: a write at the
    // build's own tick still counts.
    PublishingModel m;
    const auto first = publish_status(m.world);
    // No frame passes between the two publications, so this write has the same tick as the first
    // build. A test for \"newer than the build\" alone would miss it.
    m.tracked_state().paused = true;
    const auto after = publish_status(m.world);
    EXPECT_EQ(after->revision(), first->revision() + 1);
    EXPECT_EQ(after->document(), build_status_document(m.world));
}

TEST(StatusReuse, APublicationAsksTheDesktopEachQuestionOnce) {
    PublishingModel m;
    m.display(2, frame_of(1600, 0, 1600, 1000));
    m.window_manager->shown_spaces[2] = 7;
    // The set-up is done and its frame is over; the counters are then cleared so that only the
    // questions of the publications below are counted.
    m.next_frame();
    m.trust_reads = 0;
    m.window_manager->space_reads = 0;
    const auto built = publish_status(m.world);
    EXPECT_EQ(m.trust_reads.load(), 1) << "the build uses the reading that decided it";
    EXPECT_EQ(m.window_manager->space_reads.load(), 2) << "one per display";
    m.next_frame();
    // This model has no frame clock, so no answer is kept from one publication to the next. The
    // second asks the permission once and both displays again, which brings the totals to 2 and 4,
    // and still returns the stored publication.
    EXPECT_EQ(publish_status(m.world), built);
    EXPECT_EQ(m.trust_reads.load(), 2) << "asked anew even when the stored document stands";
    EXPECT_EQ(m.window_manager->space_reads.load(), 4);
}

// A frame that takes status requests asks the desktop on the task pool while it
// runs, once for all of them, and its replies carry what it answered.
TEST(StatusReuse, RequestsOfAFrameGetTheDesktopAskedAheadOnce) {
    PublishingModel m;
    m.world.init_resource<ecs::TaskPool>();
    auto [requests, receiver] = make_request_channel();
    m.tracked_state().requests = std::move(receiver);
    std::vector<ReplyReceiver> replies;
    for (const char* id : {"one", "two"}) {
        auto [reply, replied] = make_reply_channel();
        // try_send gives something that tests false when the request was queued, hence
        // ASSERT_FALSE. The reply's sending end goes with the request; the receiving end stays
        // with the test.
        ASSERT_FALSE(requests.try_send(QueuedRequest{formats::Request{.id = id, .action = "status"}, std::move(reply)}));
        replies.push_back(std::move(replied));
    }
    // Revoked before the frame starts, so a reply that shows the permission as false can only come
    // from a reading made after this point.
    m.trusted = false;
    m.trust_reads = 0;
    m.window_manager->space_reads = 0;
    // Takes both requests from the channel and starts the questions, but does not answer yet. The
    // counts below are therefore those of the pool alone: one for the permission and one for the
    // single display, whatever the number of requests.
    ProcessRequests process;
    process(m.world);
    // Only a guard against hanging: nothing but the pool asks before the replies.
    korvix::testing::wait_until([&] { return m.trust_reads != 0 && m.window_manager->space_reads != 0; });
    EXPECT_EQ(m.trust_reads.load(), 1);
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);

    answer_pending_requests(m.world);
    EXPECT_EQ(m.trust_reads.load(), 1) << "the replies collect the answers instead of asking again";
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);
    for (ReplyReceiver& replied : replies) {
        // Does not wait: the replies must already be there once answer_pending_requests has
        // returned.
        auto reply = replied.try_receive().value;
        ASSERT_TRUE(reply && reply->status);
        EXPECT_EQ(*reply->status->document().find("permissionGranted"), korvix::json::Value(false));
    }
}

// With a frame clock the desktop's answers are kept: the Spaces until an event
// can have changed them, the permission (which has no event) for a bounded time.
struct ClockedModel : PublishingModel {
    // The clock moves only when a test advances it, so the age of a kept answer is exact and does
    // not depend on how fast the test runs.
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>(std::chrono::seconds(5));
    // The clock goes in before the first publication, so that its answers are kept with a time.
    // The counters are cleared afterwards and start from a model that already has a reading.
    ClockedModel() {
        world.insert_resource(ecs::Time(clock));
        (void)publish_status(world);
        trust_reads = 0;
        window_manager->space_reads = 0;
    }
    // One frame later: time passes, the message queues move on and the ticks advance. An event
    // written before this call is one step closer to leaving its queue.
    void later(std::chrono::milliseconds step) {
        clock->advance(step);
        world.update_message_queues();
        next_frame();
    }
    // Publishes in order to look, so the call itself may ask the desktop, take in a finished
    // answer or start a new question.
    bool granted_shown() {
        return *publish_status(world)->document().find("permissionGranted") == korvix::json::Value(true);
    }
};

TEST(DesktopReadingReuse, TheSpacesAreAskedAgainOnlyAfterAnEventThatCanChangeThem) {
    using namespace platform::events;
    struct Case {
        const char* what;
        std::optional<platform::Event> event;
        int space_reads;
    };
    // The number is the count of questions expected from one publication. With a single display, a
    // fresh reading asks for one Space.
    const Case cases[] = {
        {"nothing", std::nullopt, 0},
        {"a window moved", WindowMoved{11}, 0},
        {"a swipe", Swipe{0.3, 3}, 0},
        {"the Space changed", SpaceChanged{}, 1},
        {"a Space was made", SpaceCreated{9}, 1},
        {"a Space went", SpaceDestroyed{9}, 1},
        {"a display came", DisplayAdded{2}, 1},
        {"a display moved", DisplayMoved{1}, 1},
        {"the displays changed", DisplayChanged{}, 1},
        {"the system woke", SystemWoke{"woke"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockedModel m;
        // 20 ms is far too short for the kept permission to age out, so a new question can only
        // come from the event. The event is written after the step and is therefore still in its
        // queue when the publication looks.
        m.later(std::chrono::milliseconds(20));
        if (c.event) m.world.write_message(*c.event);
        (void)publish_status(m.world);
        EXPECT_EQ(m.window_manager->space_reads.load(), c.space_reads);
        EXPECT_EQ(m.trust_reads.load(), c.space_reads) << "a fresh reading asks both; else none is asked";
    }
}

TEST(DesktopReadingReuse, AnEventThatWentByUnseenCountsAsAChange) {
    ClockedModel m;
    m.world.write_message(platform::Event(platform::events::SpaceChanged{}));
    m.later(std::chrono::milliseconds(10));
    // Two steps move the queues on twice, which is enough to drop the message. The publication
    // cannot see what it was, and has to treat the gap as if the Spaces had changed.
    m.later(std::chrono::milliseconds(10));  // the event has left the queue unlooked-at
    (void)publish_status(m.world);
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);
}

TEST(DesktopReadingReuse, AnotherSpaceShownIsPublishedAfterItsEvent) {
    ClockedModel m;
    const auto before = publish_status(m.world);
    // The fake desktop changes silently; the kept answer would go on telling the old Space. It is
    // the event written below that makes the publication ask again.
    m.window_manager->shown_spaces[1] = 2;
    m.later(std::chrono::milliseconds(10));
    m.world.write_message(platform::Event(platform::events::SpaceChanged{}));
    const auto after = publish_status(m.world);
    EXPECT_EQ(after->revision(), before->revision() + 1);
    EXPECT_EQ(after->document(), build_status_document(m.world));
}

TEST(DesktopReadingReuse, ARevokedPermissionShowsWithinItsBound) {
    ClockedModel m;
    m.trusted = false;
    m.later(std::chrono::milliseconds(200));
    EXPECT_TRUE(m.granted_shown()) << "younger than the bound: the kept answer";
    // Together with the 200 ms above this makes the bound plus 1 ms, just past the age at which
    // the kept answer may still be used.
    m.later(kPermissionReadingBound - std::chrono::milliseconds(199));
    EXPECT_FALSE(m.granted_shown());
    // One question for the two publications: the first used the kept answer, the second had to
    // ask.
    EXPECT_EQ(m.trust_reads.load(), 1);
}

TEST(DesktopReadingReuse, ThePermissionSeenByTheWatchIsWhatThePublicationShows) {
    ClockedModel m;
    m.trusted = false;
    m.later(std::chrono::milliseconds(10));
    // Puts a reading in the cache with the present time, as if the permission had just been asked
    // elsewhere. The publication takes it over, so the revoked state shows without a question of
    // its own.
    note_permission_reading(*m.world.resource_mut<DesktopReadingCache>(), false, m.clock->now());
    EXPECT_FALSE(m.granted_shown());
    EXPECT_EQ(m.trust_reads.load(), 0);
}

TEST(DesktopReadingReuse, AnOldPermissionIsAskedAgainOnThePoolWhileRepliesUseTheKeptOne) {
    ClockedModel m;
    m.world.init_resource<ecs::TaskPool>();
    m.trusted = false;
    // Old enough to be asked again but still usable. With a pool in the world the question goes
    // there, and this publication answers with the kept value at once.
    m.later(kPermissionRefreshAge + std::chrono::milliseconds(1));
    EXPECT_TRUE(m.granted_shown()) << "not waited for";
    // Only a guard against hanging: the pool asks on its own.
    korvix::testing::wait_until([&] { return m.trust_reads != 0; });
    ASSERT_EQ(m.trust_reads.load(), 1);
    m.later(std::chrono::milliseconds(1));
    EXPECT_FALSE(m.granted_shown()) << "the pool's answer, taken in";
    EXPECT_EQ(m.trust_reads.load(), 1);
    // Refreshing the permission leaves the Spaces alone: they have had no event, so their kept
    // answer stands.
    EXPECT_EQ(m.window_manager->space_reads.load(), 0);
}

// The main loop vouches at the end of a turn for the publication the next turn
// would answer "status" with, so that connections answer without a turn; the
// word must never hand out anything else.
struct VouchingModel : ReportingModel {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>(std::chrono::seconds(5));
    // The sender is also the way to the waker, which counts what is sent and is told when the
    // loop's wait ends and when the channel has been drained.
    std::pair<platform::EventSender, platform::EventReceiver> channel = platform::event_channel();

    // A turn vouches only for a publication that is already stored, so one is made here. Clock and
    // waker are in the world before it.
    VouchingModel() {
        world.insert_resource(ecs::Time(clock));
        world.insert_resource(MainLoopWaker{channel.first.waker()});
        (void)publish_status(world);
    }
    platform::EventLoopWaker& waker() { return *channel.first.waker(); }
    // Once the pool has counted every task it was given as ended.
    void pool_settled() {
        // Needs a task pool in the world. It compares the pool's counters of tasks given and
        // ended, and gives up after 10,000 rounds of at least 1 ms so that a lost task cannot hang
        // the test.
        const auto activity = world.resource<ecs::TaskPool>()->activity();
        // Only a guard against hanging: a worker counts its task once it returns.
        for (int i = 0; i < 10'000 && activity->ended.load() < activity->given.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    StatusMonitor& monitor() { return *world.resource<ServiceState>()->monitor; }
    // A turn: the wait ends, the channel is drained (dry, unless `dry` is
    // false), the systems run, and the last of them vouches or not.
    void turn(bool dry = true) {
        // Ends the word given by the turn before. Until finish_turn has run, the loop counts as
        // being inside a turn.
        waker().note_wait_ended();
        finish_turn(dry);
    }
    // The rest of a turn whose wait has ended.
    void finish_turn(bool dry = true) {
        clock->advance(std::chrono::milliseconds(1));
        world.update_message_queues();
        // Notes that everything sent so far has been taken out. A later send raises the count past
        // this mark, which is how the word can be broken from outside the loop.
        if (dry) waker().note_drained(waker().sent());
        next_frame();
        // Comes last on purpose: the word covers the state the turn leaves behind, so nothing of
        // the turn may change it afterwards.
        vouch_for_status(world);
    }
};

TEST(StatusVouch, WhatIsVouchedForAfterAChangeIsWhatTheNextTurnAnswers) {
    for (const StatusChange& c : status_changes()) {
        SCOPED_TRACE(c.change);
        VouchingModel m;
        m.turn();
        const auto first = m.monitor().latest();
        ASSERT_EQ(m.monitor().standing(), first) << "a quiet turn vouches for the stored publication";

        c.make(m);
        // A window that cannot report its frames would keep any turn from vouching, and the case
        // that opens one would then fail at the end for that reason alone.
        for (auto& [entity, window_facts] : m.facts) window_facts->reports_frame_changes = true;  // an opened one too
        m.turn();
        // Read before publish_status is called, because storing another publication ends the word
        // that is being checked.
        const auto standing = m.monitor().standing();
        const auto answered = publish_status(m.world);
        // Giving no word is allowed, since a request then just has to wait for the loop. Only a
        // wrong word is an error.
        if (standing) {
            EXPECT_EQ(standing, answered);
        }
        // Not every change gets here. A revoked permission, for instance, stays hidden behind the
        // kept answer, as the clock moves only 1 ms a turn, so the answer is still the first
        // publication.
        if (answered != first) {
            EXPECT_FALSE(standing) << "a changed document is never vouched for unbuilt";
        }
        m.turn();
        EXPECT_EQ(m.monitor().standing(), answered) << "vouched again once published";
    }
}

TEST(StatusVouch, TheWordEndsWithAnythingThatCouldChangeTheNextTurn) {
    struct Case {
        const char* what;
        std::function<void(VouchingModel&)> happen;
    };
    // Each case does one thing with no turn after it. The word has to fall by itself, at the
    // moment somebody asks for it, since no system runs that could withdraw it.
    const Case cases[] = {
        {"an event sent", [](VouchingModel& m) { (void)m.channel.first.send(platform::events::WindowMoved{11}); }},
        {"an echo sent quietly",
         [](VouchingModel& m) { (void)m.channel.first.send_quietly(platform::events::WindowMoved{11}); }},
        {"the main loop's wait ended", [](VouchingModel& m) { m.waker().note_wait_ended(); }},
        {"a task given to the pool", [](VouchingModel& m) { (void)m.world.resource<ecs::TaskPool>()->spawn([] {}); }},
        {"a window's frame changed", [](VouchingModel& m) { m.window(m.d).reposition(820, 24); }},
        {"another publication stored",
         [](VouchingModel& m) { (void)m.monitor().publish(korvix::json::Object::from_members({{"paused", true}})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VouchingModel m;
        m.world.init_resource<ecs::TaskPool>();
        m.turn();
        // An idle pool does not stand in the way of the word. Without this check a model that
        // never vouched would pass the cases below.
        ASSERT_TRUE(m.monitor().standing());
        c.happen(m);
        EXPECT_FALSE(m.monitor().standing());
    }
}

// A status request that finds the word broken waits for the end of a turn only
// when a turn has begun since the word was given: nothing else promises one soon.
TEST(StatusVouch, ARequestWaitsForTheEndOfATurnOnlyWhenOneHasBegun) {
    // So far off that a request which waits wrongly would hang the test and could not slip through
    // by running out of time.
    const auto far = std::chrono::steady_clock::now() + std::chrono::hours(1);
    struct Case {
        const char* what;
        std::function<void(VouchingModel&)> happen;
    };
    // The end of the wait is missing from this list because it is what begins a turn; it has its
    // own block below.
    const Case not_waited_for[] = {
        {"an event sent", [](VouchingModel& m) { (void)m.channel.first.send(platform::events::WindowMoved{11}); }},
        {"a task given to the pool", [](VouchingModel& m) { (void)m.world.resource<ecs::TaskPool>()->spawn([] {}); }},
        {"a window's frame changed", [](VouchingModel& m) { m.window(m.d).reposition(820, 24); }},
    };
    for (const Case& c : not_waited_for) {
        SCOPED_TRACE(c.what);
        VouchingModel m;
        m.world.init_resource<ecs::TaskPool>();
        m.turn();
        c.happen(m);
        EXPECT_FALSE(m.monitor().standing_after_turn(far)) << "no turn has begun: none is waited for";
    }
    {
        SCOPED_TRACE("a turn began");
        VouchingModel m;
        m.turn();
        // Begins a turn and leaves it open: the old word is gone and a new one can be expected
        // when the turn ends.
        m.waker().note_wait_ended();
        ASSERT_FALSE(m.monitor().standing());
        // Needs a thread of its own, because the call blocks until this thread finishes the turn.
        auto asked = std::async(std::launch::async, [&] { return m.monitor().standing_after_turn(far); });
        EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout)
            << "answered before the turn ended";
        // Only the rest of the turn, without another end of the wait, so that the turn the request
        // waits for is the one that ends here.
        m.finish_turn();
        EXPECT_EQ(asked.get(), publish_status(m.world)) << "what the turn vouched for at its end";
    }
}

TEST(StatusVouch, NoTurnVouchesWhileSomethingIsOnItsWayIn) {
    {
        SCOPED_TRACE("the channel did not run dry");
        VouchingModel m;
        // The turn runs as usual but never notes the channel as drained, so an event might still
        // be waiting in it.
        m.turn(false);
        EXPECT_FALSE(m.monitor().standing());
    }
    {
        SCOPED_TRACE("a task still runs");
        VouchingModel m;
        m.world.init_resource<ecs::TaskPool>();
        std::atomic<bool> release = false;
        // Keeps a worker busy until the flag is set. The checks before the release are not fatal
        // ones: leaving the block early would destroy the flag while the worker still reads it.
        auto task = m.world.resource<ecs::TaskPool>()->spawn([&] {
            while (!release) std::this_thread::yield();
        });
        m.turn();
        EXPECT_FALSE(m.monitor().standing());
        release = true;
        task.wait();
        // wait() can return before the worker has counted the task as ended, and a turn in that
        // gap would still see it as running.
        m.pool_settled();
        m.turn();
        EXPECT_TRUE(m.monitor().standing()) << "ended before the turn";
    }
    {
        SCOPED_TRACE("the permission is being asked again");
        VouchingModel m;
        m.world.init_resource<ecs::TaskPool>();
        // Exactly the refresh age is enough for the permission to be asked again on the pool,
        // while the kept answer remains usable.
        m.clock->advance(kPermissionRefreshAge);
        read_desktop_ahead(m.world);
        ASSERT_TRUE(m.world.resource<DesktopReadingCache>()->trust_refresh);
        m.world.resource_mut<DesktopReadingCache>()->trust_refresh->wait();
        // With the pool idle again, a running task can no longer be what keeps the turn from
        // vouching. What remains is the finished answer that no publication has taken in.
        m.pool_settled();
        m.turn();
        EXPECT_FALSE(m.monitor().standing()) << "its answer is taken in by the next publication";
    }
    {
        SCOPED_TRACE("the kept permission is too old for a turn to use");
        VouchingModel m;
        // The turn adds another millisecond, so the kept permission is past its bound and the next
        // turn would have to ask before it could answer.
        m.clock->advance(kPermissionReadingBound);
        m.turn();
        EXPECT_FALSE(m.monitor().standing());
    }
    {
        SCOPED_TRACE("a window cannot report its frame changes");
        VouchingModel m;
        const model::Entity silent = m.add_window(17, frame_of(300, 300, 200, 200));
        m.facts[silent]->reports_frame_changes = false;
        m.turn();
        (void)publish_status(m.world);
        // The publication in between has already taken in the new window, so this second turn has
        // nothing left to build. It still may not vouch, because a move of the silent window would
        // break the word without anyone noticing.
        m.turn();
        EXPECT_FALSE(m.monitor().standing());
    }
}

}  // namespace
}  // namespace korvix_engine::service
