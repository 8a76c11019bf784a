// A publication builds the status document again only when something it reads
// changed; otherwise it hands out the stored one. After every kind of change,
// what is published must equal a fresh build, or a reply would show a stale
// model.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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

namespace korvix_engine::service {
namespace {

using korvix_engine::testing::frame_of;
using korvix_engine::testing::ServiceModel;

struct PublishingModel : ServiceModel {
    std::atomic<bool> trusted = true;
    std::atomic<int> trust_reads = 0;

    PublishingModel() {
        world.insert_resource(model::AccessibilityTrust{[this] {
            ++trust_reads;
            return trusted.load();
        }});
        world.insert_resource(model::StatusChangeTracker{});
        next_frame();
    }
    // What a system run between publications looks like to the change ticks.
    void next_frame() {
        world.begin_run();
        world.end_run();
    }
    ServiceState& tracked_state() { return *world.resource_mut<ServiceState>(); }
};

TEST(StatusReuse, AfterEachChangeThePublishedDocumentEqualsAFreshBuild) {
    struct Case {
        const char* change;
        std::function<void(PublishingModel&)> make;
        bool document_changes = true;
    };
    const Case cases[] = {
        {"a window moved", [](PublishingModel& m) { m.facts[m.a]->frame = frame_of(10, 24, 400, 976); }},
        {"a window resized", [](PublishingModel& m) { m.facts[m.d]->frame = frame_of(800, 24, 420, 976); }},
        {"a window retitled", [](PublishingModel& m) { m.facts[m.a]->title = "Elsewhere"; }, false},
        {"a window closed", [](PublishingModel& m) { m.world.despawn(m.f); }},
        {"a window opened", [](PublishingModel& m) { m.add_window(17, frame_of(300, 300, 200, 200)); }},
        {"the focus moved",
         [](PublishingModel& m) {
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
             m.world.resource<config::Config>()->replace(std::move(inner));
         }},
        {"the configuration changed", [](PublishingModel& m) { m.tracked_state().configuration.gap = 31; }},
        {"paused", [](PublishingModel& m) { m.tracked_state().paused = true; }},
        {"a profile stored",
         [](PublishingModel& m) {
             formats::StoredProfile profile = m.state().stored_profiles.front();
             profile.id = "mine";
             m.tracked_state().stored_profiles.push_back(std::move(profile));
         }},
        {"the permission revoked", [](PublishingModel& m) { m.trusted = false; }},
        {"a notice left", [](PublishingModel& m) { m.world.resource_mut<model::Notices>()->leave("column-full"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        PublishingModel m;
        const auto first = publish_status(m.world);
        m.next_frame();
        ASSERT_EQ(publish_status(m.world), first) << "nothing changed: the stored publication, not a new build";

        m.next_frame();
        c.make(m);
        m.next_frame();
        const auto after = publish_status(m.world);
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
    ReportingModel() {
        for (auto& [entity, window_facts] : facts) window_facts->reports_frame_changes = true;
    }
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
             m.facts[m.e]->actual = frame_of(1700, 24, 400, 976);
             ASSERT_TRUE(m.window(m.e).update_frame().ok());
         },
         true},
        {"moved away and back",
         [](ReportingModel& m) {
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
        EXPECT_EQ(after->revision(), first->revision() + (c.document_changes ? 1 : 0));
        m.next_frame();
        EXPECT_EQ(publish_status(m.world), after) << "settled again";
    }
}

TEST(StatusReuse, AnUntouchedReportingModelHandsOutTheStoredPublication) {
    ReportingModel m;
    const auto first = publish_status(m.world);
    m.next_frame();
    ASSERT_TRUE(m.window(m.c).update_frame().ok());
    m.window(m.a).reposition(0, 24);
    m.next_frame();
    EXPECT_EQ(publish_status(m.world), first);
}

TEST(StatusReuse, AWindowOpenedAfterABuildReportsItsMovesFromTheNextBuildOn) {
    ReportingModel m;
    (void)publish_status(m.world);
    const model::Entity opened = m.add_window(17, frame_of(300, 300, 200, 200));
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
    m.tracked_state().paused = true;
    const auto after = publish_status(m.world);
    EXPECT_EQ(after->revision(), first->revision() + 1);
    EXPECT_EQ(after->document(), build_status_document(m.world));
}

TEST(StatusReuse, APublicationAsksTheDesktopEachQuestionOnce) {
    PublishingModel m;
    m.display(2, frame_of(1600, 0, 1600, 1000));
    m.window_manager->shown_spaces[2] = 7;
    m.next_frame();
    m.trust_reads = 0;
    m.window_manager->space_reads = 0;
    const auto built = publish_status(m.world);
    EXPECT_EQ(m.trust_reads.load(), 1) << "the build uses the reading that decided it";
    EXPECT_EQ(m.window_manager->space_reads.load(), 2) << "one per display";
    m.next_frame();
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
        ASSERT_FALSE(requests.try_send(QueuedRequest{formats::Request{.id = id, .action = "status"}, std::move(reply)}));
        replies.push_back(std::move(replied));
    }
    m.trusted = false;
    m.trust_reads = 0;
    m.window_manager->space_reads = 0;
    ProcessRequests process;
    process(m.world);
    // Only a guard against hanging: nothing but the pool asks before the replies.
    for (int i = 0; i < 30'000 && (m.trust_reads == 0 || m.window_manager->space_reads == 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(m.trust_reads.load(), 1);
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);

    answer_pending_requests(m.world);
    EXPECT_EQ(m.trust_reads.load(), 1) << "the replies collect the answers instead of asking again";
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);
    for (ReplyReceiver& replied : replies) {
        auto reply = replied.try_receive().value;
        ASSERT_TRUE(reply && reply->status);
        EXPECT_EQ(*reply->status->document().find("permissionGranted"), korvix::json::Value(false));
    }
}

// With a frame clock the desktop's answers are kept: the Spaces until an event
// can have changed them, the permission (which has no event) for a bounded time.
struct ClockedModel : PublishingModel {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>(std::chrono::seconds(5));
    ClockedModel() {
        world.insert_resource(ecs::Time(clock));
        (void)publish_status(world);
        trust_reads = 0;
        window_manager->space_reads = 0;
    }
    void later(std::chrono::milliseconds step) {
        clock->advance(step);
        world.update_message_queues();
        next_frame();
    }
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
    m.later(std::chrono::milliseconds(10));  // the event has left the queue unlooked-at
    (void)publish_status(m.world);
    EXPECT_EQ(m.window_manager->space_reads.load(), 1);
}

TEST(DesktopReadingReuse, AnotherSpaceShownIsPublishedAfterItsEvent) {
    ClockedModel m;
    const auto before = publish_status(m.world);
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
    m.later(kPermissionReadingBound - std::chrono::milliseconds(199));
    EXPECT_FALSE(m.granted_shown());
    EXPECT_EQ(m.trust_reads.load(), 1);
}

TEST(DesktopReadingReuse, ThePermissionSeenByTheWatchIsWhatThePublicationShows) {
    ClockedModel m;
    m.trusted = false;
    m.later(std::chrono::milliseconds(10));
    note_permission_reading(*m.world.resource_mut<DesktopReadingCache>(), false, m.clock->now());
    EXPECT_FALSE(m.granted_shown());
    EXPECT_EQ(m.trust_reads.load(), 0);
}

TEST(DesktopReadingReuse, AnOldPermissionIsAskedAgainOnThePoolWhileRepliesUseTheKeptOne) {
    ClockedModel m;
    m.world.init_resource<ecs::TaskPool>();
    m.trusted = false;
    m.later(kPermissionRefreshAge + std::chrono::milliseconds(1));
    EXPECT_TRUE(m.granted_shown()) << "not waited for";
    // Only a guard against hanging: the pool asks on its own.
    for (int i = 0; i < 30'000 && m.trust_reads == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(m.trust_reads.load(), 1);
    m.later(std::chrono::milliseconds(1));
    EXPECT_FALSE(m.granted_shown()) << "the pool's answer, taken in";
    EXPECT_EQ(m.trust_reads.load(), 1);
    EXPECT_EQ(m.window_manager->space_reads.load(), 0);
}

}  // namespace
}  // namespace korvix_engine::service
