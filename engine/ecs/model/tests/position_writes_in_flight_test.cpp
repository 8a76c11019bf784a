#include "engine/ecs/model/position_writes_in_flight.h"

#include "engine/platform/call_fence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korvix_engine::model {
namespace {

using ecs::Entity;

// Writes that note when they start and end, per application, and hold until
// the gate opens.
class WriteLog {
public:
    std::function<void()> write(Entity application, std::string name) {
        return [this, application, name] {
            {
                std::lock_guard lock(mutex_);
                if (running_[application]++ > 0) overlapped_ = true;
                events_.push_back("start " + name);
            }
            {
                std::unique_lock lock(mutex_);
                opened_.wait(lock, [this] { return open_; });
                --running_[application];
                events_.push_back("end " + name);
                ended_[application].push_back(name);
            }
            if (name == "fails") throw std::runtime_error("the application did not answer");
        };
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    // Opens the gate from another thread a moment from now, while the caller waits.
    std::thread open_later() {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            open();
        });
    }
    std::size_t ended_count() {
        std::lock_guard lock(mutex_);
        std::size_t count = 0;
        for (const auto& [application, names] : ended_) count += names.size();
        return count;
    }
    std::vector<std::string> ended(Entity application) {
        std::lock_guard lock(mutex_);
        return ended_[application];
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    bool overlapped() {
        std::lock_guard lock(mutex_);
        return overlapped_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    bool overlapped_ = false;
    std::map<Entity, int> running_;
    std::map<Entity, std::vector<std::string>> ended_;
    std::vector<std::string> events_;
};

const Entity kMail = Entity::from_bits(1);
const Entity kNotes = Entity::from_bits(2);
const Entity kTerminal = Entity::from_bits(3);

std::ptrdiff_t index_of(const std::vector<std::string>& events, const std::string& event) {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i] == event) return std::ptrdiff_t(i);
    return -1;
}

// The sender goes on while the writes are held; wait() returns once every one
// has ended, each application's in the order sent and never two at once.
TEST(PositionWritesInFlight, TheSenderGoesOnAndWaitEndsEveryWriteInEachApplicationsOrder) {
    ecs::TaskPool pool(3);
    WriteLog log;
    PositionWritesInFlight in_flight;
    in_flight.send(&pool, {kMail, kNotes, kMail, kTerminal, kMail, kNotes},
                   {log.write(kMail, "mail 1"), log.write(kNotes, "notes 1"), log.write(kMail, "mail 2"),
                    log.write(kTerminal, "terminal 1"), log.write(kMail, "mail 3"), log.write(kNotes, "notes 2")});
    EXPECT_FALSE(in_flight.idle());
    EXPECT_EQ(log.ended_count(), 0u) << "the sender did not wait for the held writes";

    log.open();
    in_flight.wait();
    EXPECT_TRUE(in_flight.idle());
    EXPECT_EQ(log.ended_count(), 6u);
    EXPECT_EQ(log.ended(kMail), (std::vector<std::string>{"mail 1", "mail 2", "mail 3"}));
    EXPECT_EQ(log.ended(kNotes), (std::vector<std::string>{"notes 1", "notes 2"}));
    EXPECT_FALSE(log.overlapped()) << "an application answered two writes at once";
    in_flight.wait();  // nothing left: returns at once
}

