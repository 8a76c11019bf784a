// The request cycle on the assembled engine: requests taken from the channel
// in the first phase, refusals answered at once, accepted requests answered in
// the last phase with the document published there; publication without
// requests at most every 100 ms, and a revision that moves only on change.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/ecs/model/platform_resources.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::startup {
namespace {

using namespace std::chrono_literals;
using formats::Response;

struct CycleEngine : korvix_engine::testing::AssembledEngine {
    std::shared_ptr<service::StatusMonitor> monitor = std::make_shared<service::StatusMonitor>();
    service::RequestSender requests;

    CycleEngine() : requests(make_state()) {}

    service::RequestSender make_state() {
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        state.config_path = desktop.folder / "engine-config.json";
        state.monitor = monitor;
        app->insert_resource(std::move(state));
        return std::move(sender);
    }

    service::ReplyReceiver submit(const std::string& id, const std::string& action, korvix::json::Value args = korvix::json::Object{}) {
        auto [reply, answer] = service::make_reply_channel();
        EXPECT_FALSE(requests.try_send(service::QueuedRequest{formats::Request{1, id, action, std::move(args)},
                                                              std::move(reply)}));
        // As the socket server does: a request wakes the loop, so the frames after it come soon.
        (void)world().resource<model::PlatformHandle>()->handlers->sender().send(platform::events::KorvixWake{});
        return std::move(answer);
    }

    // Frames until windows stop moving and the document stops changing.
    void settle() {
        std::uint64_t seen = ~0ull;
        for (int same = 0, i = 0; same < 3 && i < 200; ++i) {
            frame(150ms);
            same = e_revision() == seen ? same + 1 : 0;
            seen = e_revision();
        }
    }
    std::uint64_t e_revision() const { return monitor->revision(); }

    void frame(std::chrono::milliseconds later = 0ms) {
        if (later > 0ms) desktop.desktop->advance_time(later);
        app->update();
    }
};

std::uint64_t revision_of(const service::Reply& reply) { return reply.whole().state->find("revision")->as_unsigned(); }

TEST(RequestCycle, RefusalsAtOnceAcceptedRequestsWithOneDocument) {
    CycleEngine e;
    e.settle();
    auto status = e.submit("1", "status");
    auto bogus = e.submit("2", "bogus");
    auto exported = e.submit("3", "export-config");
    e.frame();
    auto first = status.try_receive().value, second = bogus.try_receive().value, third = exported.try_receive().value;
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(second->whole(), Response::failure("2", "Unknown action: bogus"));
    ASSERT_TRUE(first->response.ok && third->response.ok);
    EXPECT_EQ(first->whole().state, third->whole().state);
    EXPECT_GE(revision_of(*first), 1u);

    // Nothing changed: the same revision.
    auto again = e.submit("4", "status");
    e.frame();
    EXPECT_EQ(revision_of(*again.try_receive().value), revision_of(*first));
}

TEST(RequestCycle, AChangeWithoutARequestIsPublishedAfter100Milliseconds) {
    CycleEngine e;
    e.settle();
    // A request publishes now.
    auto status = e.submit("1", "status");
    e.frame();
    const std::uint64_t before = e.monitor->revision();
    e.world().resource_mut<model::Notices>()->leave("column-full");
    e.frame(50ms);
    EXPECT_EQ(e.monitor->revision(), before) << "not within 100 ms of the last publication";
    e.frame(60ms);
    EXPECT_EQ(e.monitor->revision(), before + 1);
    e.frame(200ms);
    EXPECT_EQ(e.monitor->revision(), before + 1) << "nothing changed since";
}

TEST(RequestCycle, RequestsAfterAWindowCommandWaitForTheNextFrame) {
    CycleEngine e;
    auto first = e.submit("1", "toggle-floating");
    auto second = e.submit("2", "status");
    e.frame();
    EXPECT_TRUE(first.try_receive().value);
    EXPECT_FALSE(second.try_receive().value) << "the window command ends the frame's dispatching";
    e.frame();
    EXPECT_TRUE(second.try_receive().value);
}

// The row a request asks for is in its own reply: the row commands run after
// the requests of the frame are dispatched.
TEST(RequestCycle, ARowRequestIsAnsweredWithTheRowItChose) {
    CycleEngine e;
    e.settle();
    auto shown_row = [](const service::Reply& reply) {
        return reply.whole().state->find("displays")->as_array().at(0).find("workspace")->as_unsigned();
    };
    auto switched = e.submit("1", "workspace", korvix::json::Object::from_members({{"number", 2}}));
    e.frame();
    auto reply = switched.try_receive().value;
    ASSERT_TRUE(reply && reply->response.ok);
    EXPECT_EQ(shown_row(*reply), 2u);

    auto back = e.submit("2", "workspace", korvix::json::Object::from_members({{"number", 1}}));
    e.settle();
    reply = back.try_receive().value;
    ASSERT_TRUE(reply && reply->response.ok);
    EXPECT_EQ(shown_row(*reply), 1u);
    // Row 1's window has its focus back by now.
    auto status = e.submit("3", "status");
    e.frame();
    const korvix::json::Value before = *status.try_receive().value->whole().state;
    korvix::json::Value moving;
    for (const korvix::json::Value& window : before.find("windows")->as_array())
        if (window.find("focused")->as_bool()) moving = *window.find("id");
    ASSERT_TRUE(moving.is_number());

    auto moved = e.submit("4", "move-to-workspace", korvix::json::Object::from_members({{"number", 3}}));
    e.frame();
    reply = moved.try_receive().value;
    ASSERT_TRUE(reply && reply->response.ok);
    EXPECT_EQ(shown_row(*reply), 3u) << "the view follows the window";
    int found = 0;
    const korvix::json::Value after = *reply->whole().state;
    for (const korvix::json::Value& window : after.find("windows")->as_array()) {
        if (*window.find("id") != moving) continue;
        ++found;
        EXPECT_EQ(window.find("workspace")->as_unsigned(), 3u);
    }
    EXPECT_EQ(found, 1);
}

TEST(RequestCycle, WaitStatusReachingTheMainLoopIsAnUnknownAction) {
    CycleEngine e;
    auto polled = e.submit("1", "wait-status", korvix::json::Object::from_members({{"revision", 0}}));
    e.frame();
    EXPECT_EQ(polled.try_receive().value->whole(), Response::failure("1", "Unknown action: wait-status"));
}

}  // namespace
}  // namespace korvix_engine::startup
