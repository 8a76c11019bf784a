/*
 * Checks the path from a stored language choice to the text shown: plural categories, placeholder
 * filling, language matching, and the localiser that combines them. The first tests call pure
 * functions with fixed inputs. The localiser tests write JSON tables into a scratch folder, build
 * a Localizer over that folder with in-memory settings, and call reset after changing a setting or
 * a table. The last test works on the process-wide localiser and has to restore it, because other
 * tests in the same program share it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/plural_rules.h"
#include "app/core/localization/safe_format.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::localization {
namespace {

// Writes a translation table (and its language folder) under `resources`.
void putTable(const std::filesystem::path& resources, const std::string& language, const std::string& json) {
    // Existing folders are no error here, so a test can write tables for several languages, or
    // again for the same one.
    std::filesystem::create_directories(resources / (language + ".lproj"));
    korvix::testing::put_file(resources / (language + ".lproj") / "Localizable.json", json);
}

TEST(PluralRules, CategoriesPerLanguage) {
    struct Case {
        std::string_view language;
        std::int64_t count;
        PluralCategory category;
    };
    using enum PluralCategory;
    // The numbers sit on the edges of the rules: 11, 12, 14 and 111 end like singular or few
    // counts but are many in Russian, and 21 is one in Russian yet many in Polish. "xx" stands for
    // a language without a rule, and "pt-BR" and "zh-Hans" check that the part after "-" is
    // ignored.
    const std::vector<Case> cases = {
        {"en", 1, one},     {"en", -1, one},     {"en", 0, other},    {"en", 2, other},
        {"de", 1, one},     {"xx", 1, one},      {"xx", 5, other},
        {"fr", 0, one},     {"fr", 1, one},      {"fr", 2, other},    {"pt-BR", 0, one},
        {"hi", 1, one},     {"ja", 1, other},    {"zh-Hans", 1, other}, {"id", 1, other},
        {"ru", 1, one},     {"ru", 21, one},     {"ru", 101, one},    {"ru", 2, few},
        {"ru", 3, few},     {"ru", 4, few},      {"ru", 22, few},     {"ru", 5, many},
        {"ru", 11, many},   {"ru", 12, many},    {"ru", 14, many},    {"ru", 111, many},
        {"uk", 0, many},
        {"pl", 1, one},     {"pl", 22, few},     {"pl", 21, many},    {"pl", 12, many},
        {"cs", 3, few},     {"cs", 5, other},    {"cs", 1, one},
        {"ar", 0, zero},    {"ar", 1, one},      {"ar", 2, two},      {"ar", 103, few},
        {"ar", 111, many},  {"ar", 100, other},  {"ar", 102, other},  {"ar", -3, few},
        // The most negative count has a magnitude, too (…808 ends in 8).
        {"ru", std::numeric_limits<std::int64_t>::min(), many},
        {"en", std::numeric_limits<std::int64_t>::min(), other},
    };
    for (const Case& c : cases) {
        // The language and count are added to the message because the categories alone would not
        // tell which row failed.
        EXPECT_EQ(PluralRules::category(c.count, c.language), c.category)
            << c.language << " " << c.count;
    }
    EXPECT_EQ(rawValue(few), "few");
}

TEST(SafeFormat, OnlyCountAndTextPlaceholdersAreReplaced) {
    EXPECT_EQ(formatCount("%d rules", 3), "3 rules");
    // A single count serves each of the four placeholders, whatever its length modifier, and the
    // sign is kept.
    EXPECT_EQ(formatCount("%ld / %lld / %1$d / %i", -7), "-7 / -7 / -7 / -7");
    EXPECT_EQ(formatCount("100%% of %d", 2), "100% of 2");
    // A translation with a wrong specifier stays text; nothing is read for it.
    EXPECT_EQ(formatCount("%s %n %@ %x %", 5), "%s %n %@ %x %");
    // The specifiers arrive inside the argument, so they must come out untouched.
    EXPECT_EQ(formatText("Applied the %@ profile.", "%d %s"), "Applied the %d %s profile.");
    // formatText knows "%@" alone, so the integer placeholder survives, just as formatCount leaves
    // "%@" in place above.
    EXPECT_EQ(formatText("%1$@ and %d", "Work"), "Work and %d");
}

TEST(SafeFormat, SeveralCountsInTurnOrByPosition) {
    const std::int64_t counts[] = {2, 4};
    EXPECT_EQ(formatCounts("Desk: %d of %d placed", counts), "Desk: 2 of 4 placed");
    EXPECT_EQ(formatCounts("%2$d total, %1$lld placed", counts), "4 total, 2 placed");
    // More placeholders than counts, or a position past them: left as written.
    EXPECT_EQ(formatCounts("%d %d %d %3$d %s", counts), "2 4 %d %3$d %s");
    // With no counts "%%" still collapses to "%", while "%d" has nothing to take and remains.
    EXPECT_EQ(formatCounts("100%% %d", std::span<const std::int64_t>{}), "100% %d");

    // The second text looks like a placeholder itself, which would show up if replacements were
    // scanned again.
    const std::string_view texts[] = {"Stack", "%@"};
    EXPECT_EQ(formatTexts("%@ (shortcut %@)", texts), "Stack (shortcut %@)") << "a text is data, not a format";
    // "%2$@" takes the second text without using a turn, so the plain "%@" at the end still starts
    // with the first one, "Stack".
    EXPECT_EQ(formatTexts("%2$@ ← %1$@ %@", texts), "%@ ← Stack Stack");
}

TEST(AppLanguages, ListSupportedCodesAndDirection) {
    ASSERT_EQ(AppLanguages::all().size(), 25u);
    EXPECT_EQ(AppLanguages::all().front().code, "en");
    EXPECT_EQ(AppLanguages::all()[5].code, "pt-BR");
    EXPECT_EQ(AppLanguages::all().back().code, "zh-Hant");
    EXPECT_EQ(AppLanguages::supported("pt-BR"), "pt-BR");
    // Codes must match in case as well; a miss gives "system" rather than the closest code.
    EXPECT_EQ(AppLanguages::supported("pt-br"), "system");
    EXPECT_EQ(AppLanguages::supported("xx"), "system");
    EXPECT_EQ(AppLanguages::supported(std::nullopt), "system");
    EXPECT_TRUE(AppLanguages::isRTL("ar"));
    // Hebrew is written right to left, but "he" is not a language the application offers, as the
    // next test shows, and the expected answer is false.
    EXPECT_FALSE(AppLanguages::isRTL("he"));
}

TEST(AppLanguages, BestMatchFollowsThePreferenceOrder) {
    using Prefs = std::vector<std::string>;
    // Both entries have a match, so this pins down that the earlier one wins.
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"de-DE", "en-US"}), "de");
    // An entry without a match is skipped, and a locale name with an underscore and an encoding
    // suffix is still understood.
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"he-IL", "fr_CA.UTF-8"}), "fr");
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"pt-PT"}), "pt-BR");
    // For Chinese the region decides the script when none is given: TW leads to Hant, and CN below
    // to Hans. An explicit script such as zh-Hant-HK is kept.
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"zh-TW"}), "zh-Hant");
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"zh_CN.UTF-8"}), "zh-Hans");
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"zh-Hant-HK"}), "zh-Hant");
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"no"}), "nb");
    // Neither an unsupported language nor the "C" locale yields a default; the answer is absent,
    // as it is for an empty list.
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{"he", "C"}), std::nullopt);
    EXPECT_EQ(AppLanguages::bestMatch(Prefs{}), std::nullopt);
}

// A localiser over translation tables in a private folder.
struct LocalizerFixture : ::testing::Test {
    korvix::testing::ScratchFolder resources;
    // Shared with the localiser, so a test can change the stored choice after make() and have it
    // seen at the next reset.
    std::shared_ptr<defaults::MemoryUserDefaults> defaults =
        std::make_shared<defaults::MemoryUserDefaults>();
    // Read through the callback in make(), so assigning a new list takes effect without building
    // another localiser.
    std::vector<std::string> preferred{"de-DE"};

    std::unique_ptr<Localizer> make() {
        // The callback captures the fixture, so the localiser must not outlive it; the tests hold
        // it in a local variable.
        return std::make_unique<Localizer>(Localizer::Environment{
            defaults, [this] { return preferred; }, resources.path()});
    }
};

TEST_F(LocalizerFixture, SystemChoiceFollowsThePreferredLanguagesAndReadsTheirTable) {
    putTable(resources.path(), "de", R"({"Settings": "Einstellungen", "n": 5})");
    auto localizer = make();
    EXPECT_EQ(localizer->code(), "de");
    EXPECT_EQ(localizer->localized("Settings"), "Einstellungen");
    // A key the table lacks is shown as it stands, which is the English text.
    EXPECT_EQ(localizer->localized("Quit"), "Quit");
    EXPECT_EQ(localizer->localized("n"), "n");  // not a text: ignored

    defaults->setString(AppLanguages::defaultsKey, "xx");  // unknown: counts as "system"
    localizer->reset();
    EXPECT_EQ(localizer->code(), "de");

    // With no supported language among the preferences, the code falls back to English.
    preferred = {"he"};
    localizer->reset();
    EXPECT_EQ(localizer->code(), "en");
}

// The steps build on each other: first no folder, then the name as written, then the lower-case
// name, which must win while both exist. Where the file system ignores case the two names are one
// folder, so the order of lookup is exercised only where case counts.
TEST_F(LocalizerFixture, LanguageFolderIsLookedUpInLowerCaseThenAsWritten) {
    defaults->setString(AppLanguages::defaultsKey, "pt-BR");
    auto localizer = make();
    // No folder at all: English texts while the code stays pt-BR.
    EXPECT_EQ(localizer->code(), "pt-BR");
    EXPECT_EQ(localizer->localized("Settings"), "Settings");

    putTable(resources.path(), "pt-BR", R"({"Settings": "as written"})");
    localizer->reset();
    EXPECT_EQ(localizer->localized("Settings"), "as written");

    putTable(resources.path(), "pt-br", R"({"Settings": "lower case"})");
    localizer->reset();
    EXPECT_EQ(localizer->localized("Settings"), "lower case");
}

TEST_F(LocalizerFixture, AnUnreadableTableShowsEnglish) {
    // Broken JSON must cost only the translations: the language code stays "de" while the texts
    // fall back to their keys.
    putTable(resources.path(), "de", "{not json");
    auto localizer = make();
    EXPECT_EQ(localizer->code(), "de");
    EXPECT_EQ(localizer->localized("Settings"), "Settings");
}

TEST_F(LocalizerFixture, PluralVariantsFallBackToOtherAndThenToTheKey) {
    putTable(resources.path(), "ru", R"({
        "%d rules#one": "%d правило", "%d rules#few": "%d правила", "%d rules#other": "%d правил",
        "%d pt#other": "%d пт", "Bad#other": "%s%n%d"})");
    defaults->setString(AppLanguages::defaultsKey, "ru");
    auto localizer = make();
    // Russian puts 21 in one, 3 in few and 5 in many, so these three counts reach "#one", "#few"
    // and, for lack of "#many", "#other".
    EXPECT_EQ(localizer->localizedPlural("%d rules", 21), "21 правило");
    EXPECT_EQ(localizer->localizedPlural("%d rules", 3), "3 правила");
    EXPECT_EQ(localizer->localizedPlural("%d rules", 5), "5 правил");  // no #many: #other
    // 1 belongs to one in Russian, but this key has only an "#other" variant.
    EXPECT_EQ(localizer->localizedPlural("%d pt", 1), "1 пт");
    EXPECT_EQ(localizer->localizedPlural("%d windows", 2), "2 windows");  // no entry: the key
    // Only "%d" is filled; the specifiers before it come from the table and have to stay plain
    // text.
    EXPECT_EQ(localizer->localizedPlural("Bad", 1), "%s%n1");

    defaults->setString(AppLanguages::defaultsKey, "en");
    localizer->reset();
    // The scratch folder has no English table, so the key itself is the format and keeps its
    // plural wording even for 1.
    EXPECT_EQ(localizer->localizedPlural("%d rules", 1), "1 rules");
}

// The application's own English table: one of a counted thing reads in the singular.
TEST(EnglishTable, CountedTextsHaveTheirSingular) {
    auto defaults = std::make_shared<defaults::MemoryUserDefaults>();
    defaults->setString(AppLanguages::defaultsKey, "en");
    // No preference callback and an empty path are given, so the singular forms expected below do
    // not come from a table written by a test.
    Localizer english({defaults, nullptr, {}});
    const struct {
        const char* key;
        std::int64_t count;
        const char* shown;
    } cases[] = {
        {"Arranging %d windows", 1, "Arranging 1 window"},
        {"Arranging %d windows", 3, "Arranging 3 windows"},
        {"Arranging %d windows", 0, "Arranging 0 windows"},
        {"%d rules", 1, "1 rule"},
        {"%d rules", 2, "2 rules"},
        {"Includes a Dock of %d apps", 1, "Includes a Dock of 1 app"},
        {"Includes a Dock of %d apps", 12, "Includes a Dock of 12 apps"},
    };
    for (const auto& c : cases) EXPECT_EQ(english.localizedPlural(c.key, c.count), c.shown) << c.key << " " << c.count;
}

TEST(SharedLocalizer, SelectingALanguageResolvesAgain) {
    korvix::testing::ScratchFolder resources;
    putTable(resources.path(), "fr", R"({"Space": "Espace"})");
    putTable(resources.path(), "ar", R"({"Space": "مسافة"})");
    // A reference to the process-wide object that L and LPlural use, which is why the environment
    // is put back at the end.
    Localizer& shared = Localizer::shared();
    // The settings store is null, yet the select call further down must still switch the language.
    shared.setEnvironment({nullptr, [] { return std::vector<std::string>{"ar"}; }, resources.path()});
    EXPECT_EQ(L("Space"), "مسافة");
    // "system" stands for the language in effect, so the answer is true under Arabic and turns
    // false once French is selected.
    EXPECT_TRUE(AppLanguages::isRTL("system"));
    AppLanguages::select("fr");
    EXPECT_EQ(AppLanguages::currentCode(), "fr");
    EXPECT_EQ(L("Space"), "Espace");
    EXPECT_FALSE(AppLanguages::isRTL("system"));
    // French counts 0 as one, but the French table has no entry for this key, so the key is
    // formatted instead.
    EXPECT_EQ(LPlural("%d rules", 0), "0 rules");
    shared.setEnvironment({});  // back to English for the other tests
    EXPECT_EQ(L("Space"), "Space");
}

}  // namespace
}  // namespace korvix_app::localization
