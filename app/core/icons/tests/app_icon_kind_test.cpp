/*
 * Checks the tile choice, the icon cache and the tile proportions without asking a desktop. The
 * choice is tested through a table of identifier and symbol pairs. The cache gets a lookup that
 * counts its calls, so the expected counts show which answers were kept and which were asked for
 * again; those steps build on each other and must stay in order.
 */
#include "app/core/icons/app_icon_kind.h"

#include <gtest/gtest.h>

#include "app/core/icons/app_icon_cache.h"
#include "app/core/icons/app_icon_tile_metrics.h"

namespace korvix_app::icons {
namespace {

TEST(AppIconKind, BundleIdentifiersFoldCaseAndWinOverSymbolsWhichCompareExactly) {
    struct Case {
        const char* bundleID;
        const char* symbol;
        AppIconKind expected;
    };
    const Case cases[] = {
        {"com.apple.Safari", "", AppIconKind::browser},
        {"COM.APPLE.DT.XCODE", "", AppIconKind::code},
        {"com.todesktop.230313mzl4w4u92", "", AppIconKind::code},
        {"dev.zed.Zed", "", AppIconKind::code},
        {"com.apple.Notes", "", AppIconKind::notes},
        {"company.thebrowser.Browser", "", AppIconKind::browser},
        {"com.apple.Music", "", AppIconKind::music},
        {"com.googlecode.iterm2", "", AppIconKind::terminal},
        {"com.mitchellh.ghostty", "", AppIconKind::terminal},
        {"com.apple.mail", "terminal", AppIconKind::mail},  // a known identifier beats the symbol
        {"com.apple.mail.helper", "", AppIconKind::app},    // exact identifiers only
        {"", "chevron.left.forwardslash.chevron.right", AppIconKind::code},
        {"", "note.text", AppIconKind::notes},
        {"", "compass", AppIconKind::browser},
        {"", "safari", AppIconKind::browser},
        {"", "Safari", AppIconKind::app},  // symbols keep their case
        {"", "music.note", AppIconKind::music},
        {"", "envelope.fill", AppIconKind::mail},
        {"", "doc.text.magnifyingglass", AppIconKind::research},
        {"org.example.unknown", "pencil", AppIconKind::write},
        {"org.example.unknown", "macwindow", AppIconKind::app},
    };
    for (const Case& c : cases) {
        // Names the pair in a failure message, since all rows share one expectation.
        SCOPED_TRACE(std::string(c.bundleID) + " / " + c.symbol);
        EXPECT_EQ(appIconKind(c.bundleID, c.symbol), c.expected);
    }
}

TEST(AppIconCache, AsksOncePerIdentifierKeepsMissesUntilForgottenAndHitsForGood) {
    // The lookup captures both variables by reference: the test reads the count between steps and
    // later flips the flag to make an application appear.
    int asked = 0;
    bool installed = false;
    AppIconCache<int> cache([&](const std::string& id) {
        ++asked;
        AppIconCache<int>::Entry entry;
        if (id == "com.example.present" || (installed && id == "com.example.later")) {
            entry.image = 7;
            entry.name = "Present";
        }
        return entry;
    });
    EXPECT_EQ(cache.entry("com.example.present").name, "Present");
    EXPECT_EQ(cache.entry("com.example.present").image, 7);
    EXPECT_TRUE(cache.entry("com.example.later").miss());
    EXPECT_TRUE(cache.entry("com.example.later").miss());
    // Four calls, two questions: one for each identifier, with the repeats answered from the kept
    // entries, the miss included.
    EXPECT_EQ(asked, 2);

    // An empty identifier is a miss without asking; the case of an identifier is kept.
    EXPECT_TRUE(cache.entry("").miss());
    EXPECT_TRUE(cache.entry("COM.EXAMPLE.PRESENT").miss());
    // The upper-case spelling is a new key and adds the third question; the empty identifier adds
    // none.
    EXPECT_EQ(asked, 3);

    // The application arrives: the miss is asked again, the hit is not.
    installed = true;
    // Three misses go here: the later application, the empty identifier and the upper-case
    // spelling.
    cache.forgetMisses();
    EXPECT_EQ(cache.entry("com.example.later").image, 7);
    EXPECT_EQ(cache.entry("com.example.present").image, 7);
    // Just the later application was asked about again, 3 + 1; the hit outlived the forgetting.
    EXPECT_EQ(asked, 4);
    EXPECT_TRUE(cache.entry("COM.EXAMPLE.PRESENT").miss());
    EXPECT_TRUE(cache.entry("COM.EXAMPLE.PRESENT").miss());
    // The upper-case miss was forgotten too, so its first call asks once more and its second finds
    // the new entry.
    EXPECT_EQ(asked, 5);
}

TEST(AppIconCache, WithoutALookupEveryIdentifierIsAMissUntilOneIsInstalled) {
    AppIconCache<int> cache;
    EXPECT_TRUE(cache.entry("com.apple.Safari").miss());
    // Installing a lookup has to clear the entries: the miss kept by the line above would
    // otherwise still answer for this identifier.
    cache.setLookup([](const std::string&) { return AppIconCache<int>::Entry{1, "Safari"}; });
    EXPECT_EQ(cache.entry("com.apple.Safari").image, 1);
}

TEST(AppIconTileMetrics, ScaleWithTheSizeAndSmallCompassesHaveNoTicks) {
    auto at64 = AppIconTileMetrics::forSize(64);
    EXPECT_DOUBLE_EQ(at64.side, 52.48);
    EXPECT_DOUBLE_EQ(at64.radius, 52.48 * 0.225);
    EXPECT_DOUBLE_EQ(at64.borderWidth, 1.0);  // clamped from 1.05
    EXPECT_DOUBLE_EQ(AppIconTileMetrics::forSize(16).borderWidth, 0.5);  // clamped from 0.26
    // 27 and 28 sit on either side of the threshold, which itself counts as large enough.
    EXPECT_FALSE(AppIconTileMetrics::forSize(27).compassTicks);
    EXPECT_TRUE(AppIconTileMetrics::forSize(28).compassTicks);
}

}  // namespace
}  // namespace korvix_app::icons
