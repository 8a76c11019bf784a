/*
 * Checks the desk record and the Dock profile record in two separate stages: reading JSON, which
 * enforces shape and required keys, and validated(), which enforces counts, ranges and
 * identifiers. The JSON tests go through decode and compare the compact text of encode, while the
 * limit tests build records directly in memory. Pairs of values on either side of a limit pin down
 * whether the limit itself is allowed.
 */
#include "app/core/desks/work_desk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/core/dock/profile_dock.h"
#include "base/json/writer.h"

namespace korvix_app::desks {
namespace {

// Joins parsing and decoding so that either failure reaches the test as the same kind of result.
// validated() is not called, so a desk over its limits would still come back as a success here.
coding::Decoded<WorkDesk> readDesk(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    return WorkDesk::decode(*document);
}

// All slots are identical and valid, which leaves the slot count or the ratio as the only possible
// cause of a refusal. Repeating an application within a column is allowed.
DeskColumn columnOf(std::size_t slots, std::optional<double> ratio = std::nullopt) {
    return DeskColumn{DeskLayout::stack, ratio, std::vector<DeskSlot>(slots, DeskSlot{"com.a", "A", std::nullopt})};
}

TEST(WorkDesk, JsonDefaultsAndRequiredKeys) {
    auto empty = readDesk("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, (WorkDesk{{}, {}, {}, true, false}));
    // The keys are expected in alphabetical order, although encode sets "displays" first.
    EXPECT_EQ(korvix::json::to_compact(empty->encode()),
              R"({"applies":true,"confirmed":false,"displays":[],"launch":[],"quit":[]})");
    auto column = readDesk(R"({"displays": [{"columns": [{"layout": "tabs", "slots": []}]}]})");
    ASSERT_TRUE(column);
    EXPECT_FALSE(column->displays[0].columns[0].sizeRatio);
    // An absent ratio leaves its key out instead of writing null.
    EXPECT_EQ(korvix::json::to_compact(column->displays[0].columns[0].encode()), R"({"layout":"tabs","slots":[]})");
    // Each text breaks one rule: no slots, no layout, an unknown layout word, a display without
    // columns, a slot without appName, and a flag of the wrong type.
    for (std::string_view bad : {R"({"displays": [{"columns": [{"layout": "tabs"}]}]})",
                                 R"({"displays": [{"columns": [{"slots": []}]}]})",
                                 R"({"displays": [{"columns": [{"layout": "grid", "slots": []}]}]})",
                                 R"({"displays": [{}]})",
                                 R"({"displays": [{"columns": [{"layout": "single", "slots": [{"bundleID": "a"}]}]}]})",
                                 R"({"applies": "yes"})"}) {
        EXPECT_FALSE(readDesk(bad)) << bad;
    }
}

TEST(WorkDesk, Limits) {
    using Edit = std::function<void(WorkDesk&)>;
    // One row per rule: the edit turns a default desk into the case, and the label is printed when
    // the outcome differs from the expected validity.
    struct Case {
        const char* what;
        Edit edit;
        bool valid;
    };
    // The lambdas below capture these by reference, so both strings must stay in scope until the
    // loop has run every edit.
    const std::string name200(200, 'n'), title300(300, 't');
    const std::vector<Case> cases = {
        {"empty", [](WorkDesk&) {}, true},
        {"8 displays", [](WorkDesk& d) { d.displays.resize(8); }, true},
        {"9 displays", [](WorkDesk& d) { d.displays.resize(9); }, false},
        {"60 to launch", [](WorkDesk& d) { d.launch.assign(60, "com.a"); }, true},
        {"61 to launch", [](WorkDesk& d) { d.launch.assign(61, "com.a"); }, false},
        {"61 to quit", [](WorkDesk& d) { d.quit.assign(61, "com.a"); }, false},
        {"64 columns on each of two displays",
         [](WorkDesk& d) { d.displays.assign(2, DeskDisplay{std::vector<DeskColumn>(64, columnOf(1))}); }, true},
        {"65 columns", [](WorkDesk& d) { d.displays.assign(1, DeskDisplay{std::vector<DeskColumn>(65)}); }, false},
        {"32 slots", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(32)}}}; }, true},
        {"33 slots", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(33)}}}; }, false},
        {"ratio 0.1", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(1, 0.1)}}}; }, true},
        {"ratio 2.0", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(1, 2.0)}}}; }, true},
        {"ratio 0.0999", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(1, 0.0999)}}}; }, false},
        {"ratio 2.0001", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(1, 2.0001)}}}; }, false},
        {"ratio NaN", [](WorkDesk& d) { d.displays = {DeskDisplay{{columnOf(1, std::nan(""))}}}; }, false},
        {"identifier with a blank", [](WorkDesk& d) { d.launch = {"com.a b"}; }, false},
        {"identifier non-ASCII", [](WorkDesk& d) { d.quit = {"com.\u00e9"}; }, false},
        {"identifier of 156", [](WorkDesk& d) { d.quit = {std::string(156, 'a')}; }, false},
        {"identifier of 155", [](WorkDesk& d) { d.quit = {std::string(155, 'a')}; }, true},
        {"empty identifier in a slot",
         [](WorkDesk& d) { d.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"", "A", {}}}}}}}; }, false},
        {"name 200, title 300",
         [&](WorkDesk& d) { d.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"a", name200, title300}}}}}}; },
         true},
        {"name 201",
         [&](WorkDesk& d) { d.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"a", name200 + "x", {}}}}}}}; },
         false},
        {"title 301",
         [&](WorkDesk& d) { d.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"a", "", title300 + "x"}}}}}}; },
         false},
    };
    for (const Case& c : cases) {
        // A fresh desk for each case keeps one edit from leaking into the next.
        WorkDesk desk;
        c.edit(desk);
        EXPECT_EQ(desk.validated().ok(), c.valid) << c.what;
    }
}

