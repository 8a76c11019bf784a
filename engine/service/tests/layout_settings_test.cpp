// set-axis, set-layout and reset-layout as edits of a configuration that
// already has per-display and per-Space choices.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/service/tests/json_text.h"
#include "engine/service/layout_settings.h"

namespace korvix_engine::service {
namespace {

using testing::json_of;
using core::LayoutAxis;
using core::LayoutMode;
using core::LayoutPolicy;

// Global strip with 3 slots; display 1 vertical and in columns of 2; Space 7
// of display 1 horizontal and in a grid of 4.
core::Config machine() {
    core::Config config;
    // The slot counts 3, 2 and 4 all differ, so the count an edit ends with shows whether it came
    // from the global setting, the display or the Space.
    config.layout_slots = 3;
    config.display_axes["1"] = LayoutAxis::Vertical;
    // A Space is keyed as "display:space", so this entry is Space 7 on display 1. The expected
    // results below rely on the same key form.
    config.workspace_axes["1:7"] = LayoutAxis::Horizontal;
    config.display_layouts["1"] = LayoutPolicy{LayoutMode::Columns, 2};
    config.workspace_layouts["1:7"] = LayoutPolicy{LayoutMode::Grid, 4};
    return config;
}

// A row fills either change or error. With nullptr for change, the edit has to be refused with
// exactly the error text; a row with a change leaves error empty.
struct Case {
    std::string args;
    std::function<void(core::Config&)> change;  // applied to machine() for the expected result
    std::string error;                           // or the refusal
};

// Taking the edit as a function lets set-axis, set-layout and reset-layout share one loop. Every
// row starts from a fresh machine(), so no row sees what an earlier one changed and rows can be
// added or reordered freely.
void check(const std::function<korvix::Result<core::Config>(const core::Config&, const korvix::json::Value&)>& edit,
           const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto edited = edit(machine(), json_of(c.args));
        // A std::function made from nullptr is empty and tests false. A lambda with an empty body
        // is not empty, so such a row still demands success, with a configuration equal to
        // machine().
        if (c.change) {
            // A failed ASSERT returns from check, which keeps the dereference below from running
            // without a value. The remaining rows of this table are then skipped, but the calling
            // test goes on.
            ASSERT_TRUE(edited) << edited.error().message;
            core::Config expected = machine();
            c.change(expected);
            // The result is compared as one value and not just in the field the row is about, so
            // an edit that also disturbs another compared setting fails here.
            EXPECT_TRUE(*edited == expected);
        } else {
            ASSERT_FALSE(edited);
            EXPECT_EQ(edited.error().message, c.error);
        }
    }
}

// Display IDs are tried on both sides of the 32-bit limit: 4294967295 is taken, 4294967296
// refused. Space 0 is a valid ID, and an axis may also be written as an object whose key is the
// word, as in {"vertical":null}.
TEST(LayoutSettings, SetAxisAtEachScope) {
    check([](const core::Config& c, const korvix::json::Value& a) { return set_axis(c, a); },
          {
              {R"({"axis":"vertical"})",
               [](core::Config& c) {
                   // A global axis empties both override maps, so display 1 and its Space 7 lose
                   // their own axes. A global set-layout differs: it leaves the per-display and
                   // per-Space layouts alone.
                   c.axis = LayoutAxis::Vertical;
                   c.display_axes.clear();
                   c.workspace_axes.clear();
               }},
              {R"({"axis":"vertical","spaceId":7})",
               [](core::Config& c) {
                   // Without a displayId the spaceId has no effect, and the edit is the same
                   // global one as in the row above. set_layout refuses that combination instead.
                   c.axis = LayoutAxis::Vertical;
                   c.display_axes.clear();
                   c.workspace_axes.clear();
               }},
              {R"({"axis":"horizontal","displayId":1})",
               [](core::Config& c) { c.display_axes["1"] = LayoutAxis::Horizontal; }},
              {R"({"axis":"vertical","displayId":4294967295})",
               [](core::Config& c) { c.display_axes["4294967295"] = LayoutAxis::Vertical; }},
              {R"({"axis":"vertical","displayId":1,"spaceId":7})",
               [](core::Config& c) { c.workspace_axes["1:7"] = LayoutAxis::Vertical; }},
              {R"({"axis":{"vertical":null},"displayId":2,"spaceId":0})",
               [](core::Config& c) { c.workspace_axes["2:0"] = LayoutAxis::Vertical; }},
              // A malformed display never turns into a global edit that drops the overrides.
              {R"({"axis":"vertical","displayId":"1"})", nullptr, "Invalid display ID"},
              {R"({"axis":"vertical","displayId":-1})", nullptr, "Invalid display ID"},
              {R"({"axis":"vertical","displayId":1.5})", nullptr, "Invalid display ID"},
              {R"({"axis":"vertical","displayId":4294967296})", nullptr, "Invalid display ID"},
              {R"({"axis":"vertical","displayId":1,"spaceId":"7"})", nullptr, "Invalid Space ID"},
              {R"({})", nullptr, "Missing axis"},
              {R"({"displayId":1})", nullptr, "Missing axis"},
          });
    // The reader's own sentence for a word it does not know.
    auto refused = set_axis(machine(), json_of(R"({"axis":"diagonal"})"));
    ASSERT_FALSE(refused);
    // Only the offending word is looked for, so the rest of the reader's sentence can change
    // without breaking this test.
    EXPECT_NE(refused.error().message.find("diagonal"), std::string::npos) << refused.error().message;
}

// An edit that gives no slots keeps the count in force at its scope: display 2 has no entry and
// gets the global 3, Space 1:7 keeps its own 4, and Space 1:8 takes 2 from display 1. Slots given
// in the arguments win over all of these.
TEST(LayoutSettings, SetAndResetLayoutAtEachScope) {
    const auto set = [](const core::Config& c, const korvix::json::Value& a) { return set_layout(c, a, LayoutEdit::Set); };
    // One message covers a number just outside the range (0 and 5) and a value of the wrong form:
    // 2.0 and "2" are refused although they read as 2.
    const std::string bad_slots = "Slots must be between 1 and 4";
    // With inherit true the entry is erased and the mode is not looked at, so "bogus" passes. Only
    // a real true counts: inherit 1 falls through to the missing mode error. Erasing an entry that
    // does not exist succeeds and changes nothing. A malformed Space ID is reported before the
    // missing displayId, as the 1.5 row shows.
    check(set, {
                   // Global: mode and slots; the maps stay.
                   {R"({"mode":"grid"})", [](core::Config& c) { c.layout_mode = LayoutMode::Grid; }},
                   {R"({"mode":"scroll","slots":2})", [](core::Config& c) { c.layout_slots = 2; }},
                   // A display without an entry starts from the global slots.
                   {R"({"mode":"grid","displayId":2})",
                    [](core::Config& c) { c.display_layouts["2"] = LayoutPolicy{LayoutMode::Grid, 3}; }},
                   // A display with one keeps its own.
                   {R"({"mode":"grid","displayId":1})",
                    [](core::Config& c) { c.display_layouts["1"] = LayoutPolicy{LayoutMode::Grid, 2}; }},
                   // A Space starts from what it uses now: its own entry, else its display's.
                   {R"({"mode":"columns","displayId":1,"spaceId":7})",
                    [](core::Config& c) { c.workspace_layouts["1:7"] = LayoutPolicy{LayoutMode::Columns, 4}; }},
                   {R"({"mode":"grid","displayId":1,"spaceId":8})",
                    [](core::Config& c) { c.workspace_layouts["1:8"] = LayoutPolicy{LayoutMode::Grid, 2}; }},
                   {R"({"mode":"grid","displayId":1,"spaceId":8,"slots":1})",
                    [](core::Config& c) { c.workspace_layouts["1:8"] = LayoutPolicy{LayoutMode::Grid, 1}; }},
                   {R"({"displayId":1,"inherit":true})", [](core::Config& c) { c.display_layouts.erase("1"); }},
                   {R"({"displayId":1,"spaceId":7,"inherit":true,"mode":"bogus"})",
                    [](core::Config& c) { c.workspace_layouts.erase("1:7"); }},
                   {R"({"displayId":3,"inherit":true})", [](core::Config&) {}},
                   {R"({"inherit":true})", nullptr, "Global layout cannot inherit"},
                   {R"({"displayId":1,"inherit":1})", nullptr, "Missing layout mode"},
                   {R"({"displayId":"1","mode":"grid"})", nullptr, "Invalid display ID"},
                   {R"({"displayId":-1,"mode":"grid"})", nullptr, "Invalid display ID"},
                   {R"({"spaceId":7,"mode":"grid"})", nullptr, "Space layout requires displayId"},
                   {R"({"spaceId":1.5,"mode":"grid"})", nullptr, "Invalid Space ID"},
                   {R"({})", nullptr, "Missing layout mode"},
                   {R"({"mode":"grid","slots":0})", nullptr, bad_slots},
                   {R"({"mode":"grid","slots":5})", nullptr, bad_slots},
                   {R"({"mode":"grid","slots":2.0})", nullptr, bad_slots},
                   {R"({"mode":"grid","slots":"2"})", nullptr, bad_slots},
               });
    // Reset needs no inherit flag in its arguments, yet erases the same entries and gives the same
    // refusals as a Set with inherit true.
    const auto reset = [](const core::Config& c, const korvix::json::Value& a) { return set_layout(c, a, LayoutEdit::Reset); };
    // Each reset removes one entry at its own scope: resetting display 1 leaves the grid of 4 on
    // Space 1:7 in place.
    check(reset, {
                     {R"({"displayId":1})", [](core::Config& c) { c.display_layouts.erase("1"); }},
                     {R"({"displayId":1,"spaceId":7})", [](core::Config& c) { c.workspace_layouts.erase("1:7"); }},
                     {R"({"displayId":9})", [](core::Config&) {}},
                     {R"({})", nullptr, "Global layout cannot inherit"},
                     {R"({"spaceId":7})", nullptr, "Space layout requires displayId"},
                 });
}

}  // namespace
}  // namespace korvix_engine::service
