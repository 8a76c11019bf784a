#pragma once
// A callback the simulated desktop owes one client. Records are queued per
// client and turned into real calls by that client, on its main thread, inside
// its run-loop wait. They name callbacks by the client's own tokens, never by
// pointers, so they can cross a socket.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/core/ports/app_windows_port.h"
#include "app/core/ports/hot_keys_port.h"
#include "app/core/ports/main_menu.h"
#include "app/core/ports/notifications_port.h"
#include "app/core/ports/updater_port.h"
#include "engine/platform/macos/accessibility_port.h"
#include "engine/platform/macos/input_tap_port.h"
#include "engine/platform/macos/process_port.h"
#include "engine/platform/macos/workspace_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;

struct AxNotificationRecord {
    macos::RunLoopSourceRef source;  // the observer's source
    std::uint64_t callback = 0;      // token of the observer's callback
    macos::ObserverRef observer;
    std::optional<macos::AxElement> element;
    std::string notification;
    std::uint64_t refcon = 0;  // token of the refcon given when added
};

struct ConnectionNotifyRecord {
    std::uint64_t callback = 0;  // token of (proc, context)
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct DisplayReconfigurationRecord {
    std::uint64_t callback = 0;  // token of (proc, context)
    macos::DisplayId display = 0;
    std::uint32_t flags = 0;
};

struct CarbonEventRecord {
    std::uint64_t callback = 0;     // token of (handler, context)
    macos::EventHandlerRef handler;  // the installation it came through
    macos::CarbonEvent event;
};

struct KvoRecord {
    std::uint64_t callback = 0;  // token of (callback, observer, context)
    std::string key_path;
    macos::Pid pid = 0;
    macos::KvoChange change;
};

struct NotificationRecord {
    std::uint64_t callback = 0;  // token of (callback, observer)
    macos::NotificationCenter center{};
    macos::Notification notification;
};

struct TapEventRecord {
    macos::RunLoopSourceRef source;  // the tap's source
    std::uint64_t callback = 0;      // token of (callback, user)
    macos::TapRef tap;
    std::uint64_t sequence = 0;  // answered with the verdict
    macos::CgEvent event;
};

struct MenuActionRecord {
    std::uint64_t callback = 0;  // token of (callback, target)
    std::string selector;
    std::int64_t tag = 0;
};

// The menu-bar application's callbacks: a hot key pressed, a notification of
// its centres, a click on its status item.
struct HotKeyPressRecord {
    std::uint64_t callback = 0;  // token of (handler, context)
    korvix_app::ports::HotKeyID identity;
};

struct AppNotificationRecord {
    std::uint64_t callback = 0;  // token of (callback, observer)
    korvix_app::ports::NotificationCenter center{};
    korvix_app::ports::Notification notification;
};

struct StatusItemClickRecord {
    std::uint64_t callback = 0;  // token of (action, target)
};

// An item of the application's menus chosen.
struct AppMenuChoiceRecord {
    std::uint64_t callback = 0;  // token of (handler, context)
    korvix_app::ports::MenuChoice choice;
};

// Input for one of the application's own windows (or a press outside them).
struct AppWindowEventRecord {
    std::uint64_t callback = 0;  // token of (handler, context)
    korvix_app::ports::AppWindowEvent event;
};

// A new value of an updater's "can check for updates".
struct UpdaterCanCheckRecord {
    std::uint64_t callback = 0;  // token of (observer, context)
    bool can_check = false;
};

using CallbackRecord = std::variant<AxNotificationRecord, ConnectionNotifyRecord,
                                    DisplayReconfigurationRecord, CarbonEventRecord, KvoRecord,
                                    NotificationRecord, TapEventRecord, MenuActionRecord,
                                    HotKeyPressRecord, AppNotificationRecord, StatusItemClickRecord,
                                    AppWindowEventRecord, AppMenuChoiceRecord, UpdaterCanCheckRecord>;

// A registration the client has taken back. The records still queued for it are
// dropped, since the real system never calls back after a removal and the
// client may already have freed the context.
struct RemovedKvoObserver {
    std::uint64_t callback = 0;
    macos::Pid pid = 0;
    std::string key_path;
};
struct RemovedNotificationObserver {
    std::uint64_t callback = 0;
    macos::NotificationCenter center{};
};
struct RemovedEventHandler {
    macos::EventHandlerRef handler;
};
struct RemovedReconfigurationCallback {
    std::uint64_t callback = 0;
};
struct RemovedAppNotificationObserver {
    std::uint64_t callback = 0;
    korvix_app::ports::NotificationCenter center{};
};
// A status item gone, or its action replaced: its clicks still queued go too.
struct RemovedStatusItemAction {
    std::uint64_t callback = 0;
};
// The windows' input handler replaced or taken back.
struct RemovedAppWindowEventHandler {
    std::uint64_t callback = 0;
};
// The menus' action handler replaced or taken back.
struct RemovedAppMenuActionHandler {
    std::uint64_t callback = 0;
};
// An updater's observer replaced or ended.
struct RemovedUpdaterObserver {
    std::uint64_t callback = 0;
};
using Removal = std::variant<RemovedKvoObserver, RemovedNotificationObserver, RemovedEventHandler,
                             RemovedReconfigurationCallback, RemovedAppNotificationObserver,
                             RemovedStatusItemAction, RemovedAppWindowEventHandler, RemovedAppMenuActionHandler,
                             RemovedUpdaterObserver>;

// Whether the record was queued for the removed registration.
inline bool queued_for(const CallbackRecord& record, const Removal& removal) {
    struct Match {
        const CallbackRecord& record;
        bool operator()(const RemovedKvoObserver& removed) const {
            const auto* r = std::get_if<KvoRecord>(&record);
            return r && r->callback == removed.callback && r->pid == removed.pid &&
                   r->key_path == removed.key_path;
        }
        bool operator()(const RemovedNotificationObserver& removed) const {
            const auto* r = std::get_if<NotificationRecord>(&record);
            return r && r->callback == removed.callback && r->center == removed.center;
        }
        bool operator()(const RemovedEventHandler& removed) const {
            const auto* r = std::get_if<CarbonEventRecord>(&record);
            return r && r->handler == removed.handler;
        }
        bool operator()(const RemovedReconfigurationCallback& removed) const {
            const auto* r = std::get_if<DisplayReconfigurationRecord>(&record);
            return r && r->callback == removed.callback;
        }
        bool operator()(const RemovedAppNotificationObserver& removed) const {
            const auto* r = std::get_if<AppNotificationRecord>(&record);
            return r && r->callback == removed.callback && r->center == removed.center;
        }
        bool operator()(const RemovedStatusItemAction& removed) const {
            const auto* r = std::get_if<StatusItemClickRecord>(&record);
            return r && r->callback == removed.callback;
        }
        bool operator()(const RemovedAppWindowEventHandler& removed) const {
            const auto* r = std::get_if<AppWindowEventRecord>(&record);
            return r && r->callback == removed.callback;
        }
        bool operator()(const RemovedAppMenuActionHandler& removed) const {
            const auto* r = std::get_if<AppMenuChoiceRecord>(&record);
            return r && r->callback == removed.callback;
        }
        bool operator()(const RemovedUpdaterObserver& removed) const {
            const auto* r = std::get_if<UpdaterCanCheckRecord>(&record);
            return r && r->callback == removed.callback;
        }
    };
    return std::visit(Match{record}, removal);
}

}  // namespace korvix::sim
