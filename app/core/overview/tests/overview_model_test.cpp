/*
 * Drives an OverviewModel as a user would and checks which window ends up highlighted or chosen
 * and whether the overview closes. The Opened fixture loads a strip of six windows, starts a
 * search on an engine state with the same windows, and records the model's callbacks. From there
 * the tests send commands or raw keys and set queries. The query decides which highlight a command
 * works on: selected() on the map while the query is blank, selection() on the results otherwise.
 * The remaining tests cover late titles, ending and restarting a search, and change announcements.
 */
#include "app/core/overview/overview_model.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/engine_state.h"
#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::overview {
namespace {

using engine_link::EngineState;
using C = OverviewFieldCommand;
using K = OverviewKeyPress;

// The bundle identifier is built from the name, so "Mail" gives "com.example.Mail", and two
// windows named Safari share one application.
strip::StripModel::Window stripWindow(std::int64_t id, std::string name, bool focused = false) {
    return {id, "com.example." + name, "macwindow", name, focused};
}

// Three columns: Safari and Notes stacked, Mail alone, then Terminal, Safari
// and Music stacked. Mail has the focus.
strip::StripModel threeColumns(bool vertical = false, std::int64_t focused = 3) {
    strip::StripModel s;
    // Ids run from 1 to 6 in strip order, giving {1, 2}, {3} and {4, 5, 6}. A focused id outside
    // that range leaves every window unfocused.
    s.vertical = vertical;
    s.columns = {
        {"a", {stripWindow(1, "Safari", focused == 1), stripWindow(2, "Notes", focused == 2)}, false, 600, 0, {}, {}},
        {"b", {stripWindow(3, "Mail", focused == 3)}, false, 600, 600, {}, {}},
        {"c", {stripWindow(4, "Terminal", focused == 4), stripWindow(5, "Safari", focused == 5), stripWindow(6, "Music", focused == 6)},
         false, 600, 1200, {}, {}},
    };
    s.viewport = strip::StripModel::Viewport{0, 1200, 800};
    return s;
}

EngineState stateOf(const strip::StripModel& s) {
    // The windows are listed in strip order with the same ids, so search results can be compared
    // directly with the map's windows.
    std::vector<EngineState::ManagedWindow> windows;
    for (const auto& column : s.columns)
        for (const auto& w : column.windows) windows.push_back(engine_link::testing::window(w.id, w.name, w.bundleID));
    return engine_link::testing::running(windows);
}

std::vector<std::int64_t> resultIDs(const std::vector<WindowSearchEntry>& entries) {
    std::vector<std::int64_t> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    return ids;
}

// A model opened on the three columns, recording what the user chose.
struct Opened {
    // The callbacks set in the constructor capture this, so an Opened has to stay where it was
    // built; a copy or move would leave them pointing at the old object.
    OverviewModel model;
    std::vector<std::int64_t> chosen;
    int closes = 0;
    EngineState state;

