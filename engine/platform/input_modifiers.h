#pragma once
// Which modifier keys an input event reports, and the two ways the tap compares
// them with a configured chord: a key binding wants exactly its chord (sided or
// side-less per kind), and a held modifier (drag, scroll) also counts a kind whose
// event reports only the kind's generic flag as both of its keys.

#include <cstdint>

#include "engine/core/modifier_mask.h"

namespace korvix_engine::platform {

// The event's modifiers from its flags: exactly 0x800100 (the fn key alone) is FN;
// otherwise the device bits of the low 16 bits give the sided keys, never FN.
config::ModifierMask modifiers_from_flags(std::uint64_t flags);

// The pressed set of a held-modifier test: modifiers_from_flags, plus both keys of
// every kind whose generic flag is set while the event names neither of its keys.
config::ModifierMask held_modifiers(std::uint64_t flags);

// Whether a key press with these flags triggers a binding of `chord`.
bool chord_pressed(config::ModifierMask chord, std::uint64_t flags);
// Whether the configured modifier `chord` is held according to these flags.
bool modifier_held(config::ModifierMask chord, std::uint64_t flags);

}  // namespace korvix_engine::platform