// A second frame's writes to the same windows go out only after the first's
// ended, without the sender waiting for those; a third frame's sender waits
// for the first's, so the windows fall at most two frames behind.
TEST(PositionWritesInFlight, ALaterSendStartsOnlyOnceTheWritesBeforeItEndedWithoutTheSenderWaiting) {
    ecs::TaskPool pool(3);
    WriteLog log;
    PositionWritesInFlight in_flight;
    in_flight.send(&pool, {kMail, kNotes}, {log.write(kMail, "first mail"), log.write(kNotes, "first notes")});
    in_flight.send(&pool, {kMail, kNotes}, {log.write(kMail, "second mail"), log.write(kNotes, "second notes")});
    EXPECT_EQ(log.ended_count(), 0u) << "the second send waited for the first's writes";
    std::thread opener = log.open_later();
    in_flight.send(&pool, {kMail}, {log.write(kMail, "third mail")});
    EXPECT_GE(log.ended_count(), 2u) << "the third send went on before the first's writes ended";
    in_flight.wait();
    opener.join();

    const std::vector<std::string> events = log.events();
    ASSERT_EQ(events.size(), 10u);
    for (const char* first : {"end first mail", "end first notes"})
        for (const char* second : {"start second mail", "start second notes"})
            EXPECT_LT(index_of(events, first), index_of(events, second)) << first << " / " << second;
    for (const char* second : {"end second mail", "end second notes"})
        EXPECT_LT(index_of(events, second), index_of(events, "start third mail")) << second;
    EXPECT_FALSE(log.overlapped());
}

// With a fence, the writes arm it: a call on any thread settles them (running
// on that thread what no worker took), and the writes' own calls pass. Once
// they are waited for, calls go straight through again.
TEST(PositionWritesInFlight, TheFenceHoldsCallsUntilTheWritesEnded) {
    auto fence = std::make_shared<platform::CallFence>();
    WriteLog log;
    bool write_passed = false;
    {
        PositionWritesInFlight in_flight(fence);
        in_flight.send(nullptr, {kMail, kNotes},
                       {[&] {
                            fence->before_call();  // the write's own call
                            write_passed = true;
                        },
                        log.write(kNotes, "notes 1")});
        EXPECT_TRUE(fence->armed());
        EXPECT_FALSE(write_passed) << "without a pool nothing runs before someone waits";
        log.open();
        std::thread caller([&] { fence->before_call(); });
        caller.join();
        EXPECT_TRUE(write_passed) << "the other thread's call settled the writes first";
        EXPECT_EQ(log.ended(kNotes), std::vector<std::string>{"notes 1"});
        EXPECT_FALSE(fence->armed()) << "settled: calls go straight through";

        in_flight.send(nullptr, {kMail}, {log.write(kMail, "mail 1")});
        EXPECT_TRUE(fence->armed());
        in_flight.wait();
        EXPECT_FALSE(fence->armed());
        in_flight.send(nullptr, {kMail}, {log.write(kMail, "mail 2")});
    }
    EXPECT_EQ(log.ended(kMail), (std::vector<std::string>{"mail 1", "mail 2"})) << "dropped, it ended its writes";
    EXPECT_FALSE(fence->armed()) << "the fence outlives the writes and stays open";
}

// A failed write does not stop other applications' writes; wait() reports it once
// they ended. Held writes dropped with the resource still end before it is gone.
TEST(PositionWritesInFlight, AFailureComesBackFromWaitAndDroppingWaitsToo) {
    ecs::TaskPool pool(3);
    {
        WriteLog log;
        PositionWritesInFlight in_flight;
        in_flight.send(&pool, {kMail, kMail, kNotes},
                       {log.write(kMail, "fails"), log.write(kMail, "mail 2"), log.write(kNotes, "notes 1")});
        log.open();
        EXPECT_THROW(in_flight.wait(), std::runtime_error);
        EXPECT_EQ(log.ended(kNotes), std::vector<std::string>{"notes 1"}) << "another application's write ended";
        EXPECT_TRUE(in_flight.idle());
    }
    WriteLog log;
    std::thread opener;
    {
        PositionWritesInFlight in_flight;
        in_flight.send(&pool, {kMail, kNotes, kTerminal},
                       {log.write(kMail, "mail 1"), log.write(kNotes, "notes 1"), log.write(kTerminal, "terminal 1")});
        opener = log.open_later();
    }
    EXPECT_EQ(log.ended_count(), 3u) << "the writes ended before what they write to could go";
    opener.join();
}

}  // namespace
}  // namespace korvix_engine::model
