#pragma once
// The one vocabulary of icons: views hold a glyph kind, the kind names the
// symbol that draws it (the system symbol library's name, kept so the names
// read the same as on a Mac), and a change notice takes its glyph from the
// kind of change. Drawing is glyph_painter.h's.

#include <array>
#include <cstdint>
#include <string_view>

#include "app/core/notices/change_hud_event.h"

namespace korvix_ui::glyphs {

enum class GlyphKind : std::uint8_t {
    general, layout, displays, shortcuts, rules, profiles, appearance, diagnostics, undo, minimap, overview,
    tutorial, cheatSheet, feedback, power, updates, search, chevron, check, more, dock, floatWindow, fullWidth,
    stack, unstack, tabs, fullScreen, minimize, center,
    close, clear, warning, error, info, pause, pauseCircle, play, trash, remove, hint, app, returnKey, person, desk,
    vertical, horizontal, workspace, sendToWorkspace, compress, plus, chevronDown, arrowLeft, arrowRight, arrowUp,
    arrowDown, swapH, swapV, eye, eyeOff,
};

inline constexpr std::size_t glyphKindCount = 59;

// Every kind, in declaration order.
const std::array<GlyphKind, glyphKindCount>& allGlyphKinds();
std::string_view symbol(GlyphKind kind);
// The glyph of a change notice; only its kind of change counts.
GlyphKind glyphFor(const korvix_app::notices::ChangeHUDEvent& event);

}  // namespace korvix_ui::glyphs
