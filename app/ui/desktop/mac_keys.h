#pragma once
// The desktop's keyboard in Qt's terms: a macOS virtual key code (kVK_...) and
// CGEventFlags become the Qt key and modifiers a widget sees, as Qt itself
// reads them on a Mac: Command is Qt::ControlModifier and Control is
// Qt::MetaModifier, so QKeySequence::Find (Ctrl+F on Linux) is Command-F.

#include <QString>
#include <Qt>
#include <cstdint>

namespace korvix_ui::desktop {

Qt::KeyboardModifiers qtModifiers(std::uint64_t cgEventFlags);

// The Qt key of a key code; `characters` (what the key typed) names the key of
// a character key, so a letter typed on another layout is still its letter.
// Qt::Key_unknown for a key code Qt has no name for and no character.
int qtKey(std::uint16_t keyCode, const QString& characters);

}  // namespace korvix_ui::desktop
