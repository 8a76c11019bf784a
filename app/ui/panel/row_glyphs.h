#pragma once
// The glyph kinds behind the panel's row and tile glyph names.

#include <string_view>

#include "app/core/menu_panel/menu_popover_item.h"
#include "app/ui/glyphs/glyph_kind.h"

namespace korvix_ui::panel {

glyphs::GlyphKind glyphKind(korvix_app::menu_panel::RowGlyph glyph);
// A focused-window tile's glyph by its name ("floatWindow", "stack" ...).
glyphs::GlyphKind tileGlyphKind(std::string_view name);

}  // namespace korvix_ui::panel
