// Links that name a profile or a profile's desk: any web page or program can
// open one, so nothing that touches the Dock or applications changes until the
// user confirms what the sheet shows; a profile of settings alone applies at once.

#include "app/core/store/tests/profiles_fixture.h"

namespace korvix_app::store::testing {
namespace {

using desks::DeskColumn;
using desks::DeskDisplay;
using desks::DeskLayout;
using desks::DeskSlot;
using desks::WorkDesk;
using engine_link::testing::window;
using profiles::LinkConfirmationRequest;

// Three profiles cover the cases a link can meet: Work carries a desk that keeps Mail and quits
// Music, Plain carries settings only, and Docked carries a Dock. Which of them asks first depends
// on these extras, so adding a desk or a Dock to Plain would break the tests that expect it to
// apply at once.
struct Links : ProfilesFixture {
    ids::Uuid work, plain, docked;

    void SetUp() override {
        installedApps = {"com.mail", "com.music"};
        runningApps = {"com.mail", "com.music"};
        // Music is listed as running but has no window here, so the desk's quit list names an
        // application that really is there to quit.
        launchRunning(engine_link::testing::running({window(10, "Mail", "com.mail")}));
        WorkDesk desk;
        desk.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, std::nullopt,
                                                 {DeskSlot{"com.mail", "Mail", std::nullopt}}}}}};
        desk.quit = {"com.music"};
        work = addProfile("Work", std::nullopt, desk);
        plain = addProfile("Plain");
        docked = addProfile("Docked", dock::ProfileDock{{"com.mail"}, {}, {}, true});
        store->updateSettings([&](settings::PersistedSettings& s) {
            // Only the profiles are edited, not the configuration in force. A store gap of 30
            // therefore means that a profile's configuration was applied, and the tests compare
            // with the gap read beforehand to show that none was.
            for (auto& p : s.profiles) p.configuration.gap = 30;
        });
        settle();
    }
    static settings::ProfileSelector named(std::string_view name) {
        // The selector carries no ID, so the lookup goes by name alone. The result of make is
        // dereferenced unchecked: pass only names it accepts.
        return *settings::ProfileSelector::make(std::nullopt, name);
    }
};

TEST_F(Links, AProfileLinkChangesNothingUntilTheUserConfirms) {
    const double gapBefore = store->settings().configuration.gap;
    const auto outcome = store->requestProfileFromLink(named("Work"));
    // The answer is already Applied although only the sheet has opened. It says that the request
    // was taken, not that the settings changed.
    EXPECT_TRUE(std::holds_alternative<profiles::ProfileRequestOutcome::Applied>(outcome.value));
    ASSERT_TRUE(store->linkConfirmation());
    EXPECT_EQ(store->linkConfirmation()->kind, LinkConfirmationRequest::Kind::applyProfile);
    EXPECT_EQ(store->linkConfirmation()->profileID, work);
    EXPECT_EQ(store->linkConfirmation()->profileName, "Work");
    settle();
    EXPECT_EQ(store->settings().configuration.gap, gapBefore);
    EXPECT_FALSE(store->notice());

    // A second link while the sheet is open is dropped; the sheet keeps its request.
    const LinkConfirmationRequest shown = *store->linkConfirmation();
    // Plain needs no confirmation and would apply at once on its own, so its refusal here comes
    // from the open sheet alone.
    EXPECT_TRUE(std::holds_alternative<profiles::ProfileOutcomeUnavailable>(
        store->requestProfileFromLink(named("Plain")).value));
    EXPECT_TRUE(std::holds_alternative<profiles::ProfileOutcomeUnavailable>(store->requestDeskFromLink(named("Work")).value));
    EXPECT_EQ(store->linkConfirmation(), shown);

    // Only the request the sheet showed can be confirmed.
    store->confirmLink(ids::Uuid::random());
    EXPECT_EQ(store->linkConfirmation(), shown);
    // The gap is checked right after this call, with nothing run in between: the configuration
    // changes inside confirmLink, and only the desk's part comes later.
    store->confirmLink(shown.id);
    EXPECT_FALSE(store->linkConfirmation());
    EXPECT_EQ(store->settings().configuration.gap, 30);
    EXPECT_EQ(store->notice(), "Profile applied: Work");
    settle();
    // Two questions follow each other: the link's sheet, then the desk's own. Confirming the first
    // must not count as a yes to quitting Music, so nothing is terminated yet.
    EXPECT_TRUE(store->deskConfirmation()) << "applied as from the Profiles pane: quitting Music is asked";
    EXPECT_TRUE(terminated.empty());
}

TEST_F(Links, AProfileOfSettingsAloneAppliesAtOnceAndOneWithADockAsks) {
    const auto outcome = store->requestProfileFromLink(named("Plain"));
    EXPECT_TRUE(std::holds_alternative<profiles::ProfileRequestOutcome::Applied>(outcome.value));
    EXPECT_FALSE(store->linkConfirmation());
    EXPECT_EQ(store->settings().configuration.gap, 30);
    EXPECT_EQ(store->notice(), "Profile applied: Plain");

    store->requestProfileFromLink(named("Docked"));
    ASSERT_TRUE(store->linkConfirmation());
    EXPECT_EQ(store->linkConfirmation()->profileID, docked);
    settle();
    // The Dock's own question has to wait for the link's, so neither a write nor a Dock
    // confirmation may appear while the sheet is open.
    EXPECT_EQ(dock->writes, 0);
    EXPECT_FALSE(store->dockConfirmation());
}

