/*
 * Maps the core's glyph names to drawable kinds, with a switch for RowGlyph values and a table
 * search for tile names, and answers with the app glyph when nothing matches.
 */
#include "app/ui/panel/row_glyphs.h"

namespace korvix_ui::panel {

using glyphs::GlyphKind;
using korvix_app::menu_panel::RowGlyph;

GlyphKind glyphKind(RowGlyph glyph) {
    // Has no default case on purpose of checking: a compiler that warns about unhandled
    // enumerators can then point out a RowGlyph added without a line here.
    switch (glyph) {
        case RowGlyph::profiles: return GlyphKind::profiles;
        case RowGlyph::layout: return GlyphKind::layout;
        case RowGlyph::general: return GlyphKind::general;
        case RowGlyph::pauseCircle: return GlyphKind::pauseCircle;
        case RowGlyph::undo: return GlyphKind::undo;
        case RowGlyph::overview: return GlyphKind::overview;
        case RowGlyph::more: return GlyphKind::more;
        case RowGlyph::minimap: return GlyphKind::minimap;
        case RowGlyph::tutorial: return GlyphKind::tutorial;
        case RowGlyph::cheatSheet: return GlyphKind::cheatSheet;
        case RowGlyph::dock: return GlyphKind::dock;
        case RowGlyph::updates: return GlyphKind::updates;
        case RowGlyph::feedback: return GlyphKind::feedback;
        case RowGlyph::arrowRight: return GlyphKind::arrowRight;
        case RowGlyph::rules: return GlyphKind::rules;
        case RowGlyph::app: return GlyphKind::app;
        case RowGlyph::search: return GlyphKind::search;
    }
    // Reached only by a value that none of the cases names.
    return GlyphKind::app;
}

GlyphKind tileGlyphKind(std::string_view name) {
    struct Named {
        std::string_view name;
        GlyphKind kind;
    };
    static constexpr Named tiles[] = {
        {"floatWindow", GlyphKind::floatWindow}, {"fullWidth", GlyphKind::fullWidth},
        {"stack", GlyphKind::stack},             {"unstack", GlyphKind::unstack},
        {"tabs", GlyphKind::tabs},               {"fullScreen", GlyphKind::fullScreen},
        {"minimize", GlyphKind::minimize},       {"center", GlyphKind::center},
    };
    // The match is exact and case-sensitive: "stack" gives GlyphKind::stack, while "Stack" falls
    // through to the app glyph.
    for (const auto& tile : tiles)
        if (tile.name == name) return tile.kind;
    return GlyphKind::app;
}

}  // namespace korvix_ui::panel
