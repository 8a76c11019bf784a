#include "engine/ecs/model/position_writes_in_flight.h"

#include "engine/platform/call_fence.h"
#include "base/testing/patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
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
            opened_.notify_all();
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
    // Returns once the write named has started.
    void wait_started(const std::string& name) {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return std::find(events_.begin(), events_.end(), "start " + name) != events_.end(); });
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

// One write per (application, window, name), in order.
struct Planned {
    Entity application;
    platform::macos::WindowId window;
    std::string name;
};
std::vector<PositionWrite> writes_of(WriteLog& log, const std::vector<Planned>& planned) {
    std::vector<PositionWrite> writes;
    for (const Planned& p : planned) writes.push_back({p.application, p.window, log.write(p.application, p.name)});
    return writes;
}

// The sender goes on while the writes are held; wait() returns once every one
// has ended, each application's in the order sent and never two at once.
TEST(PositionWritesInFlight, TheSenderGoesOnAndWaitEndsEveryWriteInEachApplicationsOrder) {
    ecs::TaskPool pool(3);
    WriteLog log;
    PositionWritesInFlight in_flight;
    const auto dropped = in_flight.send(&pool, writes_of(log, {{kMail, 11, "mail 1"},
                                                               {kNotes, 21, "notes 1"},
                                                               {kMail, 12, "mail 2"},
                                                               {kTerminal, 31, "terminal 1"},
                                                               {kMail, 13, "mail 3"},
                                                               {kNotes, 22, "notes 2"}}));
    EXPECT_TRUE(dropped.empty());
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

// Later frames' writes queue behind the earlier ones of their application and
// no sender waits, however far the writes fall behind. A write that has not
// started when a later frame writes its window again is dropped for the later
// one (and reported); one already running is not. Without a pool nothing runs
// until wait(), so every earlier write to a window rewritten is dropped.
TEST(PositionWritesInFlight, AWindowWrittenAgainBeforeItsWriteStartedGetsOnlyTheLaterWrite) {
    struct Case {
        const char* name;
        std::vector<std::vector<Planned>> frames;
        std::vector<platform::macos::WindowId> dropped;
        std::vector<std::string> mail, notes;
    };
    const std::vector<Case> cases = {
        {"one window each frame",
         {{{kMail, 11, "a1"}}, {{kMail, 11, "a2"}}, {{kMail, 11, "a3"}}},
         {11, 11},
         {"a3"},
         {}},
        {"the others of the application keep their order",
         {{{kMail, 11, "a1"}, {kMail, 12, "b1"}}, {{kMail, 12, "b2"}}, {{kMail, 13, "c1"}, {kMail, 11, "a2"}}},
         {12, 11},
         {"b2", "c1", "a2"},
         {}},
        {"other applications untouched",
         {{{kMail, 11, "a1"}, {kNotes, 21, "n1"}}, {{kMail, 11, "a2"}}},
         {11},
         {"a2"},
         {"n1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLog log;
        log.open();
        PositionWritesInFlight in_flight;
        std::vector<platform::macos::WindowId> dropped;
        for (const std::vector<Planned>& frame : c.frames)
            for (platform::macos::WindowId window : in_flight.send(nullptr, writes_of(log, frame)))
                dropped.push_back(window);
        EXPECT_EQ(dropped, c.dropped);
        EXPECT_EQ(log.ended_count(), 0u);
        in_flight.wait();
        EXPECT_EQ(log.ended(kMail), c.mail);
        EXPECT_EQ(log.ended(kNotes), c.notes);
    }
}

// On the pool: a write already running when its window is written again still
// ends, and the later write follows it; the one after that, sent while the
// later one still waits, replaces it. No send waits for the held writes.
TEST(PositionWritesInFlight, AWriteAlreadyRunningIsNotDroppedAndNoSenderWaits) {
    ecs::TaskPool pool(3);
    WriteLog log;
    PositionWritesInFlight in_flight;
    EXPECT_TRUE(in_flight.send(&pool, writes_of(log, {{kMail, 11, "a1"}, {kNotes, 21, "n1"}})).empty());
    log.wait_started("a1");
    log.wait_started("n1");
    EXPECT_TRUE(in_flight.send(&pool, writes_of(log, {{kMail, 11, "a2"}, {kNotes, 21, "n2"}})).empty());
    EXPECT_EQ(in_flight.send(&pool, writes_of(log, {{kMail, 11, "a3"}})), std::vector<platform::macos::WindowId>{11});
    EXPECT_EQ(log.ended_count(), 0u) << "a sender waited for the held writes";
    log.open();
    in_flight.wait();
    EXPECT_EQ(log.ended(kMail), (std::vector<std::string>{"a1", "a3"}));
    EXPECT_EQ(log.ended(kNotes), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_FALSE(log.overlapped());
}

// Writes held up by slow applications leave a worker to other background
// work: a job given to the pool meanwhile runs before any of them ends, also
// when later frames send more writes while the first ones are held.
TEST(PositionWritesInFlight, HeldWritesLeaveAWorkerToOtherBackgroundWork) {
    const Entity kCalendar = Entity::from_bits(4);
    const Entity kMaps = Entity::from_bits(5);
    for (const bool sent_again : {false, true}) {
        SCOPED_TRACE(sent_again ? "writes sent again while held" : "one send");
        ecs::TaskPool pool(3);
        WriteLog log;
        PositionWritesInFlight in_flight;
        in_flight.send(&pool,
                       writes_of(log, {{kMail, 11, "mail 1"}, {kNotes, 21, "notes 1"}, {kTerminal, 31, "terminal 1"}}));
        log.wait_started("mail 1");
        log.wait_started("notes 1");
        if (sent_again) in_flight.send(&pool, writes_of(log, {{kCalendar, 41, "calendar 1"}, {kMaps, 51, "maps 1"}}));
        std::mutex mutex;
        std::condition_variable ran;
        std::optional<std::size_t> ended_before_job;
        ecs::Task<void> job = pool.spawn([&] {
            std::lock_guard lock(mutex);
            ended_before_job = log.ended_count();
            ran.notify_all();
        });
        {
            // Only a fallback, so that a pool given over to the writes fails the test instead of hanging it.
            std::unique_lock lock(mutex);
            ran.wait_for(lock, korvix::testing::give_up_after(), [&] { return ended_before_job.has_value(); });
        }
        log.open();
        in_flight.wait();
        job.wait();
        EXPECT_EQ(ended_before_job, std::optional<std::size_t>{0}) << "the job waited for the held writes";
        EXPECT_EQ(log.ended_count(), sent_again ? 5u : 3u);
    }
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
        in_flight.send(nullptr, {{kMail, 11,
                                  [&] {
                                      fence->before_call();  // the write's own call
                                      write_passed = true;
                                  }},
                                 {kNotes, 21, log.write(kNotes, "notes 1")}});
        EXPECT_TRUE(fence->armed());
        EXPECT_FALSE(write_passed) << "without a pool nothing runs before someone waits";
        log.open();
        std::thread caller([&] { fence->before_call(); });
        caller.join();
        EXPECT_TRUE(write_passed) << "the other thread's call settled the writes first";
        EXPECT_EQ(log.ended(kNotes), std::vector<std::string>{"notes 1"});
        EXPECT_FALSE(fence->armed()) << "settled: calls go straight through";

        in_flight.send(nullptr, writes_of(log, {{kMail, 11, "mail 1"}}));
        EXPECT_TRUE(fence->armed());
        in_flight.wait();
        EXPECT_FALSE(fence->armed());
        in_flight.send(nullptr, writes_of(log, {{kMail, 11, "mail 2"}}));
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
        in_flight.send(&pool, writes_of(log, {{kMail, 11, "fails"}, {kMail, 12, "mail 2"}, {kNotes, 21, "notes 1"}}));
        log.open();
        EXPECT_THROW(in_flight.wait(), std::runtime_error);
        EXPECT_EQ(log.ended(kNotes), std::vector<std::string>{"notes 1"}) << "another application's write ended";
        EXPECT_TRUE(in_flight.idle());
    }
    WriteLog log;
    std::thread opener;
    {
        PositionWritesInFlight in_flight;
        in_flight.send(&pool,
                       writes_of(log, {{kMail, 11, "mail 1"}, {kNotes, 21, "notes 1"}, {kTerminal, 31, "terminal 1"}}));
        opener = log.open_later();
    }
    EXPECT_EQ(log.ended_count(), 3u) << "the writes ended before what they write to could go";
    opener.join();
}

}  // namespace
}  // namespace korvix_engine::model
