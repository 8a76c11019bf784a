/*
 * Checks how a saved session is laid back onto the windows that are live now. A SessionMatcher is
 * built from the live windows and the keys of the saved ones, and pairs each record first by exact
 * identity and then by its texts. Columns are rebuilt from the surviving windows, workspaces are
 * planned from those columns, and each plan is given a display and a Space. The matcher carries
 * its claims and counters from call to call, and the placing step carries the set of taken Spaces,
 * so the order of calls affects the results.
 */
#include "engine/layout/session_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace korvix_engine::layout {
namespace {

using formats::SavedColumn;
using formats::SavedWindow;

constexpr Entity kA{1, 0}, kB{2, 0}, kC{3, 0}, kD{4, 0};

// The identifier, role and subrole are the same as in live(), so a saved and a live window differ
// only in what a test passes in. Changing them in just one of the two helpers would break the
// matches by text.
SavedWindow saved(std::int32_t id, std::int32_t pid, std::string title, std::string bundle = "com.example.mail") {
    SavedWindow w;
    w.window_id = id;
    w.pid = pid;
    w.bundle_id = std::move(bundle);
    w.title = std::move(title);
    w.identifier = "main";
    w.role = "AXWindow";
    w.subrole = "AXStandardWindow";
    return w;
}

LiveWindow live(Entity entity, std::int32_t id, std::int32_t pid, std::string title,
                std::string bundle = "com.example.mail") {
    LiveWindow w;
    w.bundle_id = std::move(bundle);
    w.title = std::move(title);
    w.identifier = "main";
    w.role = "AXWindow";
    w.subrole = "AXStandardWindow";
    w.entity = entity;
    w.window_id = id;
    w.pid = pid;
    return w;
}

// Builds one workspace on display 1 with no active row saved and a single strip at row 0, which
// holds the given columns.
formats::OndrikState document(std::vector<SavedColumn> columns, std::uint64_t space = 7) {
    formats::OndrikState state;
    state.workspaces.push_back(formats::SavedWorkspace{space, 1u, std::nullopt, {{0, std::move(columns)}}});
    return state;
}

TEST(SessionMatching, OneSavedWindowAgainstTheLiveOnes) {
    struct Case {
        const char* what;
        SavedWindow record;
        std::vector<LiveWindow> windows;
        std::optional<Entity> match;
        // A record that finds no match counts as missing when nothing fits and as ambiguous when
        // several windows fit equally; never as both.
        std::size_t missing, ambiguous;
    };
    const std::vector<Case> cases = {
        {"same window id, pid and bundle: matched although the title changed",
         saved(10, 500, "Inbox"),
         {live(kA, 10, 500, "Inbox (3 unread)")},
         kA,
         0,
         0},
        {"exact identity beats an earlier window with the same texts",
         saved(10, 500, "Inbox"),
         {live(kB, 77, 900, "Inbox"), live(kA, 10, 500, "Inbox")},
         kA,
         0,
         0},
        {"another bundle with the same ids is not the window",
         saved(10, 500, "Inbox"),
         {live(kA, 10, 500, "Inbox", "com.example.other")},
         std::nullopt,
         1,
         0},
        {"after an application restart one window with the same texts",
         saved(10, 500, "Inbox"),
         {live(kA, 31, 612, "Inbox"), live(kB, 32, 612, "Drafts")},
         kA,
         0,
         0},
        {"two windows fit the texts equally: left alone",
         saved(10, 500, "Inbox"),
         {live(kA, 31, 612, "Inbox"), live(kB, 32, 612, "Inbox")},
         std::nullopt,
         0,
         1},
        {"no exact counterpart and no title: missing", saved(10, 500, ""), {live(kA, 31, 612, "")}, std::nullopt, 1, 0},
        {"texts differ in the accessibility identifier", saved(10, 500, "Inbox"),
         [] {
             // Title, bundle and role still agree, so the identifier alone is enough to rule out a
             // match by text.
             LiveWindow w = live(kA, 31, 612, "Inbox");
             w.identifier = "compose";
             return std::vector<LiveWindow>{w};
         }(),
         std::nullopt, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the record's own key is listed, so the other live windows remain open to a match by
        // text.
        const WindowKeySet keys{key_of(c.record)};
        SessionMatcher matcher(c.windows, keys);
        EXPECT_EQ(matcher.match_saved_window(c.record), c.match);
        EXPECT_EQ(matcher.missing(), c.missing);
        EXPECT_EQ(matcher.ambiguous(), c.ambiguous);
        EXPECT_EQ(matcher.matched(), c.match ? 1u : 0u);
    }
}

TEST(SessionMatching, ALiveWindowIsClaimedOnceAndSavedIdentitiesAreNotGuessed) {
    // Two records of one window: the second finds nothing left.
    const std::vector<LiveWindow> one{live(kA, 31, 612, "Inbox")};
    // With no saved keys, the live window is not reserved for anyone and can be matched by its
    // texts.
    const WindowKeySet none;
    SessionMatcher claims(one, none);
    EXPECT_EQ(claims.match_saved_window(saved(10, 500, "Inbox")), kA);
    // The texts fit just as well as for the first record, but kA is already claimed, so this one
    // counts as missing rather than ambiguous.
    EXPECT_EQ(claims.match_saved_window(saved(11, 500, "Inbox")), std::nullopt);
    EXPECT_EQ(claims.missing(), 1u);

    // A live window that another saved record names exactly is never a fuzzy
    // candidate, even before that record claims it.
    const SavedWindow first = saved(10, 500, "Inbox");
    const SavedWindow second = saved(31, 612, "Inbox");
    // The keys of both records must be known before matching starts. Window 31 of process 612 is
    // named exactly by the second record, which is what keeps the first from taking it by title.
    const WindowKeySet keys{key_of(first), key_of(second)};
    const std::vector<LiveWindow> windows{live(kA, 31, 612, "Inbox")};
    SessionMatcher exact_first(windows, keys);
    // The first record is asked before the second on purpose: matching in document order must not
    // let a guess take a window from its exact owner.
    EXPECT_EQ(exact_first.match_saved_window(first), std::nullopt);
    EXPECT_EQ(exact_first.match_saved_window(second), kA);
}

TEST(SessionMatching, OnlySensibleWidthRatiosAreRemembered) {
    struct Case {
        std::optional<double> ratio;
        bool kept;
    };
    // Both ends, 0.05 and 2.0, are kept. NaN and infinity are dropped like any other value outside
    // the range, so they cannot reach a column width.
    for (const Case& c : {Case{0.5, true}, Case{0.05, true}, Case{2.0, true}, Case{0.01, false}, Case{2.5, false},
                          Case{std::nullopt, false}, Case{std::numeric_limits<double>::quiet_NaN(), false},
                          Case{std::numeric_limits<double>::infinity(), false}}) {
        SCOPED_TRACE(c.ratio ? std::to_string(*c.ratio) : "none");
        SavedWindow record = saved(10, 500, "Inbox");
        record.width_ratio = c.ratio;
        const std::vector<LiveWindow> windows{live(kA, 10, 500, "Inbox")};
        const WindowKeySet keys{key_of(record)};
        SessionMatcher matcher(windows, keys);
        // A bad ratio does not spoil the match; the window is still paired and only its width is
        // forgotten. The assertion ends the test early, as the checks below mean nothing without
        // the match.
        ASSERT_EQ(matcher.match_saved_window(record), kA);
        EXPECT_EQ(matcher.width_ratios().contains(kA), c.kept);
        if (c.kept) {
            EXPECT_EQ(matcher.width_ratios().at(kA), *c.ratio);
        }
    }
}

TEST(SessionMatching, ColumnsKeepWhatSurvivesInSavedOrder) {
    const SavedWindow a = saved(1, 500, "a"), b = saved(2, 500, "b"), c = saved(3, 500, "c"), d = saved(4, 500, "d");
    const auto tabs = [](std::vector<SavedWindow> windows) { return formats::SavedTabs{std::move(windows)}; };
    struct Case {
        const char* what;
        SavedColumn column;
        std::vector<LiveWindow> windows;
        // An empty value means that the column disappears, instead of staying behind as an empty
        // one.
        std::optional<StripColumn> restored;
    };
    // Containers shrink to the simplest form that holds the survivors: a tab group with one window
    // left becomes a single, and a stack with one row left becomes that row. The rule applies
    // inside a stack too, so a and the group of b and c, with b gone, give two single rows. Order
    // comes from the saved column: the live list has c before a, yet the tabs come back as a, c.
    const std::vector<Case> cases = {
        {"a tab group of three with one survivor", tabs({a, b, c}), {live(kB, 2, 500, "b")}, StripColumn::single(kB)},
        {"a tab group of three with two survivors keeps saved order",
         tabs({a, b, c}),
         {live(kC, 3, 500, "c"), live(kA, 1, 500, "a")},
         StripColumn::tabs({kA, kC})},
        {"a tab group of which nothing survives", tabs({a, b}), {}, std::nullopt},
        {"a stack row whose tab group lost one of two",
         formats::SavedStack{{formats::SavedSingle{a}, tabs({b, c})}},
         {live(kA, 1, 500, "a"), live(kC, 3, 500, "c")},
         StripColumn::stack({StackEntry::single(kA), StackEntry::single(kC)})},
        {"a stack keeps a surviving tab group as a row",
         formats::SavedStack{{formats::SavedSingle{a}, tabs({b, c, d})}},
         {live(kA, 1, 500, "a"), live(kB, 2, 500, "b"), live(kD, 4, 500, "d")},
         StripColumn::stack({StackEntry::single(kA), StackEntry::tabs({kB, kD})})},
        {"a stack with one surviving row becomes that row's column",
         formats::SavedStack{{formats::SavedSingle{a}, tabs({b, c})}},
         {live(kB, 2, 500, "b"), live(kC, 3, 500, "c")},
         StripColumn::tabs({kB, kC})},
        {"a stack of which nothing survives", formats::SavedStack{{formats::SavedSingle{a}}}, {}, std::nullopt},
        {"a full-screen window", formats::SavedFullscreen{d}, {live(kD, 4, 500, "d")}, StripColumn::fullscren(kD)},
        {"a single window that is gone", formats::SavedSingle{d}, {}, std::nullopt},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        const formats::OndrikState state = document({cs.column});
        // The keys come from the whole document, as in a real restore, and the matcher is new for
        // each case, so claims do not leak from one to the next.
        const WindowKeySet keys = saved_window_keys(state);
        SessionMatcher matcher(cs.windows, keys);
        EXPECT_EQ(matcher.restore_column(cs.column), cs.restored);
    }
}

TEST(SessionMatching, SavedWindowsOfADocument) {
    // Window c is saved twice, in the stack's tab group and as a full-screen column, to separate
    // counting records from counting identities.
    const SavedWindow a = saved(1, 500, ""), b = saved(2, 500, "b"), c = saved(3, 501, "c", "com.example.chat");
    formats::OndrikState state = document(
        {formats::SavedStack{{formats::SavedSingle{a}, formats::SavedTabs{{b, c}}}}, formats::SavedFullscreen{c}});
    // The first column alone yields a, b and c, with the stack and its nested tab group flattened
    // in saved order.
    const auto windows = saved_column_windows(state.workspaces[0].strips[0].columns[0]);
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0]->window_id, 1);
    EXPECT_EQ(windows[2]->window_id, 3);
    // There are four records but three distinct keys, since both records of c share one.
    EXPECT_EQ(saved_window_keys(state).size(), 3u);
    EXPECT_TRUE(saved_state_holds(state, WindowKey{"com.example.chat", 3, 501}));
    // The window id and pid match c, but the bundle is part of the key as well, so this is a
    // different window.
    EXPECT_FALSE(saved_state_holds(state, WindowKey{"com.example.mail", 3, 501}));
    EXPECT_TRUE(any_saved_title(state));
    // Window a has an empty title, and an empty title does not count as one.
    EXPECT_FALSE(any_saved_title(document({formats::SavedSingle{a}})));
}