TEST_F(Links, ACancelledOrOutdatedLinkAppliesNothing) {
    const double gapBefore = store->settings().configuration.gap;
    store->requestProfileFromLink(named("Docked"));
    // Cancelling also frees the sheet; otherwise the second request below would be dropped like
    // any link that arrives while one is shown.
    store->cancelLink();
    EXPECT_FALSE(store->linkConfirmation());

    // The profile is deleted while its sheet is open.
    store->requestProfileFromLink(named("Docked"));
    const ids::Uuid request = store->linkConfirmation()->id;
    // The request still holds the ID of a profile that is now gone. Confirming has to look the
    // profile up again, and it ends with the same notice as a link that names no profile.
    store->updateSettings([&](settings::PersistedSettings& s) {
        std::erase_if(s.profiles, [&](const settings::LayoutProfile& p) { return p.id == docked; });
    });
    store->confirmLink(request);
    EXPECT_EQ(store->notice(), "No profile matches that name or ID.");
    settle();
    EXPECT_EQ(store->settings().configuration.gap, gapBefore);
    EXPECT_FALSE(store->linkConfirmation());
}

TEST_F(Links, ADeskLinkAsksFirstAndThenOnlyTheDeskRuns) {
    const double gapBefore = store->settings().configuration.gap;
    const auto outcome = store->requestDeskFromLink(named("Work"));
    EXPECT_TRUE(std::holds_alternative<profiles::DeskRestoreOutcome::Restored>(outcome.value));
    ASSERT_TRUE(store->linkConfirmation());
    EXPECT_EQ(store->linkConfirmation()->kind, LinkConfirmationRequest::Kind::restoreDesk);
    settle();
    EXPECT_FALSE(store->deskConfirmation());
    // The desk must reach neither the engine nor its own quit question before the link is
    // confirmed.
    EXPECT_EQ(engine->count("arrange-desk"), 0u);

    store->confirmLink(store->linkConfirmation()->id);
    settle();
    EXPECT_EQ(store->lastDeskProfileID(), work);
    ASSERT_TRUE(store->deskConfirmation()) << "the desk quits Music: the user is asked as in the Profiles pane";
    EXPECT_EQ(store->deskConfirmation()->plan.quit, std::vector<std::string>{"com.music"});
    // Work's configuration has a gap of 30, so an unchanged gap shows that only its desk was used.
    EXPECT_EQ(store->settings().configuration.gap, gapBefore) << "a desk link leaves the configuration alone";
}

TEST_F(Links, WhatALinkThatCannotBeServedTellsTheUser) {
    // The copy keeps the name and the ID of Plain, so a lookup by name finds two entries and must
    // not simply take the first.
    const settings::LayoutProfile twin = profile(plain);
    store->updateSettings([&](settings::PersistedSettings& s) { s.profiles.push_back(twin); });
    struct Case {
        std::string name;
        // The request is made when the function is called, not when the table is built, so the
        // loop can clear the notice left by the case before.
        std::function<bool()> request;  // whether the answer is the expected kind
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {"no such profile",
         [&] {
             return std::holds_alternative<profiles::ProfileOutcomeNotFound>(
                 store->requestProfileFromLink(named("Nobody")).value);
         },
         "No profile matches that name or ID."},
        {"two profiles of that name",
         [&] {
             return std::holds_alternative<profiles::ProfileOutcomeAmbiguous>(
                 store->requestProfileFromLink(named("Plain")).value);
         },
         "More than one profile has that name."},
        {"no desk applied yet",
         [&] {
             return std::holds_alternative<profiles::DeskRestoreOutcome::NothingApplied>(
                 store->requestDeskFromLink(std::nullopt).value);
         },
         "No work mode has been applied yet."},
    };
    for (const Case& c : cases) {
        store->setNotice(std::nullopt);
        EXPECT_TRUE(c.request()) << c.name;
        EXPECT_EQ(store->notice(), c.notice) << c.name;
        EXPECT_FALSE(store->linkConfirmation()) << c.name;
    }

    // Paused management: unavailable, and nothing is said.
    EngineState paused = engine->held;
    // Work would normally open the sheet, so the missing sheet and the missing notice below are
    // due to the pause alone.
    paused.paused = true;
    store->apply(paused);
    store->setNotice(std::nullopt);
    EXPECT_TRUE(std::holds_alternative<profiles::ProfileOutcomeUnavailable>(
        store->requestProfileFromLink(named("Work")).value));
    EXPECT_FALSE(store->notice());
    EXPECT_FALSE(store->linkConfirmation());
}

}  // namespace
}  // namespace korvix_app::store::testing
