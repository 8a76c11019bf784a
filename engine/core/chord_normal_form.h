#pragma once
// The normal form in which two chord texts are compared as text: spaces
// removed, lower-cased, modifier words sorted. "ctrl + alt - h" and "Alt+Ctrl+H"
// both become "alt+ctrl-h". Aliases are not resolved here (see key_chord.h).

#include <string>
#include <string_view>

namespace korvix_engine::core {

std::string normalize_chord(std::string_view chord);

}  // namespace korvix_engine::core
