// Saving and applying engine profiles, as values.

#include <gtest/gtest.h>

#include "engine/service/profile_operations.h"
#include "engine/service/tests/json_text.h"

namespace korvix_engine::service {
namespace {

using testing::json_of;

// Each row goes through both readers, because they differ in strictness: saving checks the length
// of ID and name, while applying only needs the ID to be a string, so even an empty or
// 65-character one is read.
TEST(ProfileOperations, SaveAndApplyArguments) {
    struct Case {
        std::string args;
        std::string save_error;   // "" when save-profile takes it
        std::string apply_error;  // "" when apply-profile takes it
    };
    // The parentheses matter: they ask for 64 copies of 'i', where braces would build a
    // two-character string. Each pair sits on either side of a limit, 64 for the ID and 100 for
    // the name.
    const std::string id64(64, 'i'), id65(65, 'i'), name100(100, 'n'), name101(101, 'n');
    // The ID is checked before the name, so a row with both wrong reports only the ID.
    const Case cases[] = {
        {R"({"id":"work","name":"Work"})", "", ""},
        {R"({"id":")" + id64 + R"(","name":")" + name100 + R"("})", "", ""},
        {R"({"id":")" + id65 + R"(","name":"Work"})", "Invalid profile ID", ""},
        {R"({"id":"","name":"Work"})", "Invalid profile ID", ""},
        {R"({"id":7,"name":"Work"})", "Invalid profile ID", "Missing profile ID"},
        {R"({"name":"Work"})", "Invalid profile ID", "Missing profile ID"},
        {R"({"id":"work","name":")" + name101 + R"("})", "Invalid profile name", ""},
        {R"({"id":"work","name":""})", "Invalid profile name", ""},
        {R"({"id":"work"})", "Invalid profile name", ""},
        {R"({"id":65,"name":3})", "Invalid profile ID", "Missing profile ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto save = read_profile_to_save(json_of(c.args));
        // An accepted value becomes "", so one comparison covers both outcomes, and error() is
        // read only after a refusal.
        EXPECT_EQ(save ? "" : save.error().message, c.save_error);
        auto apply = read_profile_id(json_of(c.args));
        EXPECT_EQ(apply ? "" : apply.error().message, c.apply_error);
    }
}

// The built-in list already holds "writing", so saving it keeps the count at 4 and moves it to
// index 3. An unused ID makes the list grow to 5.
TEST(ProfileOperations, SavingReplacesTheProfileOfThatIdAndPutsItLast) {
    core::Config current;
    current.gap = 30;
    auto saved = with_profile_saved(formats::builtin_profiles(), {"writing", "Long form"}, current);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0].id, "coding");
    EXPECT_EQ(saved[1].id, "research");
    EXPECT_EQ(saved[3], (formats::StoredProfile{"writing", "Long form", current, true, true}));

    saved = with_profile_saved(saved, {"new", "New"}, current);
    EXPECT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved.back().id, "new");
}

TEST(ProfileOperations, ApplyingTakesWhatTheProfileCarries) {
    core::Config machine;
    machine.enabled_displays = {1, 2};
    machine.display_layouts["1"] = core::LayoutPolicy{core::LayoutMode::Grid, 2};
    machine.workspace_axes["1:7"] = core::LayoutAxis::Vertical;
    machine.rules.push_back(core::Rule{.bundle_id = "com.mine"});
    machine.dim_inactive = true;
    machine.layout_mode = core::LayoutMode::Columns;

    // A built-in profile: gap and axis only.
    const formats::StoredProfile portrait = formats::builtin_profiles()[3];
    // Guards the index above: if the built-in list is reordered, the test stops here instead of
    // comparing against another profile.
    ASSERT_EQ(portrait.id, "portrait");
    // Starting from machine means its rules, dimming and layouts must all survive the merge.
    core::Config expected = machine;
    expected.gap = 12;
    expected.axis = core::LayoutAxis::Vertical;
    EXPECT_TRUE(merge_profile_config(machine, portrait) == expected);

    // A saved profile: everything portable, but never this machine's own choices.
    core::Config stored;
    stored.gap = 4;
    stored.rules.push_back(core::Rule{.bundle_id = "com.theirs", .floating = true});
    // An empty list has to replace the machine's shortcuts too, not count as nothing to apply.
    stored.shortcuts.clear();
    stored.layout_mode = core::LayoutMode::Grid;
    stored.layout_slots = 2;
    stored.enabled_displays = {9};
    stored.display_layouts["9"] = core::LayoutPolicy{};
    formats::StoredProfile full{"mine", "Mine", stored, true, true};
    core::Config merged = merge_profile_config(machine, full);
    EXPECT_EQ(merged.gap, 4);
    EXPECT_EQ(merged.rules, stored.rules);
    EXPECT_TRUE(merged.shortcuts.empty());
    // The stored default of false overrides the machine's true.
    EXPECT_FALSE(merged.dim_inactive);
    EXPECT_EQ(merged.layout_mode, core::LayoutMode::Grid);
    EXPECT_EQ(merged.layout_slots, 2);
    // Stays {1, 2}: display 9 from the profile must not get in.
    EXPECT_EQ(merged.enabled_displays, machine.enabled_displays);
    EXPECT_EQ(merged.display_layouts, machine.display_layouts);
    EXPECT_EQ(merged.workspace_axes, machine.workspace_axes);

    // Without this flag the layout mode and slots stay the machine's, here Columns instead of the
    // stored Grid.
    full.layouts = false;
    merged = merge_profile_config(machine, full);
    EXPECT_EQ(merged.layout_mode, core::LayoutMode::Columns);
    EXPECT_EQ(merged.layout_slots, machine.layout_slots);
}

}  // namespace
}  // namespace korvix_engine::service
