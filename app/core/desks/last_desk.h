#pragma once
// The desk last on screen and when it was recorded, as kept in
// "last-desk.json" so the windows can be put back after the Mac restarts; the
// rule that decides whether it is put back; the boot time as a date.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/desks/work_desk.h"
#include "app/core/runtime/clock.h"
#include "base/result.h"

namespace korvix_app::desks {

struct LastDesk {
    static constexpr std::size_t maxFileSize = 1'048'575;
    static constexpr std::string_view fileName = "last-desk.json";
    // What a write of the last desk killed part-way leaves in the data folder.
    static bool isLeftover(std::string_view name);

    WorkDesk desk;
    runtime::WallTime savedAt;  // written as seconds since 1970, with a fraction

    // Compact JSON, keys sorted at every level.
    korvix::Result<std::string> encoded() const;
    // Nothing for a file that is too large, damaged, of another shape or whose
    // desk is outside the limits.
    static std::optional<LastDesk> decode(std::string_view bytes);

    friend bool operator==(const LastDesk&, const LastDesk&) = default;
};

struct LastDeskPolicy {
    // How long a replay after start-up keeps looking for the desk's windows.
    static constexpr int patienceSeconds = 90;
    // Only a desk recorded before the last boot, and only when the user wants it.
    static bool shouldReplay(runtime::WallTime savedAt, std::optional<runtime::WallTime> bootedAt, bool enabled);
};

struct BootTime {
    // The kernel's boot time (whole seconds and microseconds since 1970) as a
    // date; nothing when the seconds are below 1.
    static std::optional<runtime::WallTime> fromTimeValue(std::int64_t seconds, std::int64_t microseconds);
};

}  // namespace korvix_app::desks
