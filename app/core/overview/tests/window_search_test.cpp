/*
 * Checks the window search from building entries to moving through results. Hand-made engine
 * states go through WindowSearch::entries to test order and location labels, and plain entry lists
 * go through WindowSearchIndex to test matching and ranking. A simpler scorer written here acts as
 * a second opinion on random lists. The last test follows SearchSelection as the results change
 * beneath it.
 */
#include "app/core/overview/window_search.h"

#include <gtest/gtest.h>

#include <random>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::overview {
namespace {

using engine_link::EngineState;

// The floating flag is set only when true, so the other windows also exercise the case of a
// missing value.
EngineState::ManagedWindow window(std::int64_t id, std::string app, std::optional<std::int64_t> display,
                                   std::optional<std::int64_t> workspace, bool floating = false) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.appName = std::move(app);
    w.bundleId = "com.example." + w.appName;
    w.displayId = display;
    w.workspace = workspace;
    if (floating) w.floating = true;
    return w;
}

// As with floating windows, an inactive display leaves its flag unset.
EngineState::Display display(std::int64_t id, std::string name, std::int64_t workspace, bool active = false) {
    EngineState::Display d;
    d.id = id;
    d.name = std::move(name);
    d.workspace = workspace;
    if (active) d.active = true;
    return d;
}

// A group without a workspace is allowed; its windows then fall back to their own.
EngineState::Group group(std::vector<std::int64_t> ids, std::int64_t display, std::optional<std::int64_t> workspace) {
    EngineState::Group g;
    g.windowIds = std::move(ids);
    g.displayId = display;
    g.workspace = workspace;
    return g;
}

// Two displays: Studio (second in the list, active, on workspace 2) and
// Built-in (on workspace 1), windows spread over workspaces 1 to 3.
EngineState twoDisplays() {
    EngineState s;
    // Without running set, entries() returns an empty list whatever windows are present.
    s.running = true;
    s.displays = {display(1, "Built-in", 1), display(2, "Studio", 2, true)};
    s.windows = {
        window(10, "Mail", 1, 1),                  // built-in, current workspace
        window(11, "Notes", 2, 3),                 // studio, other workspace
        window(12, "Safari", 2, 2),                // studio, current workspace
        window(13, "Music", 2, std::nullopt, true),  // studio, floating
        window(14, "Xcode", 2, 2),                 // studio, current, listed by no group
        window(15, "Terminal", std::nullopt, 5),   // no display at all
        window(16, "Maps", 2, 1),                  // studio, workspace of its group wins
    };
    // Strip order counts through the groups and skips repeats: 16 gets 0, 12 gets 1, 11 gets 2 and
    // 10 gets 3. The second mention of 12 neither moves it to display 1 nor uses up a number.
    s.groups = std::vector<EngineState::Group>{
        group({16, 12}, 2, 2),
        group({11}, 2, std::nullopt),  // the window's own workspace stands in
        group({10, 12}, 1, 1),         // 12 again: keeps its first record
    };
    return s;
}

std::vector<std::int64_t> idsOf(const std::vector<WindowSearchEntry>& entries) {
    std::vector<std::int64_t> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    return ids;
}

// These names differ from those in the state, which shows that labels come from this callback and
// not from Display::name.
std::string nameOf(std::int64_t display) { return display == 2 ? "Studio Display" : "Built-in Display"; }

TEST(WindowSearch, OrdersByDisplayWorkspaceFloatingAndStripOrder) {
    const EngineState s = twoDisplays();
    // Window 11 sits on workspace 3 while its display shows 2, so it ranks by its number, 3, ahead
    // of 15 with 5. Window 10 is on its display's current workspace, yet comes last because the
    // display is compared first.
    const auto entries = WindowSearch::entries(&s, {{12, "Apple \u2013 Start"}}, nameOf, {{3, "Ideas"}});
    // Active display (and 15, without a display): the current workspace in
    // strip order (16, 12), ungrouped 14, floating 13; then workspaces 3 and 5.
    // Then the built-in display.
    EXPECT_EQ(idsOf(entries), (std::vector<std::int64_t>{16, 12, 14, 13, 11, 15, 10}));

    const auto& safari = entries[1];
    EXPECT_EQ(safari.title, "Apple \u2013 Start");
    EXPECT_EQ(safari.workspace, 2);
    EXPECT_EQ(safari.location, (std::vector<std::string>{"Studio Display", "Workspace 2"}));
    // The title differs from the application name, so it becomes the heading and "Safari" moves to
    // the subtitle.
    EXPECT_EQ(safari.heading(), "Apple \u2013 Start");
    EXPECT_EQ(safari.subtitle(), "Safari \u00b7 Studio Display \u00b7 Workspace 2");
    EXPECT_EQ(safari.accessibilityLabel(), "Apple \u2013 Start, Safari, Studio Display, Workspace 2");

    const auto& music = entries[3];
    EXPECT_TRUE(music.isFloating);
    EXPECT_EQ(music.workspace, std::nullopt);
    EXPECT_EQ(music.location, (std::vector<std::string>{"Studio Display", "Floating"}));
    // A named workspace shows its number and name; one without a name shows "Workspace" and the
    // number.
    EXPECT_EQ(entries[4].location, (std::vector<std::string>{"Studio Display", "3 \u00b7 Ideas"}));
    EXPECT_EQ(entries[5].location, (std::vector<std::string>{"Workspace 5"}));  // no display known
    EXPECT_EQ(entries[0].workspace, 2);                                         // the group's workspace
}