TEST(SessionMatching, WindowIdsAboveTheSignedRangeRoundTrip) {
    // This is 2415919105, above the signed 32-bit maximum of 2147483647, while saved() and live()
    // take the id as a signed value. It therefore passes through the document as a negative
    // number.
    const std::uint32_t big = 0x9000'0001u;
    SavedWindow record = saved(saved_window_id(big), 500, "");
    const auto decoded =
        formats::decode_session(formats::session_to_pretty_json(document({formats::SavedSingle{record}})));
    ASSERT_TRUE(decoded) << decoded.error().message;
    // std::get throws if the column was decoded as another kind, so this line also checks that a
    // single window stays one.
    const SavedWindow& back = std::get<formats::SavedSingle>(decoded->workspaces[0].strips[0].columns[0]).window;
    const std::vector<LiveWindow> windows{live(kA, saved_window_id(big), 500, "")};
    const WindowKeySet keys{key_of(back)};
    SessionMatcher matcher(windows, keys);
    // The titles are empty, which rules out a match by text. Only an id that came through encoding
    // and decoding unchanged can give kA here.
    EXPECT_EQ(matcher.match_saved_window(back), kA);
}

TEST(SessionMatching, TheRowToShow) {
    struct Case {
        std::vector<std::uint32_t> plans;
        std::optional<std::uint32_t> saved_active;
        std::optional<std::uint32_t> chosen;
    };
    // The row nearest to the saved active one wins: for rows 0 and 3 with 2 saved, 3 is one away
    // and 0 is two away. Without a saved row the smallest is taken in this table, and with no rows
    // there is nothing to choose. The last case lists its rows out of order, and 8 wins with a
    // distance of 1 against 9.
    const std::vector<Case> cases = {
        {{0, 1, 2}, 1, 1},
        {{0, 2}, 1, 0} /* a tie goes to the smaller */,
        {{0, 3}, 2, 3},
        {{2, 4}, std::nullopt, 2},
        {{5}, 0, 5},
        {{}, 1, std::nullopt},
        {{8, 0}, std::uint32_t(9), 8},
    };
    for (const Case& c : cases) EXPECT_EQ(chosen_row(c.plans, c.saved_active), c.chosen);
}

