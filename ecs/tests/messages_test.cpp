/*
 * Exercises buffered messages and component-removal records as seen by readers that each keep
 * their own position. Some tests drive a bare queue by hand, with an explicit cursor and update()
 * calls that age the messages; others go through an App, whose systems write and read during its
 * frames. Systems push what they read into vectors owned by the test, and the assertions compare
 * those logs once the updates are done.
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

struct Input {
    int id = 0;
    bool drag = false;
};

// Reads every unread message into a log each time it runs.
auto logging_reader(std::vector<int>& log) {
    // The log is held by reference, so the vector must outlive every update that runs this system.
    return [&log](MessageReader<Input> reader) {
        for (const Input& input : reader.read()) log.push_back(input.id);
    };
}

}  // namespace

TEST(Messages, StayReadableForTwoUpdatesOnly) {
    Messages<Input> queue;
    MessageId cursor = 0;
    MessageReader<Input> late(queue, cursor);
    queue.write(Input{1});
    queue.update();
    queue.write(Input{2});
    // Message 1 has been through one update and message 2 through none, so both still count as
    // unread.
    EXPECT_EQ(late.len(), 2u);
    queue.update();  // message 1 is gone
    queue.update();  // and message 2
    queue.write(Input{3});
    std::vector<int> read;
    for (const Input& input : late.read()) read.push_back(input.id);
    // The cursor still points at the lost messages; the reader passes over them without an error
    // and yields only what is left.
    EXPECT_EQ(read, (std::vector<int>{3}));
    EXPECT_TRUE(late.is_empty());
}

TEST(Messages, EveryReaderHasItsOwnCursorAndASkippedReaderKeepsIt) {
    App app;
    app.add_message<Input>().insert_resource(Gate{});
    std::vector<int> always, gated;
    // The Local keeps its count between runs, so the three frames write 1, 2 and 3.
    app.add_systems(Phase::First, system("write_frame_number", [](MessageWriter<Input> writer, Local<int> frame) {
                        writer.write(Input{++*frame});
                    }));
    app.add_systems(Phase::Update, system("always", logging_reader(always)),
                    system("gated", logging_reader(gated)).run_if([](Res<Gate> gate) { return gate->open; }));
    app.update();
    app.world().insert_resource(Gate{false});
    app.update();
    app.world().insert_resource(Gate{true});
    app.update();
    EXPECT_EQ(always, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gated, (std::vector<int>{1, 2, 3}));  // 2 waited while the reader was skipped
}

TEST(Messages, AppendsDuringAFrameReachLaterReadersNowAndEarlierOnesNextFrame) {
    App app;
    app.add_message<Input>();
    std::vector<int> early, late;
    app.add_systems(Phase::Update,
                    chain(system("early", logging_reader(early)),
                          system("requeue",
                                 [](MessageWriter<Input> writer, Local<int> frame) {
                                     // The old value is tested, so only the first frame writes;
                                     // later frames add nothing that could blur the logs.
                                     if ((*frame)++ == 0) writer.write_batch({Input{10}, Input{11}});
                                 }),
                          system("late", logging_reader(late))));
    app.update();
    EXPECT_TRUE(early.empty());
    EXPECT_EQ(late, (std::vector<int>{10, 11}));
    app.update();
    EXPECT_EQ(early, (std::vector<int>{10, 11}));
}

TEST(Messages, PartialReadsLeaveTheRestForTheNextRun) {
    Messages<Input> queue;
    MessageId cursor = 0;
    // Every call builds a new reader on the same cursor, so progress has to be stored in the
    // cursor. next() takes one message at a time, which is why returning early leaves the rest
    // unread.
    auto drag_pending = [&] {
        MessageReader<Input> reader(queue, cursor);
        while (const Input* input = reader.next())
            if (input->drag) return true;
        return false;
    };
    queue.write_batch({Input{1}, Input{2, true}, Input{3}, Input{4, true}});
    EXPECT_TRUE(drag_pending());   // stops after 2
    EXPECT_TRUE(drag_pending());   // finds 4
    EXPECT_FALSE(drag_pending());  // nothing left
}

TEST(Messages, AMessageBeingReadSurvivesWritesToTheSameQueue) {
    // A handler that re-queues events writes while it still holds the one it read.
    Messages<Input> queue;
    MessageId cursor = 0;
    MessageReader<Input> reader(queue, cursor);
    MessageWriter<Input> writer(queue);
    queue.write(Input{1});
    std::vector<int> read;
    // The range is fixed when the loop starts. If it also covered the messages written inside the
    // loop, each pass would add a hundred more and it would not end.
    for (const Input& input : reader.read()) {
        for (int i = 0; i < 100; ++i) writer.write(Input{100 + i});
        // The id is read only after the hundred writes, so storage that moved its elements while
        // growing would show up here.
        read.push_back(input.id);
    }
    // This is the first message written inside the loop, id 100 + 0. The pointer is then held
    // across another hundred writes and one update.
    const Input* next = reader.next();
    writer.write_batch(std::vector<Input>(100, Input{7}));
    queue.update();
    ASSERT_NE(next, nullptr);
    read.push_back(next->id);
    EXPECT_EQ(read, (std::vector<int>{1, 100}));
}

TEST(Messages, ASystemWithoutItsQueueIsSkipped) {
    App app;
    std::vector<int> log;
    // The queue does not exist yet, so both systems are skipped instead of failing.
    app.add_systems(Phase::Update, system("reader", logging_reader(log)),
                    system("writer", [](MessageWriter<Input> writer) { writer.write(Input{5}); }));
    app.update();
    EXPECT_TRUE(log.empty());
    app.add_message<Input>();
    app.update();
    app.update();
    EXPECT_EQ(log, (std::vector<int>{5}));  // written in the second frame, read in the third
}

TEST(RemovedComponents, RecordRemovalsAndDespawnsForEachReader) {
    App app;
    std::vector<Entity> first, second;
    auto reader = [](std::vector<Entity>& out) {
        return [&out](RemovedComponents<Focused> removed) {
            for (Entity e : removed.read()) out.push_back(e);
        };
    };
    app.add_systems(Phase::Update, system("first", reader(first)), system("second", reader(second)));
    const Entity a = app.world().spawn(Focused{});
    const Entity b = app.world().spawn(Focused{}, Label{});
    const Entity c = app.world().spawn(Label{});
    app.update();
    app.world().remove<Focused>(a);
    app.world().despawn(b);
    app.world().despawn(c);  // never had the component
    // Two updates follow the removals, so a record delivered twice would show as a, b, a, b.
    app.update();
    app.update();
    EXPECT_EQ(first, (std::vector<Entity>{a, b}));
    EXPECT_EQ(second, first);
}
