/*
 * Tests the drawn application tiles, the keeping of rendered tiles, and the lookup that supplies
 * real icons and names. Most checks render into an image and compare single pixels with a computed
 * colour, or compare whole images. The lookup is set globally through AppIcons, so tests that need
 * one install a fake and the fixture takes it out again afterwards.
 */
#include "app/ui/design/app_icons.h"

#include <gtest/gtest.h>

#include "app/ui/design/app_icon_tile.h"
#include "app/ui/design/tests/design_test_support.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {
namespace {

using korvix_app::icons::AppIconKind;
using probe::near;
using probe::pixelAt;

// Mixes two 0xRRGGBB colours channel by channel, with t running from 0 at the top to 1 at the
// bottom. Halfway between 0x3A3A3C and 0x1C1C1E this gives (43, 43, 45).
QColor iconGroundMix(unsigned top, unsigned bottom, double t) {
    auto channel = [&](int shift) {
        double a = (top >> shift) & 0xff, b = (bottom >> shift) & 0xff;
        return int(std::lround(a + (b - a) * t));
    };
    return QColor(channel(16), channel(8), channel(0));
}

class AppIconsTest : public ::testing::Test {
protected:
    // A fake lookup may hold references to its test's local variables, so it must not stay
    // installed for the next test.
    void TearDown() override { AppIcons::setLookup({}); }
};

TEST_F(AppIconsTest, EachKindDrawsItsOwnGroundBelowItsGlyph) {
    struct Case {
        AppIconKind kind;
        unsigned top, bottom;
    };
    const Case cases[] = {
        {AppIconKind::code, 0x2B3640, 0x11171C},  {AppIconKind::notes, 0xFFFDF5, 0xFFFDF5},
        {AppIconKind::browser, 0xF4F9FF, 0xD3E5FA}, {AppIconKind::music, 0xFF6A88, 0xD61F4F},
        {AppIconKind::terminal, 0x3A3A3C, 0x1C1C1E}, {AppIconKind::mail, 0x5AC8FA, 0x0A84FF},
        {AppIconKind::research, 0x8E8E93, 0x5A5A60}, {AppIconKind::write, 0x8E8E93, 0x5A5A60},
        {AppIconKind::app, 0x8E8E93, 0x5A5A60},
    };
    // At 64 points the tile is 52.48 square from 5.76; 54 lies low in its ground, below every glyph.
    const double t = (54.5 - 5.76) / 52.48;
    // The pixel in row 54 is measured at its centre, 54.5, which makes t about 0.929. For the code
    // tile the expected colour is then roughly (19, 25, 31).
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QImage image = probe::renderPainting(QSize(64, 64), [&](QPainter& p) {
            AppIconTile{c.kind, "macwindow", 64}.paint(p, QRectF(0, 0, 64, 64));
        });
        EXPECT_TRUE(near(pixelAt(image, 32, 54), iconGroundMix(c.top, c.bottom, t), 6)) << pixelAt(image, 32, 54).name().toStdString();
        // The corner outside the rounded tile stays clear but for the shadow.
        EXPECT_LT(pixelAt(image, 0.5, 0.5).alpha(), 20);
    }
}

// paint() may reuse a kept tile while draw() draws afresh. Demanding identical images at both
// densities catches a tile kept at ratio 1 being reused at ratio 2, or one symbol's tile being
// used for the other.
TEST_F(AppIconsTest, AKeptTileIsTheTileDrawnAfreshForItsOwnSymbolSizeAndDensity) {
    auto image = [](AppIconTile tile, bool kept, qreal ratio) {
        return probe::renderPainting(QSize(40, 40), [&](QPainter& p) {
            if (kept)
                tile.paint(p, QRectF(0, 0, 40, 40));
            else
                tile.draw(p, QRectF(0, 0, 40, 40));
        }, ratio);
    };
    for (qreal ratio : {1.0, 2.0}) {
        for (const char* symbol : {"macwindow", "pencil"}) {
            const AppIconTile tile{AppIconKind::app, symbol, 40};
            image(tile, true, ratio);  // now kept
            EXPECT_EQ(image(tile, true, ratio), image(tile, false, ratio)) << symbol << " at " << ratio;
        }
    }
    // Shows that the two symbols really look different; otherwise the comparisons above could not
    // reveal a mix-up between them.
    EXPECT_NE(image({AppIconKind::app, "macwindow", 40}, true, 2), image({AppIconKind::app, "pencil", 40}, true, 2));
}

