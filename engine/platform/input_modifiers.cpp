/*
 * Reads an event's flag word as a ModifierMask and compares it with a configured chord through
 * modifiers_match. The strict reading takes sided keys from the device bits. held_modifiers starts
 * from that reading and fills in kinds known only by their generic flag, so a change to
 * modifiers_from_flags affects both tests.
 */
#include "engine/platform/input_modifiers.h"

#include <array>

#include "engine/platform/macos/input_tap_port.h"

namespace korvix_engine::platform {

namespace flag = macos::event_flag;
using config::ModifierMask;

namespace {

constexpr std::uint64_t kFnAlone = flag::secondary_fn | flag::non_coalesced;

struct DeviceBit {
    std::uint64_t flag;
    ModifierMask key;
};

constexpr std::array<DeviceBit, 8> kDeviceBits = {{
    {flag::left_control, ModifierMask::LCTRL},
    {flag::left_shift, ModifierMask::LSHIFT},
    {flag::right_shift, ModifierMask::RSHIFT},
    {flag::left_command, ModifierMask::LCMD},
    {flag::right_command, ModifierMask::RCMD},
    {flag::left_option, ModifierMask::LALT},
    {flag::right_option, ModifierMask::RALT},
    {flag::right_control, ModifierMask::RCTRL},
}};

struct GenericFlag {
    std::uint64_t flag;
    ModifierMask kind;
};

constexpr std::array<GenericFlag, 4> kGenericFlags = {{
    {flag::shift, ModifierMask::SHIFT},
    {flag::control, ModifierMask::CTRL},
    {flag::option, ModifierMask::ALT},
    {flag::command, ModifierMask::CMD},
}};

}  // namespace

ModifierMask modifiers_from_flags(std::uint64_t flags) {
    // Equality, not a bit test: fn together with another flag falls through to the device bits, so
    // fn with left shift reads as LSHIFT alone.
    if (flags == kFnAlone) return ModifierMask::FN;
    ModifierMask pressed;
    for (const auto& bit : kDeviceBits)
        if (flags & bit.flag) pressed |= bit.key;
    return pressed;
}

ModifierMask held_modifiers(std::uint64_t flags) {
    ModifierMask pressed = modifiers_from_flags(flags);
    for (const auto& generic : kGenericFlags) {
        // Decided per kind: a shift flag beside LSHIFT adds nothing, whereas a command flag
        // without a command device bit adds both command keys.
        if ((flags & generic.flag) && (pressed & generic.kind).empty()) pressed |= generic.kind;
    }
    return pressed;
}

bool chord_pressed(ModifierMask chord, std::uint64_t flags) {
    return config::modifiers_match(chord, modifiers_from_flags(flags));
}

bool modifier_held(ModifierMask chord, std::uint64_t flags) {
    return config::modifiers_match(chord, held_modifiers(flags));
}

}  // namespace korvix_engine::platform
