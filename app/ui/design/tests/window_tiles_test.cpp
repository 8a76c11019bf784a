/*
 * Checks a painted window tile and the button built around such a tile. The painting is judged by
 * rendering into an image and probing it, either for a colour at one point or for how many pixels
 * in a small area differ from the fill. The button is tested without being shown, through its
 * name, checked state and click callback. Probe positions depend on the margin of 10 that
 * paintTileImage leaves around a tile.
 */
#include <gtest/gtest.h>


#include "app/ui/design/mini_window_tile.h"
#include "app/ui/design/strip_tile_button.h"
#include "app/ui/design/tests/design_test_support.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {
namespace {

using korvix_app::strip::StripModel;
using theme::Appearance;
using theme::Theme;
using probe::near;
using probe::pixelAt;

StripModel::Window tileWindow(std::int64_t id, bool focused, std::string name = "Safari") {
    return {id, "com.apple.Safari", "safari", std::move(name), focused};
}

// Leaves 10 points free on each side, so tile coordinates are shifted by 10 in the picture. A 120
// by 90 tile gives 140 by 110 points, or 280 by 220 pixels at the default ratio of 2.
QImage paintTileImage(const MiniWindowTile& tile, QSizeF size, const Appearance& look) {
    return probe::renderPainting(QSize(int(size.width()) + 20, int(size.height()) + 20), [&](QPainter& p) {
        tile.paint(p, QRectF(QPointF(10, 10), size), look);
    });
}

// Inked pixels in a logical rectangle: anything clearly darker than the ground.
int tileInkedPixels(const QImage& image, QRectF area, const QColor& ground) {
    int count = 0;
    const qreal r = image.devicePixelRatio();
    for (int y = int(area.top() * r); y < int(area.bottom() * r); ++y)
        for (int x = int(area.left() * r); x < int(area.right() * r); ++x)
            if (!near(image.pixelColor(x, y), ground, 24)) ++count;
    return count;
}

TEST(MiniWindowTile, FocusDrawsTheBrandBorderOnTheElevatedFillInBothAppearances) {
    for (const Appearance& look : {Appearance::light(), Appearance::dark()}) {
        SCOPED_TRACE(look.name.toStdString());
        MiniWindowTile focused{tileWindow(1, true)};
        QImage image = paintTileImage(focused, {120, 90}, look);
        // The border's middle, 0.75 points inside the left edge.
        EXPECT_TRUE(near(pixelAt(image, 10.5, 55), Theme::brand().resolve(look), 40));
        // A point well inside the tile but off the centred icon, so the fill itself is read. The
        // tolerance of 6 is tight because no edge is near.
        EXPECT_TRUE(near(pixelAt(image, 40, 20), Theme::elevated().resolve(look), 6));

        MiniWindowTile plain{tileWindow(2, false)};
        image = paintTileImage(plain, {120, 90}, look);
        // The tolerance is wider than the 40 used for the focused tile, so no colour can satisfy
        // both checks.
        EXPECT_FALSE(near(pixelAt(image, 10.5, 55), Theme::brand().resolve(look), 60));
    }
}

TEST(MiniWindowTile, BadgeDotsAndNameAppearOnlyWhereTheTileHasRoom) {
    const Appearance look = Appearance::light();
    // Unfocused tiles are filled with the card colour, so whatever stands out from it is a badge,
    // a dot or part of the name.
    const QColor ground = Theme::card().resolve(look);
    struct Case {
        const char* what;
        QSizeF size;
        std::optional<std::int64_t> badge;
        bool badgeShown;
        bool dotsShown;
        bool nameShown;
    };
    // The limits show in pairs: a badge of 1 is left out though there is room for it, and at 75
    // high the badge and dots still fit while the name does not.
    const Case cases[] = {
        {"roomy", {140, 100}, 3, true, true, true},
        {"badge of one", {140, 100}, 1, false, true, true},
        {"43 high: compact", {140, 43}, 3, false, false, false},
        {"too short across for a name", {140, 75}, 3, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MiniWindowTile tile{tileWindow(1, false, "Safari")};
        tile.badge = c.badge;
        tile.showsName = true;
        tile.iconSize = 24;
        QImage image = paintTileImage(tile, c.size, look);
        const double right = 10 + c.size.width(), bottom = 10 + c.size.height();
        // The badge sits in the lower right corner. For the 140 by 100 tile, right is 150 and
        // bottom 110, so the area starts at (128, 92).
        EXPECT_EQ(tileInkedPixels(image, QRectF(right - 22, bottom - 18, 16, 12), ground) > 10, c.badgeShown);
        // The dots sit in the upper left corner, so this strip begins 6 points inside the tile on
        // both axes, clear of its border.
        EXPECT_EQ(tileInkedPixels(image, QRectF(16, 16, 20, 4), ground) > 4, c.dotsShown);
        // The name sits under the centred icon, whose foot is 12 points below the middle without it.
        const double below = 10 + c.size.height() / 2 + 14;
        // The icon is 24 high, so a centred one ends 12 below the middle and the area begins 2
        // points under that. For the 140 by 100 tile it covers x 60 to 100 and y 74 to 80. An icon
        // moved up to make room leaves the name in this band.
        EXPECT_EQ(tileInkedPixels(image, QRectF(10 + c.size.width() / 2 - 20, below, 40, 6), ground) > 10,
                  c.nameShown);
    }
}

// Puts tiles of several shapes side by side for the eye: focused and plain, with a badge, with a
// segment, very small, and with a name far too long for its width.
TEST(MiniWindowTile, ASheetOfTilesInBothAppearances) {
    struct Sample {
        QRectF rect;
        StripModel::Window window;
        std::optional<std::int64_t> badge;
        std::optional<korvix_app::strip::Segment> segment;
    };
    const Sample samples[] = {
        {{10, 10, 140, 100}, tileWindow(1, true, "Safari"), std::nullopt, std::nullopt},
        {{160, 10, 140, 100}, {2, "com.apple.Terminal", "terminal", "Terminal", false}, 3, std::nullopt},
        {{310, 10, 200, 100}, {3, "com.apple.Notes", "note.text", "Notes", false}, std::nullopt,
         korvix_app::strip::Segment{100, 196}},
        {{520, 10, 60, 40}, {4, "com.apple.mail", "envelope", "Mail", true}, 2, std::nullopt},
        {{520, 60, 60, 50}, {5, "", "macwindow", "A very long application name", false}, std::nullopt, std::nullopt},
    };
    probe::PaintedView sheet(QSize(590, 120), [&](QPainter& p) {
        // The look is read inside the paint function and not captured, so each gallery picture is
        // drawn in the appearance current at that moment.
        const Appearance look = Appearance::current();
        p.fillRect(QRectF(0, 0, 590, 120), Theme::canvas().resolve(look));
        for (const Sample& sample : samples) {
            MiniWindowTile tile{sample.window};
            tile.iconSize = 28;
            tile.badge = sample.badge;
            tile.showsName = true;
            tile.segment = sample.segment;
            tile.paint(p, sample.rect, look);
        }
    });
    // Two pictures are expected from one call, one for each appearance.
    EXPECT_EQ(korvix_ui::testing::saveToGallery(sheet, "design/window-tiles").size(), 2u);
}

TEST(StripTileButton, CarriesTheTilesIdentifierLabelAndFocusAndReportsClicks) {
    StripModel model;
    StripModel::Column a, b;
    a.windows = {tileWindow(11, false, "Notes")};
    b.windows = {tileWindow(12, true, "Mail & Co"), tileWindow(13, false)};
    // Windows are numbered across columns in order, 11, 12 and 13, which makes window 12 the
    // second of three.
    model.columns = {a, b};
    std::vector<std::int64_t> clicked;
    StripTileButton button(model, model.columns[1].windows[0], [&](std::int64_t id) { clicked.push_back(id); });
    button.resize(60, 40);
    EXPECT_EQ(button.objectName(), QString("strip.window.12"));
    EXPECT_EQ(button.accessibleName(), QString("Mail & Co, window 2 of 3"));
    EXPECT_TRUE(button.isChecked());

    button.click();
    EXPECT_EQ(clicked, (std::vector<std::int64_t>{12}));
    // A checkable Qt button would normally flip on a click. This one stays checked because its
    // state mirrors the model's focus, which the click has not changed.
    EXPECT_TRUE(button.isChecked());  // a click does not take focus by itself

    // A new model moves the same widget on: new position, focus elsewhere.
    model.columns.erase(model.columns.begin());
    button.follow(model, model.columns[0].windows[0]);
    EXPECT_EQ(button.accessibleName(), QString("Mail & Co, window 1 of 2"));
    model.columns[0].windows[0].focused = false;
    button.follow(model, model.columns[0].windows[0]);
    EXPECT_FALSE(button.isChecked());
}

}  // namespace
}  // namespace korvix_ui::design