TEST(WindowSearch, LocationsOnlyNameWhatTellsWindowsApart) {
    EngineState s = twoDisplays();
    // This removes Studio, the active display. The Built-in display left over shows workspace 1,
    // so it does not switch the workspace labels on either.
    s.displays.pop_back();  // one display: no display names
    for (auto& w : s.windows) w.workspace = 1;
    for (auto& g : *s.groups) g.workspace = 1;  // everything on workspace 1: no workspace labels
    for (const auto& e : WindowSearch::entries(&s, {}, nameOf, {})) {
        if (e.isFloating) {
            EXPECT_EQ(e.location, (std::vector<std::string>{"Floating"}));
        } else {
            EXPECT_TRUE(e.location.empty()) << e.id;
        }
    }

    const EngineState both = twoDisplays();
    // Two displays would call for display names, but without a callback that part is left out and
    // the workspace label remains.
    EXPECT_EQ(WindowSearch::entries(&both, {}, nullptr, {})[0].location, (std::vector<std::string>{"Workspace 2"}));

    EXPECT_TRUE(WindowSearch::entries(nullptr, {}, nameOf, {}).empty());
    s.running = false;
    EXPECT_TRUE(WindowSearch::entries(&s, {}, nameOf, {}).empty());
}

TEST(WindowSearch, TitlesThatOnlyRepeatTheApplicationAreNotShown) {
    WindowSearchEntry e;
    e.appName = "Safari";
    e.location = {"Studio Display", "Workspace 2"};
    // The comparison uses folded text, so "SAFARI" equals "Safari" and counts as a repeat of the
    // application name.
    e.title = "SAFARI";
    EXPECT_EQ(e.heading(), "Safari");
    EXPECT_EQ(e.subtitle(), "Studio Display \u00b7 Workspace 2");
    EXPECT_EQ(e.accessibilityLabel(), "Safari, Studio Display, Workspace 2");
    e.location.clear();
    EXPECT_EQ(e.subtitle(), "");

    // Outside text cannot reorder the composed line around it.
    e.title = "Report \u202Etxt.exe";
    e.appName = "Mail\u202E";
    EXPECT_EQ(e.subtitle(), "\u2068Mail\u2069");
    EXPECT_EQ(e.accessibilityLabel(), "\u2068Report txt.exe\u2069, \u2068Mail\u2069");
}

TEST(WindowSearch, FoldingIgnoresCaseDiacriticsWidthAndOuterSpace) {
    // Entries and queries go through the same folding, so a query "CAFÉ" can find a title "cafe
    // menu".
    EXPECT_EQ(WindowSearch::fold("  Caf\u00e9 "), "cafe");
    EXPECT_EQ(WindowSearch::fold("\uff21"), "a");
    EXPECT_EQ(WindowSearch::fold("\n"), "");
}

WindowSearchEntry entry(std::int64_t id, std::string app, std::string title) {
    WindowSearchEntry e;
    e.id = id;
    e.appName = std::move(app);
    e.title = std::move(title);
    return e;
}

TEST(WindowSearch, RanksApplicationPrefixesThenWordStartsThenSubstrings) {
    // The list order matters, because entries with equal scores must come out in it.
    const std::vector<WindowSearchEntry> list = {
        entry(1, "Pages", "My-document.pages"),
        entry(2, "Safari", "Apple \u2013 Start"),
        entry(3, "Finder", "cafe menu"),
        entry(4, "Documents Helper", ""),
    };
    struct Case {
        std::string query;
        std::vector<std::int64_t> expected;
    };
    // Scores add up over the words and the lowest total comes first. "safari start" scores 0 for
    // the application prefix plus 1 for a word of the title, and swapping the words gives the same
    // sum. A blank query returns the whole list.
    const Case cases[] = {
        {"saf", {2}},
        {"doc", {4, 1}},  // 4: the application starts with it (0); 1: a word of the title does (1)
        {"ume", {1, 4}},  // substrings score 2 alike: list order
        {"xyz", {}},
        {"safari start", {2}},
        {"start safari", {2}},
        {"CAF\u00c9", {3}},
        {"  \t ", {1, 2, 3, 4}},
        {"p", {1, 2, 4}},  // Pages starts with it; "Apple" and "Helper" only contain it
        {"-doc", {1}},     // not a word start: a substring
    };
    const WindowSearchIndex index(list);
    for (const Case& c : cases) EXPECT_EQ(idsOf(index.matches(c.query)), c.expected) << c.query;
    // The free function has to agree with an index built beforehand.
    EXPECT_EQ(idsOf(matches(list, "doc")), (std::vector<std::int64_t>{4, 1}));
}