TEST(SessionMatching, PlansFollowTheDocumentAndDropWhatIsEmpty) {
    formats::OndrikState state;
    const SavedWindow a = saved(1, 500, "a"), b = saved(2, 500, "b");
    // Row 1 is saved as the active row and keeps a column, so it is the chosen row of the plan.
    state.workspaces.push_back({7, 1u, 1u, {{0, {formats::SavedSingle{a}}}, {1, {formats::SavedSingle{b}}}}});
    // Window 3 is not among the live ones, so this workspace loses its only column and gets no
    // plan.
    state.workspaces.push_back({8, 1u, std::nullopt, {{0, {formats::SavedSingle{saved(3, 500, "gone")}}}}});
    state.workspaces.push_back({9, 2u, std::nullopt, {{2, {formats::SavedSingle{a}}}}});  // a is claimed by then
    const std::vector<LiveWindow> windows{live(kA, 1, 500, "a"), live(kB, 2, 500, "b")};
    const WindowKeySet keys = saved_window_keys(state);
    SessionMatcher matcher(windows, keys);
    // Workspaces are planned in document order with one matcher. Space 7 claims a first, so Space
    // 9, which saved the same window, is left with nothing and is dropped as well.
    const std::vector<WorkspacePlan> plans = plan_workspaces(state, matcher);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].space_id, 7u);
    ASSERT_EQ(plans[0].strips.size(), 2u);
    EXPECT_EQ(plans[0].strips[1].columns, std::vector<StripColumn>{StripColumn::single(kB)});
    EXPECT_EQ(plans[0].chosen_row, 1u);
    EXPECT_EQ(matcher.matched(), 2u);
    // The two missing records are window 3, which is gone, and the second record of a, whose
    // window was already claimed.
    EXPECT_EQ(matcher.missing(), 2u);
}

