#pragma once
// Draws a glyph kind with QPainter: each symbol name of glyph_kind.h has a
// small line drawing of its own on a 16-unit grid, scaled into the rectangle
// given. No platform symbol font is needed.

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>
#include <string_view>

#include "app/ui/glyphs/glyph_kind.h"

namespace korvix_ui::glyphs {

// Whether a symbol name has a drawing of its own (else a neutral square is drawn).
bool hasDrawing(std::string_view symbol);
void paintGlyph(QPainter& painter, GlyphKind kind, const QRectF& rect, const QColor& color);
// The same by symbol name, with the line width on the 16-unit grid (1.4 is
// the regular weight; heavier for bolder symbols).
void paintSymbol(QPainter& painter, std::string_view symbol, const QRectF& rect, const QColor& color,
                 double lineWidth = 1.4);
// An icon of the glyph at the usual menu sizes.
QIcon glyphIcon(GlyphKind kind, const QColor& color);

}  // namespace korvix_ui::glyphs
