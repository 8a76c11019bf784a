#pragma once
// Plain values the application's ports share: process ids, the Carbon status
// codes, handles to the system's objects and the activation policies. Numbers
// match the system's own, so a logged code reads the same as on a Mac.

#include <cstdint>

namespace korvix_app::ports {

using Pid = std::int32_t;

// Carbon status (OSStatus).
using OsStatus = std::int32_t;
namespace os_status {
inline constexpr OsStatus noError = 0;
inline constexpr OsStatus paramError = -50;
inline constexpr OsStatus eventHotKeyExistsError = -9878;
inline constexpr OsStatus eventHotKeyInvalidError = -9879;
}  // namespace os_status

// An object the system hands out and takes back (a hot key, a status item, an
// accessibility element); the zero id names nothing.
template <class Tag>
struct Handle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
    friend auto operator<=>(const Handle&, const Handle&) = default;
};

// NSApplicationActivationPolicy.
enum class ActivationPolicy : std::int32_t { regular = 0, accessory = 1, prohibited = 2 };

}  // namespace korvix_app::ports
