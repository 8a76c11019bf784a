/*
 * Runs a client's callbacks on the thread that waits for events. next_event takes records from the
 * inbox and hands each to deliver, which picks the deliver_one for its type; that looks the
 * callback up by its identifier and calls it with the pointers stored beside it. A callback no
 * longer in the table is skipped. The set of active sources, under its own mutex, decides whether
 * observer notifications and tap events still reach their callbacks.
 */
#include "sim/client_side.h"

#include <variant>

#include "app/core/ports/status_item_port.h"
#include "engine/platform/macos/ports.h"

namespace korvix::sim {

void ClientSide::source_added(macos::RunLoopSourceRef source) {
    std::lock_guard lock(sources_mutex_);
    // Invalidation is final: once a source's id is in invalidated_, adding it again has no effect.
    if (!invalidated_.count(source.id)) active_.insert(source.id);
}

void ClientSide::source_removed(macos::RunLoopSourceRef source, bool invalidate) {
    std::lock_guard lock(sources_mutex_);
    active_.erase(source.id);
    if (invalidate) invalidated_.insert(source.id);
}

bool ClientSide::source_active(macos::RunLoopSourceRef source) {
    std::lock_guard lock(sources_mutex_);
    return active_.count(source.id) > 0;
}

std::optional<macos::AppEvent> ClientSide::next_event(macos::Duration timeout) {
    // A timeout of zero still delivers what is queued, because the deadline is checked only after
    // a round that found nothing.
    macos::Instant deadline = desk_.now() + timeout;
    while (true) {
        // The records queued now, one at a time (later ones wait for the next round).
        bool delivered = false;
        // The count is fixed at the start of the round. With three records queued, a callback that
        // pushes a fourth cannot hold up the look for an event below.
        for (std::size_t due = inbox_.queued_records(); due > 0; --due) {
            auto record = inbox_.take_record();
            // A callback may have dropped records queued behind it, leaving fewer than were
            // counted.
            if (!record) break;
            deliver(*record);
            delivered = true;
        }
        if (auto event = inbox_.take_event()) return event;
        if (delivered) continue;  // a callback may have posted an event
        if (desk_.now() >= deadline || inbox_.closed()) return std::nullopt;
        desk_.wait(deadline);
    }
}

// Turns one record into the real call. Runs on the waiting thread, no lock held.
void ClientSide::deliver(const CallbackRecord& record) {
    // Each record type needs a deliver_one overload, or this does not compile.
    std::visit([this](const auto& r) { deliver_one(r); }, record);
}

void ClientSide::deliver_one(const AxNotificationRecord& r) {
    // Checked at delivery, so a notification queued before its source was removed is not run.
    if (!source_active(r.source)) return;
    auto entry = callbacks_.find(r.callback);
    if (!entry) return;
    auto refcon = callbacks_.find(r.refcon);
    auto callback = CallbackTable::function_as<macos::AxObserverCallback>(*entry);
    callback(r.observer, r.element ? &*r.element : nullptr, r.notification,
             refcon ? refcon->first : nullptr);
}

void ClientSide::deliver_one(const ConnectionNotifyRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::ConnectionNotifyProc> (*entry)(
            r.type, r.data.data(), r.data.size(), entry->first);
}

void ClientSide::deliver_one(const DisplayReconfigurationRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::DisplayReconfigurationProc> (*entry)(r.display, r.flags,
                                                                               entry->first);
}

void ClientSide::deliver_one(const CarbonEventRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::CarbonEventHandler> (*entry)(r.event, entry->first);
}

void ClientSide::deliver_one(const KvoRecord& r) {
    // Both stored pointers go back to the callback, one as its first argument and the other as its
    // last.
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::KvoCallback> (*entry)(entry->first, r.key_path, r.pid,
                                                                r.change, entry->second);
}

void ClientSide::deliver_one(const NotificationRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::NotificationCallback> (*entry)(entry->first,
                                                                         r.notification);
}

void ClientSide::deliver_one(const TapEventRecord& r) {
    // An event passes unless a callback stops it, so a tap whose source or callback is gone does
    // not swallow input.
    bool passed = true;
    auto entry = callbacks_.find(r.callback);
    if (entry && source_active(r.source)) {
        auto callback = CallbackTable::function_as<macos::TapCallback>(*entry);
        // A null return from the tap callback means the event is to be dropped.
        passed = callback(r.event.type, r.event, entry->first) != nullptr;
    }
    // Outside the check above on purpose: a numbered event gets its verdict even when no callback
    // ran. A sequence of 0 gets none.
    if (r.sequence != 0) desk_.tap_verdict(r.sequence, passed);
}

void ClientSide::deliver_one(const MenuActionRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<macos::MenuActionCallback> (*entry)(entry->first, r.selector,
                                                                       r.tag);
}

void ClientSide::deliver_one(const HotKeyPressRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::HotKeyPressHandler>(*entry)(r.identity, entry->first);
}

void ClientSide::deliver_one(const AppNotificationRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::NotificationCallback>(*entry)(entry->first,
                                                                                    r.notification);
}

void ClientSide::deliver_one(const StatusItemClickRecord& r) {
    // The click itself is the whole message, so the callback receives only its stored pointer.
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::StatusItemAction>(*entry)(entry->first);
}

void ClientSide::deliver_one(const AppWindowEventRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::AppWindowEventHandler>(*entry)(r.event, entry->first);
}

void ClientSide::deliver_one(const AppMenuChoiceRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::MenuActionHandler>(*entry)(r.choice, entry->first);
}

void ClientSide::deliver_one(const UpdaterCanCheckRecord& r) {
    if (auto entry = callbacks_.find(r.callback))
        CallbackTable::function_as<korvix_app::ports::CanCheckForUpdatesObserver>(*entry)(r.can_check, entry->first);
}

}  // namespace korvix::sim
