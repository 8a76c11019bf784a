#pragma once
// What a client keeps on its own side of the desktop, however it reaches it (in
// this process or over the daemon's socket): the callbacks it handed over (the
// desktop only ever sees their tokens), the run-loop sources it has added, its
// queue, and the run-loop wait that turns queued records into real calls, on the
// thread that waits.

#include <mutex>
#include <optional>
#include <set>

#include "engine/platform/macos/run_loop_port.h"
#include "sim/callback_record.h"
#include "sim/callback_table.h"
#include "sim/client_inbox.h"

namespace korvix::sim {

class ClientSide {
public:
    // How this client reaches its desktop for the wait.
    class Desk {
    public:
        virtual macos::Instant now() = 0;
        // Blocks until there is work for this client or the deadline passes (in
        // virtual time: moves the clock instead).
        virtual void wait(macos::Instant deadline) = 0;
        // The client's answer for a tap event it was shown: passed on or consumed.
        virtual void tap_verdict(std::uint64_t sequence, bool passed) = 0;

    protected:
        ~Desk() = default;
    };

    ClientSide(ClientInbox& inbox, Desk& desk) : inbox_(inbox), desk_(desk) {}

    CallbackTable& callbacks() { return callbacks_; }
    ClientInbox& inbox() { return inbox_; }

    // Run-loop sources this client has added and not removed or invalidated.
    void source_added(macos::RunLoopSourceRef source);
    void source_removed(macos::RunLoopSourceRef source, bool invalidate);
    bool source_active(macos::RunLoopSourceRef source);

    // After a removal: drops what already reached this client's queue for the
    // registration (over the wire, records can be on their way when the desktop
    // drops its own).
    void drop_queued(const Removal& removal) { inbox_.drop_queued_for(removal); }

    // nextEventMatchingMask: runs the due callbacks and answers the next posted
    // event, or none at the deadline.
    std::optional<macos::AppEvent> next_event(macos::Duration timeout);

private:
    void deliver(const CallbackRecord& record);
    void deliver_one(const AxNotificationRecord& r);
    void deliver_one(const ConnectionNotifyRecord& r);
    void deliver_one(const DisplayReconfigurationRecord& r);
    void deliver_one(const CarbonEventRecord& r);
    void deliver_one(const KvoRecord& r);
    void deliver_one(const NotificationRecord& r);
    void deliver_one(const TapEventRecord& r);
    void deliver_one(const MenuActionRecord& r);
    void deliver_one(const HotKeyPressRecord& r);
    void deliver_one(const AppNotificationRecord& r);
    void deliver_one(const StatusItemClickRecord& r);
    void deliver_one(const AppWindowEventRecord& r);
    void deliver_one(const AppMenuChoiceRecord& r);
    void deliver_one(const UpdaterCanCheckRecord& r);

    ClientInbox& inbox_;
    Desk& desk_;
    CallbackTable callbacks_;
    std::mutex sources_mutex_;
    std::set<std::uint64_t> active_;
    std::set<std::uint64_t> invalidated_;
};

}  // namespace korvix::sim
