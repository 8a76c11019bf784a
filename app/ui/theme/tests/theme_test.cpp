// The design tokens against appearances, the theme's tables (shadows, display
// sizes, serif coverage) and the keycaps' sizes and reading.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <QApplication>
#include <QFontInfo>
#include <QWidget>

#include "app/ui/theme/keycap.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::theme {
namespace {

// QColor keeps each channel in 16 bits, in steps of about 0.000015, so the tolerance of 1e-4
// absorbs the rounding yet still tells apart tokens that differ in the third decimal.
void expectComponents(const QColor& color, Rgba expected) {
    EXPECT_NEAR(color.redF(), expected[0], 1e-4);
    EXPECT_NEAR(color.greenF(), expected[1], 1e-4);
    EXPECT_NEAR(color.blueF(), expected[2], 1e-4);
    EXPECT_NEAR(color.alphaF(), expected[3], 1e-4);
}

// Checks the choice itself with isDark() and its effect with the canvas colour. The high-contrast
// name must count as dark like its plain form, while unknown names fall back to the light values.
TEST(DesignTokens, ResolveToTheDarkValuesOnlyForTheDarkAppearances) {
    struct Case {
        const char* appearance;
        bool dark;
    };
    for (const Case& c : {Case{Appearance::aqua, false}, Case{Appearance::vibrantLight, false},
                          Case{Appearance::darkAqua, true}, Case{Appearance::vibrantDark, true},
                          Case{"NSAppearanceNameAccessibilityHighContrastDarkAqua", true},
                          Case{"SomeFutureAppearance", false}, Case{"", false}}) {
        // Names the case in a failure message, since the checks in the loop share the same lines.
        SCOPED_TRACE(c.appearance);
        Appearance appearance{c.appearance};
        EXPECT_EQ(appearance.isDark(), c.dark);
        expectComponents(DS::Color::canvas().resolve(appearance),
                         c.dark ? Rgba{0.0706, 0.0706, 0.0784, 1.0} : Rgba{0.9804, 0.9765, 0.9647, 1.0});
    }
    EXPECT_EQ(Appearance{"SomeFutureAppearance"}.bestMatch(), QString());
}

TEST(DesignTokens, SoftJadeKeepsTheHueOfJadeWithItsOwnAlpha) {
    for (Appearance appearance : {Appearance::light(), Appearance::dark()}) {
        QColor jade = DS::Color::jade().resolve(appearance);
        QColor soft = DS::Color::jadeSoft().resolve(appearance);
        // rgb() leaves the alpha out, so this compares red, green and blue alone; the alpha is
        // checked on the next line.
        EXPECT_EQ(jade.rgb(), soft.rgb());
        EXPECT_NEAR(soft.alphaF(), appearance.isDark() ? 0.14 : 0.08, 1e-4);
    }
    expectComponents(DS::Color::warn().resolve(Appearance::dark()), {1.0, 0.7098, 0.2784, 1.0});
    expectComponents(DS::Color::onJade().resolve(Appearance::dark()), {0.0431, 0.0588, 0.1412, 1.0});
}

// DynamicColor's equality covers the light and the dark value, so one comparison per pair holds
// for both looks without resolving anything.
TEST(ThemeColors, MapOntoTheirTokens) {
    struct Case {
        const DynamicColor& theme;
        const DynamicColor& token;
    };
    for (const Case& c : {Case{Theme::link(), DS::Color::jade()}, Case{Theme::brand(), DS::Color::jade()},
                          Case{Theme::caution(), DS::Color::warn()}, Case{Theme::card(), DS::Color::raised()},
                          Case{Theme::raisedPane(), DS::Color::raised()},
                          Case{Theme::sidebar(), DS::Color::elevated()}, Case{Theme::desk(), DS::Color::sunken()},
                          Case{Theme::sage(), DS::Color::inkMuted()}, Case{Theme::onBrand(), DS::Color::onJade()},
                          Case{Theme::heroInk(), DS::Color::ink()}, Case{Theme::jadeSoft(), DS::Color::jadeSoft()}})
        EXPECT_EQ(c.theme, c.token);
    // In the dark look the highlight is fully transparent, so painting it there shows nothing.
    EXPECT_EQ(Theme::highlight().resolve(Appearance::dark()).alpha(), 0);
    EXPECT_EQ(Theme::line(), Theme::lineStrong());
}

// Level -3 must give the same light shadow as level 1, and level 7 the same first two numbers as
// level 4: levels outside the range take the nearest end instead of failing.
TEST(Elevation, ShadowsByLevelClampAtBothEnds) {
    struct Case {
        int level;
        bool dark;
        Elevation::Shadow shadow;
    };
    for (const Case& c : {Case{-3, false, {1, 1, 0.06}}, Case{0, true, {1, 1, 0.4}}, Case{1, false, {1, 1, 0.06}},
                          Case{2, true, {9, 6, 0.45}}, Case{3, false, {20, 16, 0.12}}, Case{4, true, {40, 32, 0.65}},
                          Case{7, false, {40, 32, 0.18}}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(Elevation::shadow(c.level, c.dark), c.shadow);
    }
    EXPECT_EQ(Elevation::borderColor(true), Theme::lineStrong());
    EXPECT_EQ(Elevation::borderColor(false), Theme::line());
}

// A size belongs to the band whose lower end it reaches: 34 is already a large title, 33.9 still a
// title. Above the top band nothing changes, so 60 gives the same font as 34.
TEST(Typeface, DisplaySizesFallIntoBandsWhateverTheWeight) {
    struct Case {
        double size;
        FontSpec font;
    };
    for (const Case& c : {Case{34, {TextStyle::largeTitle, QFont::Bold}}, Case{60, {TextStyle::largeTitle, QFont::Bold}},
                          Case{33.9, {TextStyle::title, QFont::DemiBold}}, Case{28, {TextStyle::title, QFont::DemiBold}},
                          Case{22, {TextStyle::title2, QFont::DemiBold}}, Case{17, {TextStyle::title3, QFont::DemiBold}},
                          Case{16, {TextStyle::headline, QFont::DemiBold}}}) {
        SCOPED_TRACE(c.size);
        // Three weights far apart must give the same font, as the band alone decides it.
        for (double weight : {0.0, 0.3, 0.8}) EXPECT_EQ(Typeface::display(c.size, weight), c.font);
    }
    EXPECT_TRUE(Typeface::key().monospaced);
}

// As on a Mac, a point of text is a point of a window: body text 13 points
// high is 13 high on screen, and a widget that names no font gets the
// system's 13 points.
TEST(Typeface, APointOfTextIsAPointOfAWindow) {
    QWidget window;
    // Qt turns points into pixels as points × DPI / 72. At 72, 13 points are 13 pixels; at 96 they
    // would be about 17, and the checks below would fail.
    EXPECT_EQ(window.logicalDpiY(), 72);
    for (const TextStyle style : {TextStyle::footnote, TextStyle::body, TextStyle::title}) {
        const QFont font = FontSpec{style}.font();
        EXPECT_EQ(QFontInfo(font).pixelSize(), int(Typeface::pointSize(style))) << Typeface::pointSize(style);
    }
    EXPECT_EQ(QFontInfo(window.font()).pixelSize(), 13);
}

// The codes are compared exactly and by case, so "arabic" and "AR" count as covered though "ar"
// does not. A part after a hyphen does not bring coverage back: "vi-VN" and "zh-Hant" stay
// uncovered.
TEST(FontRegistry, TheSerifCoversEveryLanguageButNineExactlyAndTheirRegionalForms) {
    struct Case {
        const char* code;
        bool covered;
    };
    for (const Case& c : {Case{"en", true}, Case{"pt-BR", true}, Case{"arabic", true}, Case{"AR", true},
                          Case{"ar", false}, Case{"zh-Hant", false}, Case{"uk", false}, Case{"ja", false},
                          Case{"vi-VN", false}, Case{"", true}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(FontRegistry::serifCovers(c.code), c.covered);
    }
}

TEST(FontRegistry, AMissingFontLeavesTheSystemFontInPlace) {
    // Starts from a cleared registry, so the result does not rest on fonts that an earlier test
    // registered.
    FontRegistry::resetForTesting();
    FontRegistry::registerBundledFonts(std::filesystem::path("/nonexistent/korvix-resources"));
    EXPECT_FALSE(FontRegistry::serifAvailable());
    EXPECT_TRUE(FontRegistry::serifFamily().isEmpty());
}

TEST(FontRegistry, AFontFileThatDoesNotLoadIsNoSerif) {
    FontRegistry::resetForTesting();
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    auto folder = std::filesystem::temp_directory_path() / ("korvix-fonts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "fonts");
    {
        // The inner block closes the stream, so the junk is on disk before the registry looks for
        // the file.
        std::ofstream junk(folder / "fonts" / "InstrumentSerif-Regular.ttf");
        junk << "not a font";
    }
    FontRegistry::registerBundledFonts(folder);
    EXPECT_FALSE(FontRegistry::serifAvailable());
    // Reached even when the check above fails, because EXPECT lets the test go on where ASSERT
    // would leave it.
    std::filesystem::remove_all(folder);
}

TEST(FontRegistry, WithoutTheBundledSerifTheSystemsStandInServesAndAJunkFileIsPassedOver) {
    FontRegistry::resetForTesting();
    auto folder = std::filesystem::temp_directory_path() / ("korvix-standin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream junk(folder / "junk.otf");
        junk << "not a font";
    }
    std::vector<std::filesystem::path> standIns{folder / "missing.otf", folder / "junk.otf"};
    for (const auto& path : FontRegistry::systemStandIns()) standIns.push_back(path);
    FontRegistry::registerBundledFonts(folder, standIns);
    // The setup script installs the stand-in's package.
    EXPECT_TRUE(FontRegistry::serifAvailable());
    EXPECT_TRUE(FontRegistry::serifFamily().contains("Garamond")) << FontRegistry::serifFamily().toStdString();
    std::filesystem::remove_all(folder);
    FontRegistry::resetForTesting();
}

TEST(Keycaps, AreAtLeastTwentyHighWithInsetsAndReadAsOneSpokenChord) {
    Keycap single("H");
    // 30 is the least width of 20 plus the inset of 5 on both sides.
    EXPECT_GE(single.sizeHint().width(), 30);
    EXPECT_GE(single.sizeHint().height(), 20);
    Keycap wide("Space");
    // Holds only when "Space" measures more than the floor of 20; below it both keys would come
    // out 30 wide.
    EXPECT_GT(wide.sizeHint().width(), single.sizeHint().width());

    // The whole application is turned right to left while the row is built, so the order checked
    // below shows that the row keeps its own direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    KeycapRow row({"⌃", "⌥", "H"});
    // The row is never shown, so this is what runs its layout and gives the keys the positions
    // compared below.
    row.adjustSize();
    // Restored before the first ASSERT, which would leave the test on failure and keep later tests
    // right to left.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    auto caps = row.findChildren<Keycap*>(QString(), Qt::FindDirectChildrenOnly);
    // Stops here if a key is missing, as the lines below index the list up to 2.
    ASSERT_EQ(caps.size(), 3);
    EXPECT_EQ(caps[0]->label(), "⌃");
    EXPECT_LT(caps[0]->geometry().x(), caps[1]->geometry().x());
    EXPECT_LT(caps[1]->geometry().x(), caps[2]->geometry().x());
    EXPECT_EQ(row.accessibleName(), "Control Option H");
    // Each Keycap names itself by its label when built; the row must have emptied that name, or
    // the keys would be read out besides the chord.
    for (Keycap* cap : caps) EXPECT_TRUE(cap->accessibleName().isEmpty());

    // A chord without keys gives a row with no children and no name, not an error.
    KeycapRow empty({});
    EXPECT_TRUE(empty.accessibleName().isEmpty());
    EXPECT_TRUE(empty.findChildren<Keycap*>().isEmpty());
}

}  // namespace
}  // namespace korvix_ui::theme
