#pragma once
// The system's global hot keys (Carbon's RegisterEventHotKey): a key code and
// a modifier mask registered under an identity (a four-character signature
// and a number), and one application-wide handler that hears the identity of
// each hot key pressed, on the main thread.

#include <cstdint>

#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

struct HotKeyTag;
using HotKeyRef = Handle<HotKeyTag>;

// EventHotKeyID.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// Carbon modifier bits.
namespace hot_key_modifier {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
}  // namespace hot_key_modifier

struct HotKeyRegistration {
    OsStatus status = os_status::noError;
    HotKeyRef ref;  // none when the registration failed
    friend bool operator==(const HotKeyRegistration&, const HotKeyRegistration&) = default;
};

// The press handler: the identity read from the event ('----', typeEventHotKeyID).
using HotKeyPressHandler = OsStatus (*)(const HotKeyID& pressed, void* context);

class HotKeysPort {
public:
    virtual ~HotKeysPort() = default;
    // InstallEventHandler on the application target for ('keyb', kEventHotKeyPressed).
    virtual OsStatus installHotKeyHandler(HotKeyPressHandler handler, void* context) = 0;
    virtual HotKeyRegistration registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                   HotKeyID identity, std::uint32_t options) = 0;
    virtual OsStatus unregisterEventHotKey(HotKeyRef ref) = 0;
};

}  // namespace korvix_app::ports