// Oracle for random lists: an entry matches when every word occurs in its
// folded name or title; the score follows the three rules, ASCII only here.
int oracleScore(const WindowSearchEntry& e, const std::vector<std::string>& words) {
    const std::string app = WindowSearch::fold(e.appName), title = WindowSearch::fold(e.title);
    auto wordStart = [](const std::string& text, const std::string& w) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A word starts at the beginning of the text or after a character that is neither
            // letter nor digit, so "document" in "my-document" counts. The cast is needed because
            // std::isalnum is undefined for negative char values.
            const bool atStart = i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1]));
            if (atStart && std::isalnum(static_cast<unsigned char>(text[i])) && text.compare(i, w.size(), w) == 0) {
                bool alnum = true;
                for (char c : w) alnum = alnum && std::isalnum(static_cast<unsigned char>(c));
                if (alnum) return true;
            }
        }
        return false;
    };
    int score = 0;
    for (const std::string& w : words) {
        // A prefix of the application name adds nothing, which makes 0 the best score.
        if (app.rfind(w, 0) == 0) continue;
        if (wordStart(app, w) || wordStart(title, w)) {
            score += 1;
        } else if (app.find(w) != std::string::npos || title.find(w) != std::string::npos) {
            score += 2;
        } else {
            // One missing word rules the entry out. Real scores are 0 or more, so -1 cannot be
            // mistaken for one.
            return -1;
        }
    }
    return score;
}

TEST(WindowSearch, ResultsAreCompleteAndStablyRanked) {
    std::mt19937 random(11);
    // Few letters make matches frequent, while capitals, space, hyphen and period exercise folding
    // and word starts.
    const std::string alphabet = "abcAB -.1";
    auto text = [&](std::size_t maxLength) {
        std::string s;
        for (std::size_t n = random() % (maxLength + 1); n > 0; --n) s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<WindowSearchEntry> list;
        for (int i = 0; i < 40; ++i) list.push_back(entry(i, text(8), text(14)));
        const WindowSearchIndex index(list);
        for (int q = 0; q < 10; ++q) {
            const std::string query = text(6);
            std::vector<std::string> words;
            std::string current;
            // The added space ends the last word, which would otherwise be left in current and
            // lost.
            for (char c : WindowSearch::fold(query) + " ") {
                if (c == ' ') {
                    if (!current.empty()) words.push_back(current);
                    current.clear();
                } else {
                    current += c;
                }
            }
            std::vector<std::pair<int, std::int64_t>> expected;
            for (const auto& e : list) {
                // A query without words scores 0 for each entry, so the whole list is expected in
                // its own order.
                const int score = words.empty() ? 0 : oracleScore(e, words);
                if (score >= 0) expected.push_back({score, e.id});
            }
            // Only the scores are compared, so the sort must be stable to keep equal entries in
            // list order.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<std::int64_t> expectedIds;
            for (const auto& [score, id] : expected) expectedIds.push_back(id);
            ASSERT_EQ(idsOf(index.matches(query)), expectedIds) << "query '" << query << "'";
        }
    }
}

TEST(SearchSelection, FollowsTheTopResultUntilMoved) {
    const auto a = entry(1, "A", ""), b = entry(2, "B", ""), c = entry(3, "C", "");
    SearchSelection s;
    s.refresh({a, b, c});
    EXPECT_EQ(s, (SearchSelection{1, false}));
    s.move(SearchStep::down, {a, b, c});
    EXPECT_EQ(s, (SearchSelection{2, true}));
    s.refresh({c, b});
    EXPECT_EQ(s, (SearchSelection{2, true}));  // still there: kept
    // Window 2 has gone, so the selection returns to the top result and clears moved, ready to
    // follow the top again.
    s.refresh({c});
    EXPECT_EQ(s, (SearchSelection{3, false}));

    // The list is now 3 then 1, so up and first lead to 3, and down and last lead to 1.
    s.move(SearchStep::up, {c, a});
    EXPECT_EQ(s.id, 3);  // the first stays first
    s.move(SearchStep::last, {c, a});
    EXPECT_EQ(s.id, 1);
    s.move(SearchStep::down, {c, a});
    EXPECT_EQ(s.id, 1);  // the last stays last
    s.move(SearchStep::first, {c, a});
    EXPECT_EQ(s.id, 3);

    SearchSelection fresh;
    // Without an id the position counts as 0, so one step down reaches the second result.
    fresh.move(SearchStep::down, {a, b});
    EXPECT_EQ(fresh.id, 2);  // counts from the first result
    fresh.reset();
    fresh.move(SearchStep::down, {a});
    EXPECT_EQ(fresh.id, 1);
    // Moving through an empty list resets the selection, so neither the old id nor moved survives.
    fresh.move(SearchStep::down, {});
    EXPECT_EQ(fresh, SearchSelection{});
    fresh.refresh({});
    EXPECT_EQ(fresh, SearchSelection{});
}

}  // namespace
}  // namespace korvix_app::overview
