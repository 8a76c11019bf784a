// The Profiles pane's edits of the library and of a profile's Dock and desk,
// and what a library row shows of a profile.

#include <gtest/gtest.h>

#include "app/core/controls/list_move.h"
#include "app/core/profiles/profile_library.h"
#include "app/core/profiles/profile_sections.h"

namespace korvix_app::profiles {
namespace {

using settings::AppConfiguration;
using settings::LayoutProfile;
using settings::PersistedSettings;

// Each call draws a random id, so profiles are told apart by id even when their names match. The
// configuration is left at its defaults, which the row tests rely on.
LayoutProfile named(std::string name, bool starter = false) {
    auto p = LayoutProfile::make(ids::Uuid::random(), std::move(name), {});
    p.starter = starter;
    return p;
}

// The destination is a position in the list as it was before anything was taken out. Moving {0} to
// 2 lifts out 'a' and puts it before 'c', giving b, a, c; an index into the shortened list would
// give b, c, a.
TEST(ListMove, EntriesMoveInFrontOfTheDestinationKeepingTheirOrder) {
    struct Case {
        std::set<int> sources;
        int destination;
        std::vector<char> after;
    };
    for (const Case& c : {
             Case{{2}, 0, {'c', 'a', 'b'}},        // the last to the top
             Case{{0}, 3, {'b', 'c', 'a'}},        // the first to the end
             Case{{0}, 2, {'b', 'a', 'c'}},        // in front of the third
             Case{{0, 2}, 1, {'a', 'c', 'b'}},     // two, in their order
             Case{{1}, 1, {'a', 'b', 'c'}},        // onto itself
             Case{{7}, 0, {'a', 'b', 'c'}},        // a position that is not there
         }) {
        // Built anew for each case, so no move starts from the result of another.
        std::vector<char> items{'a', 'b', 'c'};
        controls::moveItems(items, c.sources, c.destination);
        EXPECT_EQ(items, c.after) << c.destination;
    }
}

// The rename cases share one settings object and run in order. "unchanged" has to come before
// "trimmed", because it needs the name to be still "Work".
TEST(ProfileLibrary, NewNamesCountTheProfilesAndRenamingTrimsAndClearsTheStarterFlag) {
    // The number is the count of existing profiles plus one, so 3 profiles give "Profile 4".
    EXPECT_EQ(newProfileName(0), "Profile 1");
    EXPECT_EQ(newProfileName(3), "Profile 4");

    PersistedSettings s;
    s.profiles = {named("Coding", true), named("Work")};
    // The ids are copied out here because the later steps rename and remove the profiles they came
    // from.
    const ids::Uuid coding = s.profiles[0].id;
    const ids::Uuid work = s.profiles[1].id;
    struct Case {
        const char* name;
        ids::Uuid id;
        std::string typed;
        bool changed;
    };
    for (const Case& c : {
             Case{"blank", work, "   \n", false},
             Case{"101 characters", work, std::string(101, 'x'), false},
             Case{"unchanged", work, " Work ", false},
             Case{"a starter's own name", coding, "Coding", false},
             Case{"trimmed", work, "  Deep Work  ", true},
             Case{"100 characters", work, std::string(100, 'y'), true},
             Case{"a starter renamed", coding, "Mine", true},
             Case{"nobody", ids::Uuid::random(), "Other", false},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renameProfile(s, c.id, c.typed), c.changed);
    }
    // Work was accepted twice, first as "Deep Work" and then as 100 characters, so the last
    // accepted name stands. The limit is inclusive: 100 characters pass and 101 are refused.
    EXPECT_EQ(s.profiles[1].name, std::string(100, 'y'));
    EXPECT_EQ(s.profiles[0].name, "Mine");
    EXPECT_FALSE(s.profiles[0].starter);

    EXPECT_TRUE(removeProfile(s, work));
    // The first call already took the profile out, so the same id now matches nothing and the
    // result is false.
    EXPECT_FALSE(removeProfile(s, work));
    EXPECT_EQ(s.profiles.size(), 1u);
    // Comparing addresses shows that the result points into the vector itself and not at a copy.
    // Such a pointer must not be kept across a change to the vector.
    EXPECT_EQ(findProfile(s.profiles, coding), &s.profiles[0]);
    EXPECT_EQ(findProfile(s.profiles, coding.text()), &s.profiles[0]);
    EXPECT_EQ(findProfile(s.profiles, work), nullptr);
}

// Each profile differs from a simpler one in a few chosen parts, so a failed check points at the
// part that caused it.
TEST(ProfileLibrary, ARowShowsWhatTheProfileCarries) {
    AppConfiguration current;
    current.displayAxes["1"] = settings::LayoutAxis::vertical;  // this Mac's: no part of a profile

    LayoutProfile plain = named("Plain");
    LayoutProfile vertical = named("Tall");
    vertical.configuration.axis = settings::LayoutAxis::vertical;
    // Copied from the vertical profile so that the axis stays vertical and only the layout mode
    // differs. This shows that turned depends on both.
    LayoutProfile verticalGrid = vertical;
    verticalGrid.configuration.layoutMode = settings::LayoutMode::grid;
    LayoutProfile everything = vertical;
    everything.hotkey = "ctrl+alt+w";
    everything.dock = dock::ProfileDock{{"com.a", "com.b", "com.c"}, std::nullopt, std::nullopt, false};
    everything.desk = desks::WorkDesk{};
    everything.desk->launch = {"com.a"};
    LayoutProfile brokenKey = plain;
    brokenKey.hotkey = "not a chord";
    LayoutProfile emptyExtras = plain;
    emptyExtras.dock = dock::ProfileDock{};
    emptyExtras.desk = desks::WorkDesk{};

    const auto row = [&](const LayoutProfile& p) { return ProfileRowModel::of(p, current); };
    EXPECT_TRUE(row(plain).inUse) << "the display maps of this Mac do not count";
    EXPECT_FALSE(row(plain).hasChips);
    // The vertical axis differs from the current configuration, which is enough for the profile
    // not to count as in use.
    EXPECT_FALSE(row(vertical).inUse);
    EXPECT_TRUE(row(vertical).turned);
    EXPECT_FALSE(row(verticalGrid).turned) << "only a strip turns";

    const auto all = row(everything);
    ASSERT_TRUE(all.hotkey);
    // One entry for each part of the chord: ctrl, alt and w.
    EXPECT_EQ(all.hotkey->size(), 3u);
    // The apps are counted even though dockOn is false for this profile, so a Dock that is
    // switched off still shows its chip.
    EXPECT_EQ(all.dock, "Dock \u00b7 3 apps");
    EXPECT_FALSE(all.dockOn);
    EXPECT_TRUE(all.desk) << "a desk that only opens an app is not empty";
    EXPECT_TRUE(all.hasChips);

    EXPECT_TRUE(row(brokenKey).hasChips) << "an unreadable hot key still makes the (empty) row";
    EXPECT_FALSE(row(brokenKey).hotkey);
    EXPECT_FALSE(row(emptyExtras).hasChips) << "no Dock apps and an empty desk give no chip";
}

// Walks through three states: nothing stored, stored and applied by default, and stored with
// applies set to false.
TEST(ProfileSections, StatesAndHeaderApps) {
    LayoutProfile p = named("Work");
    EXPECT_EQ(dockStateText(dockState(p)), "Leaves the Dock as it is");
    EXPECT_EQ(deskStateText(deskState(p)), "Leaves your windows and apps as they are");
    p.dock = dock::ProfileDock{};
    p.desk = desks::WorkDesk{};
    EXPECT_EQ(dockStateText(dockState(p)), "Changes with this profile");
    p.desk->applies = false;
    EXPECT_EQ(deskStateText(deskState(p)), "Saved, turned off");
    // Eight apps go in and the first six come out in their order; g and h are dropped.
    EXPECT_EQ(headerApps({"a", "b", "c", "d", "e", "f", "g", "h"}), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(ProfileSections, DockPickersKeepAnUnusualSizeAsItsOwnChoice) {
    std::vector<int> tags;
    for (const auto& c : tileSizeChoices(std::nullopt)) tags.push_back(c.tag);
    // Tag 0 stands for no size of its own, which is why tileSizeTag(nullopt) gives 0 and
    // tileSizeOf(0) gives nullopt. The other tags are the sizes themselves.
    EXPECT_EQ(tags, (std::vector<int>{0, 36, 48, 64}));
    // 40 is not among 36, 48 and 64, so it is appended as a fifth choice. 48 is already there, so
    // asking for it below leaves four.
    const auto custom = tileSizeChoices(40);
    ASSERT_EQ(custom.size(), 5u);
    EXPECT_EQ(custom.back(), (Choice{"40 pt", 40}));
    EXPECT_EQ(tileSizeTag(40), 40);
    EXPECT_EQ(tileSizeTag(std::nullopt), 0);
    EXPECT_EQ(tileSizeOf(0), std::nullopt);
    EXPECT_EQ(tileSizeOf(48), 48);
    EXPECT_EQ(tileSizeChoices(48).size(), 4u);
    // The setting has three states, unset, true and false, and each must survive the trip to a tag
    // and back. Merging unset with false would lose the difference.
    for (const std::optional<bool>& hide : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)})
        EXPECT_EQ(autoHideOf(autoHideTag(hide)), hide);
}

// The dragged app ends up at the index the target had, whichever way it moves. Dragging a onto d
// gives b, c, d, a, so a lands behind d; inserting in front of the target would give b, c, a, d.
TEST(ProfileSections, DraggingAnAppOntoAnotherPutsItWhereTheOtherWas) {
    struct Case {
        const char* name;
        std::string dragged;
        std::string target;
        std::vector<std::string> after;
    };
    for (const Case& c : {
             Case{"fourth onto first", "d", "a", {"d", "a", "b", "c"}},
             Case{"first onto fourth", "a", "d", {"b", "c", "d", "a"}},
             Case{"onto itself", "b", "b", {"a", "b", "c", "d"}},
             Case{"text from elsewhere", "com.other", "a", {"a", "b", "c", "d"}},
         }) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> apps{"a", "b", "c", "d"};
        moveDockApp(apps, c.dragged, c.target);
        EXPECT_EQ(apps, c.after);
    }
}

// Both edits report false when the profile has no such part, instead of creating one, and also
// when the id matches no profile.
TEST(ProfileSections, EditsFindTheProfileAndNeedSomethingToEdit) {
    PersistedSettings s;
    s.profiles = {named("Work")};
    const ids::Uuid id = s.profiles[0].id;
    EXPECT_FALSE(editProfileDock(s, id, [](dock::ProfileDock& d) { d.applies = false; })) << "no Dock yet";
    EXPECT_FALSE(setDeskApplies(s, id, false)) << "no desk yet";
    s.profiles[0].dock = dock::ProfileDock{};
    s.profiles[0].desk = desks::WorkDesk{};
    // Set by hand beforehand, so the check below can tell whether setDeskApplies touches more than
    // applies.
    s.profiles[0].desk->confirmed = true;
    EXPECT_TRUE(editProfileDock(s, id, [](dock::ProfileDock& d) { d.applies = false; }));
    EXPECT_FALSE(s.profiles[0].dock->applies);
    EXPECT_TRUE(setDeskApplies(s, id, false));
    EXPECT_FALSE(s.profiles[0].desk->applies);
    EXPECT_TRUE(s.profiles[0].desk->confirmed) << "switching it off keeps the consent given";
    EXPECT_FALSE(setDeskApplies(s, ids::Uuid::random(), true)) << "a profile deleted meanwhile";
}

}  // namespace
}  // namespace korvix_app::profiles