    // The state is built from s in the initializer list, before the body moves s into the model.
    explicit Opened(strip::StripModel s = threeColumns()) : state(stateOf(s)) {
        model.onChoose = [this](std::int64_t id) { chosen.push_back(id); };
        model.onClose = [this] { ++closes; };
        model.load(std::move(s), {});
        // The empty arguments mean no window titles at first, so searches match application names
        // until a test calls updateTitles.
        model.beginSearch(&state, {}, {});
    }
};

TEST(OverviewModel, OpeningHighlightsTheFocusedWindowOrElseTheFirst) {
    struct Case {
        std::int64_t focused;
        std::int64_t highlighted;
    };
    // Ids 99 and 0 belong to no window, so nothing is focused and the highlight falls back to
    // window 1.
    for (const Case c : {Case{3, 3}, Case{6, 6}, Case{99, 1}, Case{0, 1}}) {
        OverviewModel model;
        model.load(threeColumns(false, c.focused), {});
        EXPECT_EQ(model.selected(), c.highlighted) << "focused " << c.focused;
    }
    OverviewModel empty;
    empty.load(strip::StripModel{}, {});
    // With no windows at all, 0 stands for no highlight.
    EXPECT_EQ(empty.selected(), 0);
}

TEST(OverviewModel, MapModeMovesTheHighlightAlongTheStrip) {
    struct Case {
        bool vertical;
        std::int64_t from;
        std::vector<C> commands;
        std::int64_t to;
    };
    // Each walk starts on the focused window. Two Tabs from 3 pass 4 and end on 5. Left from 6
    // leaves row 2 of the last column for a column with one row, so it lands on 3.
    const Case cases[] = {
        {false, 6, {C::tab}, 1},            // Tab from the last window wraps to the first
        {false, 1, {C::backtab}, 6},        // Shift-Tab from the first wraps to the last
        {false, 3, {C::tab, C::tab}, 5},
        {false, 6, {C::left}, 3},           // into a shorter column: its last window
        {false, 2, {C::left}, 2},           // the first column: stays
        {false, 2, {C::right}, 3},
        {false, 4, {C::down, C::down, C::down}, 6},  // stops at the column's end
        {true, 1, {C::down}, 3},            // a vertical strip swaps the pairs
        {true, 1, {C::right}, 2},
    };
    for (const Case& c : cases) {
        Opened o(threeColumns(c.vertical, c.from));
        ASSERT_EQ(o.model.selected(), c.from);
        // A command counts as handled even when the highlight has nowhere to go, as with Left from
        // window 2.
        for (C command : c.commands) EXPECT_TRUE(o.model.handle(command));
        EXPECT_EQ(o.model.selected(), c.to) << "from " << c.from;
        EXPECT_TRUE(o.chosen.empty());
    }
}

TEST(OverviewModel, MapModeChoosesTheHighlightAndEscapeCloses) {
    Opened o;
    // Right from Mail keeps row 0 and enters the third column at window 4, which Enter then
    // reports.
    EXPECT_TRUE(o.model.handle(C::right));
    EXPECT_TRUE(o.model.handle(C::enter));
    EXPECT_EQ(o.chosen, (std::vector<std::int64_t>{4}));
    EXPECT_TRUE(o.model.handle(C::cancel));
    EXPECT_EQ(o.closes, 1);

    // A map without windows has nothing to choose.
    OverviewModel empty;
    std::vector<std::int64_t> chosen;
    empty.onChoose = [&](std::int64_t id) { chosen.push_back(id); };
    empty.load(strip::StripModel{}, {});
    // Enter is still consumed on an empty map, but onChoose is not called with the placeholder id
    // 0.
    EXPECT_TRUE(empty.handle(C::enter));
    EXPECT_TRUE(chosen.empty());
}

TEST(OverviewModel, AQueryOfSpacesKeepsTheMap) {
    Opened o;
    // Folding trims the query to nothing, which leaves no word to search for.
    o.model.setQuery("   ");
    EXPECT_FALSE(o.model.searchMode());
    EXPECT_TRUE(o.model.results().empty());
    EXPECT_TRUE(o.model.handle(C::right));  // still moves the map
    EXPECT_EQ(o.model.selected(), 4);
}

TEST(OverviewModel, SearchModeRanksAndMovesTheResultHighlight) {
    Opened o;
    o.model.setQuery("saf");
    ASSERT_TRUE(o.model.searchMode());
    // Both Safari windows begin with "saf" and score alike, so they keep the order of the entries.
    EXPECT_EQ(resultIDs(o.model.results()), (std::vector<std::int64_t>{1, 5}));
    EXPECT_EQ(o.model.selection().id, 1);
    // The top result was taken by default; moved turns true only once a command moves the
    // selection.
    EXPECT_FALSE(o.model.selection().moved);

    // Left and Right belong to the field's caret.
    EXPECT_FALSE(o.model.handle(C::left));
    EXPECT_FALSE(o.model.handle(C::right));
    EXPECT_EQ(o.model.selected(), 3) << "the map highlight does not move";

    EXPECT_TRUE(o.model.handle(C::down));
    EXPECT_EQ(o.model.selection().id, 5);
    EXPECT_TRUE(o.model.handle(C::tab));  // clamps at the last result
    EXPECT_EQ(o.model.selection().id, 5);
    EXPECT_TRUE(o.model.selection().moved);

    // More letters keep the window the user moved to while it still matches.
    o.model.setQuery("safa");
    // "safa" still finds 1 and 5. Had the user not moved, the selection would have gone back to
    // the top result, 1.
    EXPECT_EQ(o.model.selection().id, 5);
    EXPECT_TRUE(o.model.handle(C::backtab));
    EXPECT_EQ(o.model.selection().id, 1);
    // Already on the first result, Up stays there, whereas Shift-Tab on the map wraps around.
    EXPECT_TRUE(o.model.handle(C::up));
    EXPECT_EQ(o.model.selection().id, 1);

    EXPECT_TRUE(o.model.handle(C::enter));
    // Enter takes the result highlight, 1, and not the map highlight, which is still on 3.
    EXPECT_EQ(o.chosen, (std::vector<std::int64_t>{1}));
}

TEST(OverviewModel, ReturnWithoutResultsIsConsumedAndChoosesNothing) {
    Opened o;
    o.model.setQuery("zzz");
    EXPECT_TRUE(o.model.results().empty());
    EXPECT_EQ(o.model.selection().id, std::nullopt);
    // Search mode holds even with no results, so Enter does not fall through to window 3, which
    // the map still highlights.
    EXPECT_TRUE(o.model.handle(C::enter));
    EXPECT_TRUE(o.model.handle(C::down));
    EXPECT_TRUE(o.chosen.empty());
    EXPECT_EQ(o.closes, 0);
}

TEST(OverviewModel, EscapeClearsTheSearchThenCloses) {
    Opened o;
    o.model.handle(C::tab);  // map highlight on 4
    o.model.setQuery("mail");
    EXPECT_EQ(resultIDs(o.model.results()), (std::vector<std::int64_t>{3}));
    // The first Escape is spent on clearing the query, and only the second, with the query empty,
    // reaches onClose.
    EXPECT_TRUE(o.model.handle(C::cancel));
    EXPECT_EQ(o.model.query(), "");
    EXPECT_FALSE(o.model.searchMode());
    EXPECT_TRUE(o.model.results().empty());
    EXPECT_EQ(o.model.selected(), 4) << "the map comes back with its highlight";
    EXPECT_EQ(o.closes, 0);
    EXPECT_TRUE(o.model.handle(C::cancel));
    EXPECT_EQ(o.closes, 1);
}

TEST(OverviewModel, KeysReachingThePanelBecomeCommands) {
    struct Case {
        K key;
        std::string query;
        std::int64_t selected;  // the map highlight afterwards
        std::vector<std::int64_t> chosen;
        int closes;
    };
    // All cases start with Mail, window 3, highlighted. Shift-Tab goes back to 2, the end of the
    // first column, while the left arrow keeps row 0 and reaches 1. Up and Down stay on 3 because
    // Mail is alone in its column.
    const Case cases[] = {
        {{K::returnKey}, "", 3, {3}, 0},
        {{K::keypadEnter}, "", 3, {3}, 0},
        {{K::space}, "", 3, {3}, 0},
        {{K::space}, "saf", 3, {}, 0},  // Space types in search mode, chooses nothing
        {{K::returnKey}, "saf", 3, {1}, 0},
        {{K::tab}, "", 4, {}, 0},
        {{K::tab, true}, "", 2, {}, 0},
        {{K::escape}, "", 3, {}, 1},
        {{K::escape}, "saf", 3, {}, 0},
        {{K::leftArrow}, "", 1, {}, 0},
        {{K::rightArrow}, "", 4, {}, 0},
        {{K::downArrow}, "", 3, {}, 0},
        {{K::upArrow}, "", 3, {}, 0},
        {{0}, "", 3, {}, 0},  // the A key: not the overview's
    };
    for (const Case& c : cases) {
        Opened o;
        // Setting the query comes before the key, since the same key acts differently by mode:
        // Return chooses 3 on the map but 1, the top result, for "saf".
        o.model.setQuery(c.query);
        o.model.handle(c.key);
        EXPECT_EQ(o.model.selected(), c.selected) << "key " << c.key.keyCode << " query '" << c.query << "'";
        EXPECT_EQ(o.chosen, c.chosen) << "key " << c.key.keyCode << " query '" << c.query << "'";
        EXPECT_EQ(o.closes, c.closes) << "key " << c.key.keyCode;
    }
}

TEST(OverviewModel, TitlesThatArriveLaterRefreshTheSearch) {
    Opened o;
    o.model.setQuery("inbox");
    // No application is called Inbox and no titles are known yet, so nothing matches.
    EXPECT_TRUE(o.model.results().empty());
    std::vector<OverviewModel::Field> fields;
    auto connection = o.model.changed.connect([&](OverviewModel::Field f) { fields.push_back(f); });
    // New titles rebuild the entries and run the current query again, with no further call to
    // setQuery. "Inbox (2)" now matches, and the selection takes it as the top result.
    o.model.updateTitles({{3, "Inbox (2)"}, {6, "Playlist"}});
    EXPECT_EQ(resultIDs(o.model.results()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(o.model.entries().size(), 6U);
    EXPECT_EQ(o.model.selection().id, 3);
    // The titles announcement has to come first; the order of those after it is left open.
    EXPECT_EQ(fields.front(), OverviewModel::Field::titles);

    fields.clear();
    o.model.updateTitles({{3, "Inbox (2)"}, {6, "Playlist"}});
    EXPECT_TRUE(fields.empty()) << "the same titles change nothing";
}

TEST(OverviewModel, EndingTheSearchKeepsTheMapForTheNextOpening) {
    Opened o;
    // Moves the highlight from 3 to 4, so that the check below can tell a kept highlight from a
    // fresh one.
    o.model.handle(C::tab);
    o.model.setShown(true);
    workspaces::WorkspaceSummary summary;
    summary.current = 2;
    o.model.setWorkspaces(summary);
    o.model.updateTitles({{1, "Start"}});
    o.model.setQuery("saf");
    // Clears what belongs to the search, namely query, entries, results, titles and selection, and
    // leaves the strip, its highlight, the shown flag and the workspaces alone.
    o.model.endSearch();

    EXPECT_EQ(o.model.query(), "");
    EXPECT_TRUE(o.model.entries().empty());
    EXPECT_TRUE(o.model.results().empty());
    EXPECT_TRUE(o.model.titles().empty());
    EXPECT_EQ(o.model.selection(), SearchSelection{});
    EXPECT_EQ(o.model.selected(), 4);
    EXPECT_TRUE(o.model.shown());
    EXPECT_EQ(o.model.workspaces(), summary);
    EXPECT_EQ(o.model.strip().columns.size(), 3U);
    // Titles after the end no longer make entries.
    o.model.updateTitles({{1, "Late"}});
    EXPECT_TRUE(o.model.entries().empty());
}

TEST(OverviewModel, BeginningASearchStartsOverWithAnEmptyQuery) {
    Opened o;
    o.model.setQuery("saf");
    // Puts the selection on 5 with moved set, so the comparison with an empty SearchSelection
    // proves a real reset.
    o.model.handle(C::down);
    const EngineState fewer = stateOf(threeColumns());
    o.model.beginSearch(&fewer, {}, {});
    EXPECT_EQ(o.model.query(), "");
    EXPECT_EQ(o.model.selection(), SearchSelection{});
    EXPECT_EQ(o.model.entries().size(), 6U);
    // Without a state there is nothing to search.
    o.model.beginSearch(nullptr, {}, {});
    o.model.setQuery("saf");
    EXPECT_TRUE(o.model.results().empty());
}

TEST(OverviewModel, AnnouncesOnlyRealChanges) {
    Opened o;
    std::vector<OverviewModel::Field> fields;
    auto connection = o.model.changed.connect([&](OverviewModel::Field f) { fields.push_back(f); });
    // The query is already empty and the model not yet shown, so neither setter may announce
    // anything; the single entry expected below comes from the arrow.
    o.model.setQuery("");
    o.model.setShown(false);
    o.model.handle(C::left);  // at the first column with Mail highlighted: moves to 1
    EXPECT_EQ(fields, (std::vector<OverviewModel::Field>{OverviewModel::Field::selected}));
    fields.clear();
    // The command is handled on window 1, but the highlight keeps its value and so nothing is
    // announced.
    o.model.handle(C::left);  // nowhere further to go
    EXPECT_TRUE(fields.empty());
}

}  // namespace
}  // namespace korvix_app::overview
