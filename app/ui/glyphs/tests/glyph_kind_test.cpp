// The glyph vocabulary: symbol names (shared ones included), the glyph of each
// kind of change notice, and a drawing for every symbol.

#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "app/ui/glyphs/glyph_kind.h"
#include "app/ui/glyphs/glyph_painter.h"

namespace korvix_ui::glyphs {
namespace {

using Event = korvix_app::notices::ChangeHUDEvent;
using Code = korvix_app::engine_link::EngineNotice::Code;

// Pins down the mapping from glyph kinds to symbol names, from change notices to glyphs, and from
// symbols to drawings. The first and last tests walk the same list, allGlyphKinds(), so a kind
// added there is checked for a drawing without a new case. The tests share no state, and each
// table row is a small local Case that pairs an input with the expected answer.
TEST(GlyphKind, NamesItsSymbolInDeclarationOrderAndSomeKindsShareOne) {
    const auto& all = allGlyphKinds();
    // Fixed positions catch a kind inserted or moved in the list: one added before center, for
    // example, would push it from 28 to 29.
    EXPECT_EQ(all.front(), GlyphKind::general);
    EXPECT_EQ(all[28], GlyphKind::center);
    EXPECT_EQ(all[29], GlyphKind::close);
    EXPECT_EQ(all.back(), GlyphKind::eyeOff);
    struct Case {
        GlyphKind kind;
        std::string_view symbol;
    };
    for (const Case& c : {Case{GlyphKind::general, "gearshape"}, Case{GlyphKind::cheatSheet, "keyboard"},
                          Case{GlyphKind::shortcuts, "keyboard"}, Case{GlyphKind::rules, "macwindow.on.rectangle"},
                          Case{GlyphKind::floatWindow, "macwindow.on.rectangle"},
                          Case{GlyphKind::fullWidth, "arrow.left.and.right"},
                          Case{GlyphKind::horizontal, "arrow.left.and.right"},
                          Case{GlyphKind::center, "rectangle.center.inset.filled"},
                          Case{GlyphKind::error, "xmark.octagon.fill"}, Case{GlyphKind::eyeOff, "eye.slash"}})
        EXPECT_EQ(symbol(c.kind), c.symbol);
    std::set<std::string_view> symbols;
    for (GlyphKind kind : all) symbols.insert(symbol(kind));
    // Three names are used by two kinds each, so the set ends three short of the list. A fourth
    // shared name, or a pair split apart, changes the difference and fails here.
    EXPECT_EQ(symbols.size(), all.size() - 3);  // exactly the three shared pairs
}

// Sixteen kinds are each tried with three dock notes, 48 checks in all, so a dock note that swayed
// the glyph would show up.
TEST(GlyphKind, AChangeNoticeTakesItsGlyphFromItsKindOnly) {
    struct Case {
        Event::Kind kind;
        GlyphKind glyph;
    };
    for (const Case& c : {Case{Event::Direction{true}, GlyphKind::vertical},
                          Case{Event::Direction{false}, GlyphKind::horizontal},
                          Case{Event::Profile{"Work"}, GlyphKind::profiles},
                          Case{Event::Workspace{4, "Mail", true}, GlyphKind::sendToWorkspace},
                          Case{Event::Workspace{2, std::nullopt, false}, GlyphKind::workspace},
                          Case{Event::Desk{3, 3, {"Mail"}}, GlyphKind::desk},
                          Case{Event::Desk{2, 3, {}}, GlyphKind::warning},
                          Case{Event::Notice{Code::nothingToStack}, GlyphKind::unstack},
                          Case{Event::Notice{Code::stackFirst}, GlyphKind::stack},
                          Case{Event::Notice{Code::columnFull}, GlyphKind::compress},
                          Case{Event::Arranged{}, GlyphKind::layout}, Case{Event::Paused{}, GlyphKind::pause},
                          Case{Event::Resumed{}, GlyphKind::play}, Case{Event::Undone{}, GlyphKind::undo},
                          Case{Event::FeedbackSent{}, GlyphKind::check}, Case{Event::Off{}, GlyphKind::power}}) {
        // The loops run many cases through one expectation, so the trace names the expected symbol
        // when one fails.
        SCOPED_TRACE(std::string(symbol(c.glyph)));
        for (auto dock : {std::optional<Event::DockNote>{}, std::optional{Event::DockNote::changed},
                          std::optional{Event::DockNote::restored}})
            EXPECT_EQ(glyphFor(Event{c.kind, dock}), c.glyph);
    }
}

TEST(GlyphPainter, EverySymbolHasADrawingThatMarksItsRectangle) {
    for (GlyphKind kind : allGlyphKinds()) {
        SCOPED_TRACE(std::string(symbol(kind)));
        EXPECT_TRUE(hasDrawing(symbol(kind)));
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        // Starting from alpha 0 everywhere means that any pixel with alpha above 0 was put there
        // by the glyph.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintGlyph(painter, kind, QRectF(0, 0, 32, 32), Qt::black);
        // Painting is ended before the pixels are read back.
        painter.end();
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) inked += qAlpha(image.pixel(x, y)) > 0;
        // At least 11 of the 1024 pixels must be marked, which rules out an empty drawing or a
        // stray dot.
        EXPECT_GT(inked, 10);
    }
    // An unknown name must be refused, or the hasDrawing check in the loop would prove nothing.
    EXPECT_FALSE(hasDrawing("no.such.symbol"));
}

}  // namespace
}  // namespace korvix_ui::glyphs
