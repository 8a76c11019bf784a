// Capture, matching, the arrangement request and the launch plan, on small
// engine states built in place.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/core/desks/desk_arrangement.h"
#include "app/core/desks/desk_capture.h"
#include "app/core/desks/desk_launch_plan.h"
#include "app/core/desks/desk_matcher.h"
#include "base/json/writer.h"

namespace korvix_app::desks {
namespace {

using engine_link::EngineState;

// An empty x or y stands for a coordinate the engine did not report.
EngineState::Display screenAt(std::int64_t id, std::optional<double> x, std::optional<double> y, bool enabled = true) {
    EngineState::Display d;
    d.id = id;
    d.x = x;
    d.y = y;
    d.enabled = enabled;
    return d;
}

// Floating is left unset by default, which capture and matching both treat as tiled.
EngineState::ManagedWindow managedWindow(std::int64_t id, std::string bundle, std::string name,
                                  std::optional<bool> floating = std::nullopt) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.bundleId = std::move(bundle);
    w.appName = std::move(name);
    w.floating = floating;
    return w;
}

// Visibility, axis and ratios keep their defaults, so a test sets only the ones it is about.
EngineState::Group stripGroup(std::int64_t displayID, std::vector<std::int64_t> ids, bool tabbed = false) {
    EngineState::Group g;
    g.displayId = displayID;
    g.windowIds = std::move(ids);
    g.tabbed = tabbed;
    return g;
}

EngineState runningDeskState() {
    EngineState s;
    s.running = true;
    return s;
}

// The application name is derived from the bundle, so two slots built from the same arguments
// compare equal.
DeskSlot deskSlot(std::string bundle, std::optional<std::string> title = std::nullopt) {
    return DeskSlot{bundle, bundle + " app", std::move(title)};
}

// The nesting is displays, then columns, then slots. Every column gets the same layout and no
// ratio; tests that need others change them afterwards.
WorkDesk deskOf(std::vector<std::vector<std::vector<DeskSlot>>> displays, DeskLayout layout = DeskLayout::stack) {
    WorkDesk desk;
    for (auto& columns : displays) {
        DeskDisplay d;
        for (auto& slots : columns) d.columns.push_back(DeskColumn{layout, std::nullopt, std::move(slots)});
        desk.displays.push_back(std::move(d));
    }
    return desk;
}

TEST(DeskCapture, DisplayOrder) {
    struct Case {
        const char* what;
        std::vector<EngineState::Display> displays;
        std::vector<std::int64_t> order;
    };
    // In the case without coordinates both displays count as (0, 0), so only the list position
    // separates them. In the last case nothing is enabled, so both are kept and still sorted by x.
    const std::vector<Case> cases = {
        {"by x", {screenAt(1, 1920, 0), screenAt(2, 0, 0)}, {2, 1}},
        {"same x: by y", {screenAt(1, 0, 900), screenAt(2, 0, -900)}, {2, 1}},
        {"no coordinates: list order", {screenAt(1, {}, {}), screenAt(2, {}, {})}, {1, 2}},
        {"only the managed ones", {screenAt(1, 0, 0, false), screenAt(2, 100, 0)}, {2}},
        {"none managed: all", {screenAt(1, 50, 0, false), screenAt(2, 0, 0, false)}, {2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        for (const auto* d : DeskCapture::orderedDisplays(c.displays)) ids.push_back(d->id);
        EXPECT_EQ(ids, c.order) << c.what;
    }
}

// Each group here covers a different rule: a lone window in a tabbed group, a vertical group, a
// group with no usable window, and a hidden one.
TEST(DeskCapture, ColumnsSlotsAndRatios) {
    EngineState state = runningDeskState();
    // Display 3 lies left of display 7 and so becomes the first desk display although it is listed
    // second.
    state.displays = {screenAt(7, 1920, 0), screenAt(3, 0, 0), screenAt(9, 4000, 0)};
    state.windows = {managedWindow(1, "com.a", "A"), managedWindow(2, "com.b", "B"), managedWindow(3, "com.a", "A"),
                     managedWindow(4, "com.c", "C", true), managedWindow(5, "com.d", "D")};
    // Both ratios are set to different values, so the expected 0.5 shows that a vertical group
    // takes its height.
    auto vertical = stripGroup(7, {2, 3}, true);
    vertical.axis = "vertical";
    vertical.heightRatio = 0.5;
    vertical.widthRatio = 1.0;
    auto wide = stripGroup(3, {1});
    wide.tabbed = true;
    wide.widthRatio = 2.5;  // out of range: no ratio
    auto hidden = stripGroup(9, {5});
    hidden.visible = false;
    // In the third group window 4 floats and 99 does not exist, so no slot is left and display 3
    // ends up with one column, not two.
    state.groups = {wide, vertical, stripGroup(3, {4, 99}), hidden};

    const auto desk = DeskCapture::from(&state);
    ASSERT_TRUE(desk);
    ASSERT_EQ(desk->displays.size(), 2u);  // display 9 shows nothing visible
    EXPECT_EQ(desk->displays[0].columns,
              (std::vector<DeskColumn>{{DeskLayout::single, std::nullopt, {{"com.a", "A", std::nullopt}}}}));
    EXPECT_EQ(desk->displays[1].columns,
              (std::vector<DeskColumn>{{DeskLayout::tabs, 0.5, {{"com.b", "B", std::nullopt}, {"com.a", "A", std::nullopt}}}}));
    // com.a fills a slot on both displays but is listed for launch once.
    EXPECT_EQ(desk->launch, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(desk->quit.empty());
    EXPECT_TRUE(desk->applies);
    EXPECT_FALSE(desk->confirmed);

    // captureGroups, even empty, take the place of groups.
    state.captureGroups = std::vector<EngineState::Group>{};
    EXPECT_FALSE(DeskCapture::from(&state));
    // Clearing captureGroups brings the usable groups back, so the stopped engine is the only
    // reason left for getting no desk.
    state.running = false;
    state.captureGroups.reset();
    EXPECT_FALSE(DeskCapture::from(&state));
    EXPECT_FALSE(DeskCapture::from(nullptr));
}

TEST(DeskCapture, AlwaysValidates) {
    EngineState state = runningDeskState();
    state.displays = {screenAt(1, 0, 0)};
    // The empty bundle and the one with a space are no bundle identifiers, so only the third
    // window gets a slot. Its name of 250 letters is cut to 200; each letter is one byte, so
    // size() counts them.
    state.windows = {managedWindow(1, "", "No bundle"), managedWindow(2, "com.bad id", "Blank"),
                     managedWindow(3, "com.ok", std::string(250, 'n'))};
    state.groups = {stripGroup(1, {1, 2, 3})};
    const auto desk = DeskCapture::from(&state);
    ASSERT_TRUE(desk);
    ASSERT_EQ(desk->slotCount(), 1u);
    EXPECT_EQ(desk->slots()[0].appName.size(), 200u);
    EXPECT_TRUE(desk->validated());

    // More columns and windows than a desk holds are cut at its limits.
    state.windows.clear();
    state.groups = std::vector<EngineState::Group>{};
    // One display gets 70 groups of one window each, every window from its own application, which
    // strains the column and application limits together.
    for (std::int64_t i = 0; i < 70; ++i) {
        state.windows.push_back(managedWindow(100 + i, "com.app" + std::to_string(i), "W"));
        state.groups->push_back(stripGroup(1, {100 + i}));
    }
    state.groups->push_back(stripGroup(1, {}));
    // The first group grows from 1 to 41 window ids, to reach past the slots of a single column as
    // well.
    for (std::int64_t i = 0; i < 40; ++i) state.groups->front().windowIds.push_back(100 + i);
    const auto big = DeskCapture::from(&state);
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->validated());
    EXPECT_EQ(big->columnCount(), WorkDesk::maxColumns);
}

// The plain com.mail slot stands before the titled one on purpose: serving slots strictly in desk
// order could not be told apart from the two passes without it.
TEST(DeskMatcher, TitleSlotsFirstThenIdentifiers) {
    EngineState state = runningDeskState();
    state.windows = {managedWindow(10, "com.mail", "Mail"), managedWindow(11, "com.mail", "Mail"), managedWindow(12, "com.mail", "Mail"),
                     managedWindow(13, "com.notes", "Notes", true), managedWindow(14, "com.notes", "Notes")};
    state.groups = {stripGroup(1, {12}), stripGroup(1, {11})};
    // Order of availability: 12, 11 (grouped), then 10, 13 (floating, dropped), 14.
    const WindowTitleMap titles = {{10, "Inbox — Ｃａｆé Weekly"}, {11, "Drafts"}, {12, "Sent"}};
    // "  CAFE weekly " folds and trims to the text held by window 10's title, despite that title's
    // wide letters and accent. "Archive" is in no title, and the slot of three blanks counts as
    // having no title.
    const WorkDesk desk = deskOf({{{deskSlot("com.mail"), deskSlot("com.mail", "  CAFE weekly ")}},
                                  {{deskSlot("com.notes"), deskSlot("com.mail", "Archive"), deskSlot("com.mail", "   ")}}});
    const DeskMatching matching = DeskMatcher::match(desk, &state, titles);
    using W = std::vector<std::optional<std::int64_t>>;
    // The title pass gives 10 to the second slot. The plain slots then take 12, the first grouped
    // mail window, 14 for notes since 13 floats, and 11 for the blank title.
    EXPECT_EQ(matching.windowIDs[0][0], (W{12, 10}));
    EXPECT_EQ(matching.windowIDs[1][0], (W{14, std::nullopt, 11}));
    EXPECT_EQ(matching.missing, (std::vector<DeskSlot>{deskSlot("com.mail", "Archive")}));
    // Five slots less the missing "Archive" one.
    EXPECT_EQ(matching.placed(), 4u);
    EXPECT_FALSE(matching.isComplete());

    // Without titles no title slot is served; identifier slots still are.
    const DeskMatching untitled = DeskMatcher::match(desk, &state, {});
    // Window 10 stays free, yet the titled slot does not take it; "Archive" is the other missing
    // slot.
    EXPECT_EQ(untitled.windowIDs[0][0], (W{12, std::nullopt}));
    EXPECT_EQ(untitled.missing.size(), 2u);
}

TEST(DeskMatcher, NoRunningEngineLeavesEverySlotMissing) {
    const WorkDesk desk = deskOf({{{deskSlot("com.a"), deskSlot("com.b")}}});
    // A default state does not run, so it must give the same result as no state at all.
    EngineState stopped;
    for (const EngineState* state : std::vector<const EngineState*>{nullptr, &stopped}) {
        const DeskMatching matching = DeskMatcher::match(desk, state, {});
        EXPECT_EQ(matching.missing, desk.slots());
        EXPECT_EQ(matching.placed(), 0u);
        EXPECT_EQ(matching.windowIDs[0][0].size(), 2u);
    }
    // A desk without slots has nothing missing, so it is complete even without an engine.
    EXPECT_TRUE(DeskMatcher::match(WorkDesk{}, nullptr, {}).isComplete());
}

TEST(DeskPlan, ArrangementFoldsExtraDisplaysAndPicksLayouts) {
    EngineState state = runningDeskState();
    // By x, display 10 comes first. Desk display 0 therefore goes to 10, and desk displays 1 and 2
    // both go to 20.
    state.displays = {screenAt(20, 1920, 0), screenAt(10, 0, 0)};
    WorkDesk desk = deskOf({{{deskSlot("a"), deskSlot("b")}, {deskSlot("c")}},  // single column with two windows → stack
                            {{deskSlot("d")}},
                            {{deskSlot("e"), deskSlot("f")}, {deskSlot("g")}}});
    // The stored layouts disagree with the window counts on purpose: two windows marked single
    // must come out as a stack, and one window marked tabs as a single.
    desk.displays[0].columns[0].layout = DeskLayout::single;
    desk.displays[0].columns[1].layout = DeskLayout::tabs;
    desk.displays[0].columns[1].sizeRatio = 0.5;
    desk.displays[2].columns[0].layout = DeskLayout::tabs;
    DeskMatching matching;
    // The ids are set by hand, without the matcher. Desk display 1 has no window, so display 20
    // shows only the column {5, 6} of desk display 2, and the unmatched slot "g" adds no column.
    matching.windowIDs = {{{1, 2}, {3}}, {{std::nullopt}}, {{5, 6}, {std::nullopt}}};
    const auto arrangement = DeskPlan::arrangement(desk, matching, &state);
    ASSERT_TRUE(arrangement);
    // Comparing the text also fixes the key order, and shows that sizeRatio is left out when a
    // column has none.
    EXPECT_EQ(korvix::json::to_compact(korvix::json::Value(arrangement->engineArguments())),
              R"({"displays":[{"columns":[{"layout":"stack","windows":[1,2]},)"
              R"({"layout":"single","sizeRatio":0.5,"windows":[3]}],"displayId":10},)"
              R"({"columns":[{"layout":"tabs","windows":[5,6]}],"displayId":20}]})");

    DeskMatching none;
    // Empty slots and columns with no entries at all must both count as no matched window.
    none.windowIDs = {{{std::nullopt, std::nullopt}, {std::nullopt}}, {{std::nullopt}}, {{}, {}}};
    EXPECT_FALSE(DeskPlan::arrangement(desk, none, &state));
    EXPECT_FALSE(DeskPlan::arrangement(desk, matching, nullptr));
    // The same matching gave an arrangement above, so only the lack of displays can make this one
    // fail.
    state.displays.clear();
    EXPECT_FALSE(DeskPlan::arrangement(desk, matching, &state));
}

TEST(DeskLaunchPlan, MakeAndConsent) {
    WorkDesk desk;
    // com.new and com.gone are repeated to check that duplicates are dropped from either result
    // list; com.running and com.both already run, so neither is launched.
    desk.launch = {"com.new", "com.new", "com.running", "com.gone", "com.gone", "com.both"};
    // Of these, com.both is also wanted open, com.idle does not run, and the file manager and the
    // application itself are protected. com.finder.like only resembles a protected identifier, so
    // it may be quit.
    desk.quit = {"com.finder.like", "com.apple.finder", "com.korvix.mac", "com.both", "com.idle", "com.x", "com.x"};
    const std::set<std::string, std::less<>> running = {"com.running", "com.apple.finder", "com.korvix.mac",
                                                        "com.both", "com.x", "com.finder.like"};
    // Records each question put to the installed check, to show that running and repeated
    // applications are never asked about.
    std::vector<std::string> asked;
    const auto plan = DeskLaunchPlan::make(
        desk, running, [&](const std::string& id) { asked.push_back(id); return id != "com.gone"; }, "com.korvix.mac");
    EXPECT_EQ(plan.launch, (std::vector<std::string>{"com.new"}));
    EXPECT_EQ(plan.notInstalled, (std::vector<std::string>{"com.gone"}));
    EXPECT_EQ(plan.quit, (std::vector<std::string>{"com.finder.like", "com.x"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"com.new", "com.gone"}));

    struct Case {
        DeskLaunchPlan plan;
        bool confirmedBefore;
        bool needs;
    };
    // The fields are launch, quit and notInstalled. A plan with only missing applications asks
    // nothing, while a quit asks even after an earlier confirmation.
    const std::vector<Case> cases = {
        {{{}, {}, {"com.gone"}}, false, false},
        {{{"a"}, {}, {}}, false, true},
        {{{"a"}, {}, {}}, true, false},
        {{{}, {"q"}, {}}, true, true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.plan.needsConfirmation(c.confirmedBefore), c.needs);
    EXPECT_EQ(plan.allowed(true, false), plan);
    // Without the user, an unconfirmed plan keeps only its notInstalled list; once confirmed, the
    // launch comes back but the quits do not.
    EXPECT_EQ(plan.allowed(false, false), (DeskLaunchPlan{{}, {}, {"com.gone"}}));
    EXPECT_EQ(plan.allowed(false, true), (DeskLaunchPlan{{"com.new"}, {}, {"com.gone"}}));
    // com.finder.like was not in the approved plan, so it drops out of the quits.
    EXPECT_EQ(plan.limitedTo(DeskLaunchPlan{{}, {"com.x"}, {}}).quit, (std::vector<std::string>{"com.x"}));
}

}  // namespace
}  // namespace korvix_app::desks