TEST(WorkDesk, DerivedValues) {
    // The first display has one column with slots a and b; the second has one column with a and
    // one without slots. That gives 2 + 1 + 0 = 3 slots and 1 + 2 = 3 columns, and the repeated a
    // is listed once.
    WorkDesk desk{{DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"a", "A", {}}, {"b", "B", {}}}}}},
                   DeskDisplay{{DeskColumn{DeskLayout::single, {}, {{"a", "A", "2"}}}, DeskColumn{}}}},
                  {},
                  {},
                  true,
                  false};
    EXPECT_EQ(desk.slotCount(), 3u);
    EXPECT_EQ(desk.columnCount(), 3u);
    EXPECT_EQ(desk.appIdentifiers(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(desk.isEmpty());
    WorkDesk quitsOnly;
    // A display and a column without slots hold nothing to arrange, so the desk still counts as
    // empty until an application to quit is added.
    quitsOnly.displays = {DeskDisplay{{DeskColumn{}}}};
    EXPECT_TRUE(quitsOnly.isEmpty());
    quitsOnly.quit = {"com.a"};
    EXPECT_FALSE(quitsOnly.isEmpty());
}

TEST(ProfileDock, JsonAndLimits) {
    // The parse result is dereferenced unchecked, so these texts must be well-formed JSON; only
    // decode may refuse them.
    auto read = [](std::string_view text) { return dock::ProfileDock::decode(*coding::parseDocument(text)); };
    EXPECT_EQ(*read("{}"), (dock::ProfileDock{{}, std::nullopt, std::nullopt, true}));
    // A null list reads like a missing one and gives no applications.
    EXPECT_EQ(*read(R"({"apps": null, "tileSize": 48, "applies": false})"), (dock::ProfileDock{{}, 48, std::nullopt, false}));
    EXPECT_FALSE(read(R"({"tileSize": "48"})"));
    EXPECT_FALSE(read(R"({"apps": [1]})"));
    EXPECT_EQ(korvix::json::to_compact(dock::ProfileDock{{"com.a"}, {}, {}, true}.encode()),
              R"({"applies":true,"apps":["com.a"]})");

    // 16 and 128 are both accepted while 15 and 129 are not, so the tile size range includes its
    // ends.
    dock::ProfileDock d{{"com.apple.Safari", "org.mozilla.firefox_beta-2"}, 16, false, true};
    EXPECT_TRUE(d.validated());
    d.tileSize = 128;
    EXPECT_TRUE(d.validated());
    d.tileSize = 129;
    EXPECT_FALSE(d.validated());
    d.tileSize = 15;
    EXPECT_FALSE(d.validated());
    // The size of 15 left from the step above would fail by itself; clearing it makes the list of
    // applications the cause of the next two refusals.
    d.tileSize.reset();
    d.apps.assign(61, "a");
    EXPECT_FALSE(d.validated());
    d.apps = {"com/a"};
    EXPECT_FALSE(d.validated());
}

}  // namespace
}  // namespace korvix_app::desks
