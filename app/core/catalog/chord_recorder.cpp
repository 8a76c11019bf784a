/*
 * Maps a key code to its name, then decides in order: unknown key, cancel, missing modifier, or a
 * chord text whose modifiers always come as ctrl, alt, cmd, shift, whatever order they were
 * pressed in.
 */
#include "app/core/catalog/chord_recorder.h"

#include "app/core/keys/key_catalog.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

ChordRecording ChordRecorder::interpret(std::uint16_t keyCode, bool control, bool option, bool command,
                                        bool shift) {
    const auto& names = keys::KeyCatalog::namesByKeyCode();
    auto name = names.find(keyCode);
    if (name == names.end()) return {ChordRecording::Invalid{ChordRecording::Issue::unsupportedKey}};
    const std::string& key = name->second;
    // Has to precede the modifier rule, which would otherwise refuse a bare escape as
    // needsModifier. With control held it goes on and is recorded as "ctrl+escape".
    if (key == "escape" && !control && !option && !command && !shift) return {ChordRecording::Cancel{}};
    // Shift alone makes a shortcut only with a function key.
    if (!control && !option && !command && !(shift && keys::KeyCatalog::functionKeys().contains(key)))
        return {ChordRecording::Invalid{ChordRecording::Issue::needsModifier}};
    std::string chord;
    if (control) chord += "ctrl+";
    if (option) chord += "alt+";
    if (command) chord += "cmd+";
    if (shift) chord += "shift+";
    return {ChordRecording::Chord{chord + key}};
}

}  // namespace korvix_app::catalog
