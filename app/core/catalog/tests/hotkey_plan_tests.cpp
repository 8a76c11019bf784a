/*
 * Checks the plan of global hotkeys: which assignments are wanted, and what to change to get from
 * one set to another. An assignment pairs an id with the chord text as written. Because both steps
 * work on sets of such pairs, comparing two plans needs no parsing.
 */
#include "app/core/catalog/hotkey_plan.h"

#include <gtest/gtest.h>

namespace korvix_app::catalog {
namespace {

using Set = std::set<HotkeyAssignment>;

// The UUID text is dereferenced unchecked and has to be valid.
settings::LayoutProfile profileWith(const char* uuid, std::optional<std::string> hotkey) {
    settings::LayoutProfile profile;
    profile.id = *ids::Uuid::parse(uuid);
    profile.name = "Work";
    profile.hotkey = std::move(hotkey);
    return profile;
}

TEST(HotkeyPlanWanted, OnlyTextsThatParseAsChordsKeptAsWritten) {
    EXPECT_EQ(HotkeyPlan::wanted("ctrl+alt+slash", "ctrl+alt+space", "", {}),
              (Set{{"cheat-sheet", "ctrl+alt+slash"}, {"strip-overview", "ctrl+alt+space"}}));
    EXPECT_TRUE(HotkeyPlan::wanted("h", "f5", "nonsense", {}).empty());  // no modifier, no chord
    // Spaces and capitals are accepted by the parser, yet the stored text stays untouched.
    EXPECT_EQ(HotkeyPlan::wanted("", "", " Ctrl + Alt + Z ", {}), (Set{{"undo-layout", " Ctrl + Alt + Z "}}));

    const auto work = profileWith("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "ctrl+alt+1");
    const auto none = profileWith("00000000-0000-0000-0000-000000000001", std::nullopt);
    const auto broken = profileWith("00000000-0000-0000-0000-000000000002", "ctrl+alt+");
    const auto twin = profileWith("00000000-0000-0000-0000-000000000003", "ctrl+alt+z");
    // The profile without a hotkey and the one with a broken chord drop out. The twin stays
    // although undo uses the same chord, since clashes are not resolved here. Profile ids carry
    // the UUID in upper case.
    EXPECT_EQ(HotkeyPlan::wanted("", "", "ctrl+alt+z", {work, none, broken, twin}),
              (Set{{"undo-layout", "ctrl+alt+z"},
                   {"profile:E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "ctrl+alt+1"},
                   {"profile:00000000-0000-0000-0000-000000000003", "ctrl+alt+z"}}));
    EXPECT_EQ(HotkeyPlan::profileID(work.id), "profile:E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(HotkeyPlanChanges, SetDifferencesBothWays) {
    const Set a = {{"cheat-sheet", "ctrl+alt+slash"}, {"undo-layout", "ctrl+alt+z"}};
    EXPECT_EQ(HotkeyPlan::changes(a, a), (HotkeyPlan::Changes{}));
    // The first set holds what has to go and the second what has to come.
    EXPECT_EQ(HotkeyPlan::changes({}, a), (HotkeyPlan::Changes{{}, a}));
    EXPECT_EQ(HotkeyPlan::changes(a, {}), (HotkeyPlan::Changes{a, {}}));
    // A chord written differently is a change of that id: out and in again.
    const Set rewritten = {{"cheat-sheet", "ctrl+alt+slash"}, {"undo-layout", "Ctrl+Alt+Z"}};
    EXPECT_EQ(HotkeyPlan::changes(a, rewritten),
              (HotkeyPlan::Changes{{{"undo-layout", "ctrl+alt+z"}}, {{"undo-layout", "Ctrl+Alt+Z"}}}));
}

}  // namespace
}  // namespace korvix_app::catalog