TEST_F(AppIconsTest, EveryKindAtSmallMiddleAndLargeSizes) {
    const double sizes[] = {16, 28, 64};
    // Nine columns and three rows of 72-point cells plus a margin of 8 make a sheet of 656 by 224.
    probe::PaintedView sheet(QSize(9 * 72 + 8, 3 * 72 + 8), [&](QPainter& p) {
        p.fillRect(QRectF(0, 0, 9 * 72 + 8, 3 * 72 + 8), theme::Theme::canvas().resolve(theme::Appearance::current()));
        int column = 0;
        for (AppIconKind kind : korvix_app::icons::allAppIconKinds) {
            for (int row = 0; row < 3; ++row) {
                const double size = sizes[row];
                // Centres each tile in a 64-point square: a 16-point tile is moved in by (64 - 16)
                // / 2 = 24 on both axes.
                AppIconTile{kind, "macwindow", size}.paint(
                    p, QRectF(8 + column * 72 + (64 - size) / 2, 8 + row * 72 + (64 - size) / 2, size, size));
            }
            ++column;
        }
    });
    EXPECT_EQ(korvix_ui::testing::saveToGallery(sheet, "design/app-icon-tiles").size(), 2u);
}

// Follows one identifier from a miss to a hit, with asked counting how often the lookup is really
// consulted. The order matters: the icon becomes available before the misses are forgotten, to
// show that availability alone changes nothing.
TEST_F(AppIconsTest, TheRealIconWinsAndAnApplicationLaunchedLaterGetsItsIconAfterTheMissesAreForgotten) {
    QImage red(32, 32, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    bool installed = false;
    int asked = 0;
    AppIcons::setLookup([&](const std::string& id) {
        ++asked;
        AppIcons::Entry entry;
        if (id == "com.example.editor" && installed) {
            entry.image = red;
            entry.name = "Editor";
        }
        return entry;
    });
    AppIconView view("com.example.editor", "pencil", 40);
    EXPECT_EQ(view.size(), QSize(40, 40));
    // Not installed: the drawn tile of the symbol (the grey ground of a writing tile).
    QImage before = probe::renderWidget(view);
    // The ground keeps the proportions of the 64-point tile: 0.09 of 40 is the 3.6 inset and 0.82
    // of 40 the 32.8 side, so t is about 0.942 here.
    EXPECT_TRUE(near(pixelAt(before, 20, 34), iconGroundMix(0x8E8E93, 0x5A5A60, (34.5 - 3.6) / 32.8), 8));
    probe::renderWidget(view);
    // Two paintings led to one question, so a miss is remembered as well.
    EXPECT_EQ(asked, 1);

    installed = true;
    probe::renderWidget(view);
    EXPECT_EQ(asked, 1);  // the miss is kept until a launch is reported
    AppIcons::forgetMisses();
    QImage after = probe::renderWidget(view);
    EXPECT_TRUE(near(pixelAt(after, 20, 34), Qt::red, 2));
    EXPECT_TRUE(near(pixelAt(after, 1, 1), Qt::red, 2));  // stretched to the whole frame
    EXPECT_EQ(AppIcons::entry("com.example.editor").name, "Editor");
    // One question for the miss and one for the hit; reading the name through entry() used the
    // remembered result.
    EXPECT_EQ(asked, 2);
    // Decorative: nothing for automation to list.
    EXPECT_TRUE(view.objectName().isEmpty());
    EXPECT_TRUE(view.accessibleName().isEmpty());
}

// Views name another application as the Mac does, else by its identifier:
// also when the name the desktop gives is empty.
TEST_F(AppIconsTest, AnApplicationIsNamedByItsNameElseItsIdentifier) {
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    AppIcons::setLookup([icon](const std::string& bundleID) {
        AppIcons::Entry entry;
        if (bundleID == "com.example.named") entry = {icon, "Named"};
        // Has an image but no name, unlike the missing identifier below, which gets a wholly empty
        // entry; both must fall back to the identifier.
        if (bundleID == "com.example.blank") entry = {icon, ""};
        return entry;
    });
    EXPECT_EQ(applicationName("com.example.named"), "Named");
    EXPECT_EQ(applicationName("com.example.blank"), "com.example.blank");
    EXPECT_EQ(applicationName("com.example.missing"), "com.example.missing");
}

}  // namespace
}  // namespace korvix_ui::design