TEST(SessionMatching, WhereAWorkspaceGoes) {
    const std::vector<LiveDisplayView> two{{4, false}, {2, true}};
    // With no display active, the smallest id decides and not the list order: display 2 at index 1
    // is chosen although 4 comes first.
    const std::vector<LiveDisplayView> inactive{{4, false}, {2, false}, {3, false}};
    struct Case {
        const char* what;
        std::uint64_t space;
        std::optional<std::uint32_t> saved_display;
        std::vector<LiveStripView> strips;
        std::vector<LiveDisplayView> displays;
        // This is an index into displays, not a display id: 0 stands for display 4 in both lists.
        std::optional<std::size_t> display;
        std::uint64_t space_after;
        std::vector<std::string> notes;
    };
    // Strips are written as Space, row, display and active flag. A live strip of the workspace's
    // own Space decides the display, even against the saved one; then come the saved display, the
    // active one and the smallest id. If the Space itself is gone, the active strip on that
    // display gives the new Space, or its first row 0 if none is active.
    const std::vector<Case> cases = {
        {"the display of a live strip of the Space", 7, 4u, {{7, 1, 4u, false}}, two, 0, 7, {}},
        {"the Space moved to another display",
         7,
         2u,
         {{7, 0, 4u, true}},
         two,
         0,
         7,
         {"Session restore remapping workspace 7 from saved display Some(2) to current display 4"}},
        {"the saved display, no live strip of the Space, none to move to", 7, 4u, {}, two, 0, 7, {}},
        {"a missing display falls back to the active one",
         7,
         9u,
         {},
         two,
         1,
         7,
         {"Session restore remapping workspace 7 from missing display 9"}},
        {"no active display: the smallest id", 7, std::nullopt, {}, inactive, 1, 7, {}},
        {"no display at all",
         7,
         1u,
         {},
         {},
         std::nullopt,
         7,
         {"Session restore remapping workspace 7 from missing display 1"}},
        {"the Space is gone: the display's current Space",
         7,
         4u,
         {{30, 1, 4u, true}, {31, 0, 2u, true}},
         two,
         0,
         30,
         {"Session restore remapping workspace 7 to current space 30"}},
        {"the Space is gone: the display's first row 0 when none is active",
         7,
         4u,
         {{30, 2, 4u, false}, {32, 0, 4u, false}},
         two,
         0,
         32,
         {"Session restore remapping workspace 7 to current space 32"}},
        {"the current Space is another saved workspace's: its rows join that Space",
         7,
         4u,
         {{8, 0, 4u, true}},
         two,
         0,
         8,
         {"Session restore adding the rows of workspace 7 to space 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Spaces 7 and 8 both belong to saved workspaces, so a workspace moved onto Space 8 joins
        // its rows instead of taking it over. The set is made anew for each case because placing a
        // workspace adds to it.
        std::unordered_set<std::uint64_t> taken{7, 8};
        const PlanPlace place = place_workspace(c.space, c.saved_display, c.strips, c.displays, taken);
        EXPECT_EQ(place.display, c.display);
        EXPECT_EQ(place.space_id, c.space_after);
        // The notes are compared word for word, so a change to their text in the code has to be
        // repeated in the cases.
        EXPECT_EQ(place.notes, c.notes);
    }

    // Three lost workspaces of a display with two Spaces: the current Space, the
    // other one, then the current Space's rows again.
    std::unordered_set<std::uint64_t> taken{7, 8, 9};
    const std::vector<LiveStripView> strips{{30, 0, 4u, true}, {31, 0, 4u, false}, {40, 0, 2u, false}};
    // This call takes Space 30, the active one on display 4, and records it in taken. The calls
    // below rely on that, so their order matters.
    EXPECT_EQ(place_workspace(7, 4u, strips, two, taken).space_id, 30u);
    // Space 30 is now taken, which leaves 31 as the only free Space on display 4; 40 is free too
    // but lies on display 2.
    const PlanPlace second = place_workspace(8, 4u, strips, two, taken);
    EXPECT_EQ(second.space_id, 31u) << "not display 2's Space";
    EXPECT_FALSE(second.joins_space);
    EXPECT_EQ(second.notes, std::vector<std::string>{"Session restore remapping workspace 8 to free space 31"});
    // Both Spaces of display 4 are taken by now, so the third workspace shares the current one and
    // is marked as joining it.
    const PlanPlace third = place_workspace(9, 4u, strips, two, taken);
    EXPECT_EQ(third.space_id, 30u);
    EXPECT_TRUE(third.joins_space);
}

}  // namespace
}  // namespace korvix_engine::layout
