// The store's profile operations: applying keeps this Mac's display maps,
// saving the current setup, automation's gate and answers, hot keys with
// their owners, one profile per display set, and profile files out and in.

#include <fstream>

#include "app/core/store/tests/profiles_fixture.h"

namespace korvix_app::store::testing {
namespace {

// The selector takes an ID or a name, and the result is dereferenced unchecked, so both helpers
// need input that `make` accepts.
settings::ProfileSelector byName(std::string_view name) { return *settings::ProfileSelector::make(std::nullopt, name); }
settings::ProfileSelector byID(const ids::Uuid& id) {
    const std::string text = id.text();
    return *settings::ProfileSelector::make(std::string_view(text), std::nullopt);
}

// Each test starts from a running engine with one window on one enabled display, ID 1. The single
// slot in the desk test and the shared display set in the auto-apply test both rest on this state.
struct ProfileOperations : ProfilesFixture {
    void SetUp() override {
        EngineState state = engine_link::testing::running({engine_link::testing::window(1)});
        engine_link::EngineState::Display main;
        main.id = 1;
        main.enabled = true;
        state.displays = {main};
        launchRunning(state);
    }
};

TEST_F(ProfileOperations, ApplyingKeepsThisMacsDisplayMapsAndAlwaysReports) {
    auto configuration = store->settings().configuration;
    // Display 1 is turned off here so that the map differs from an empty one. The applied profile
    // carries this entry plus one for display 9; afterwards the gap must be 24 while the map still
    // holds only what it held before.
    configuration.enabledDisplays["1"] = false;
    store->updateConfiguration(configuration);
    advance(std::chrono::seconds(1));

    auto elsewhere = settings::LayoutProfile::make(ids::Uuid::random(), "Elsewhere", withGap(configuration, 24));
    elsewhere.configuration.enabledDisplays["9"] = true;  // another Mac's: never carried over
    store->applyProfile(elsewhere, false);
    EXPECT_EQ(store->settings().configuration.gap, 24);
    EXPECT_EQ(store->settings().configuration.enabledDisplays, configuration.enabledDisplays);
    EXPECT_EQ(store->notice(), "Profile applied: Elsewhere");
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Profile>(), 1u);

    // The same profile again still reports.
    store->applyProfile(elsewhere, false);
    // The count is cumulative, so 2 means the second apply showed its own event although the
    // configuration was already the same.
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Profile>(), 2u);

    run(store->pauseAndRestore());
    store->applyProfile(elsewhere, false);
    EXPECT_EQ(store->notice(), "Korvix is off. \u201cElsewhere\u201d applies when you turn it on.");
}

TEST_F(ProfileOperations, SavingTheCurrentSetup) {
    const std::size_t before = store->settings().profiles.size();
    // Spaces are trimmed before the length is measured: a blank name and 101 characters are
    // refused, while 103 characters that trim to 100 are saved.
    store->saveProfile("   ");
    store->saveProfile(std::string(101, 'x'));
    EXPECT_EQ(store->settings().profiles.size(), before);
    store->saveProfile("  " + std::string(100, 'x') + "\n");
    ASSERT_EQ(store->settings().profiles.size(), before + 1);
    const auto& saved = store->settings().profiles.back();
    EXPECT_EQ(saved.name, std::string(100, 'x'));
    EXPECT_FALSE(saved.starter);
    EXPECT_FALSE(saved.dock);
    EXPECT_FALSE(saved.desk);
}

TEST_F(ProfileOperations, AutomationGateAndAnswers) {
    const ids::Uuid work = addProfile("Work");
    // Cleared so that the missing notice below proves the paused refusal sets none.
    store->setNotice(std::nullopt);
    {
        // A copy is paused, leaving `held` as it was, so applying `held` afterwards ends the
        // pause.
        auto paused = engine->held;
        paused.paused = true;
        store->apply(paused);
        // The index is the position of the answer in its variant, so reordering the alternatives
        // breaks these checks. The outcome types differ between calls, and 4 from a restore is not
        // the same answer as 4 from a capture.
        EXPECT_EQ(store->applyProfile(byName("Work")).value.index(), 3u);
        EXPECT_FALSE(store->notice());
        store->apply(engine->held);
    }
    // Names match without regard to case, and the answer carries the stored spelling, "Work".
    EXPECT_EQ(store->applyProfile(byName("work")),
              (profiles::ProfileRequestOutcome{profiles::ProfileRequestOutcome::Applied{"Work"}}));
    EXPECT_EQ(store->applyProfile(byName("Nobody")).value.index(), 1u);
    EXPECT_EQ(store->notice(), "No profile matches that name or ID.");

    EXPECT_EQ(store->restoreDesk(std::nullopt).value.index(), 5u);  // no desk applied yet
    EXPECT_EQ(store->restoreDesk(byID(work)).value.index(), 4u);
    EXPECT_EQ(store->notice(), "That profile has no saved desk.");

    auto captured = store->captureDesk(byID(work));
    ASSERT_EQ(captured.value.index(), 0u);
    EXPECT_EQ(std::get<0>(captured.value).slots, 1);
    EXPECT_TRUE(profile(work).desk->launch.empty());
    // Capturing again for the same profile is answered with 4 instead of 0, and the restore that
    // follows still succeeds.
    EXPECT_EQ(store->captureDesk(byID(work)).value.index(), 4u);
    EXPECT_EQ(store->restoreDesk(byID(work)),
              (profiles::DeskRestoreOutcome{profiles::DeskRestoreOutcome::Restored{"Work"}}));
    EXPECT_EQ(store->lastDeskProfileID(), work);
}

TEST_F(ProfileOperations, HotKeysAreRefusedWithTheirOwnersName) {
    const ids::Uuid work = addProfile("Work");
    const ids::Uuid home = addProfile("Home");
    // The return value is the text of the refusal; `nullopt` means the change was accepted.
    EXPECT_EQ(store->setProfileHotkey(work, std::string("ctrl+alt+slash")), "Already used by Shortcut cheat sheet.");
    EXPECT_EQ(store->setProfileHotkey(work, std::string("not a chord")), "That shortcut is not supported.");
    // Chords are stored in one form, lower case with modifiers ordered ctrl, alt, cmd, shift, so
    // the same keys written differently still collide.
    EXPECT_EQ(store->setProfileHotkey(work, std::string("Shift+Cmd+Ctrl+Alt+P")), std::nullopt);
    EXPECT_EQ(profile(work).hotkey, "ctrl+alt+cmd+shift+p");
    EXPECT_EQ(store->setProfileHotkey(work, std::string("cmd+alt+ctrl+shift+p")), std::nullopt);  // its own chord
    EXPECT_EQ(store->setProfileHotkey(home, std::string("ctrl+alt+cmd+shift+p")), "Already used by Work.");
    EXPECT_EQ(store->setProfileHotkey(work, std::nullopt), std::nullopt);
    EXPECT_FALSE(profile(work).hotkey);
}

TEST_F(ProfileOperations, OneProfilePerDisplaySet) {
    const ids::Uuid a = addProfile("A");
    const ids::Uuid b = addProfile("B");
    store->setProfileAutoApply(a, true);
    EXPECT_EQ(profile(a).arrangement, "1:1512x982");
    // Both profiles would claim the same display set, so turning it on for the second takes it
    // from the first.
    store->setProfileAutoApply(b, true);
    EXPECT_FALSE(profile(a).arrangement);
    EXPECT_EQ(profile(b).arrangement, "1:1512x982");
    store->setProfileAutoApply(b, false);
    EXPECT_FALSE(profile(b).arrangement);
}

TEST_F(ProfileOperations, ExportNamesStayInTheirFolder) {
    struct Case {
        std::string name;
        std::string file;
    };
    // Slashes, backslashes, colons and control characters such as a tab become dashes, and leading
    // dots go: "../../etc/passwd" turns into "..-..-etc-passwd", then "-..-etc-passwd". A name
    // with nothing left falls back to "Profile".
    for (const Case& c : std::vector<Case>{{"Coding", "Coding.korvix.json"},
                                           {"../../etc/passwd", "-..-etc-passwd.korvix.json"},
                                           {"a:b\\c\td", "a-b-c-d.korvix.json"},
                                           {"...", "Profile.korvix.json"}}) {
        auto p = settings::LayoutProfile::make(ids::Uuid::random(), c.name, {});
        EXPECT_EQ(AppStore::proposedExportName(p), c.file) << c.name;
    }
}

TEST_F(ProfileOperations, ExportAndImportAsANewPlainProfile) {
    auto coding = settings::LayoutProfile::starters().front();
    // A starter with a hot key is exported so that the import can be seen to drop both marks.
    coding.hotkey = "ctrl+alt+shift+c";
    const auto file = scratch.path() / AppStore::proposedExportName(coding);
    store->exportProfile(coding, file);
    ASSERT_TRUE(std::filesystem::exists(file));

    const std::size_t before = store->settings().profiles.size();
    // Importing only holds the profile as pending; the list grows when it is confirmed.
    store->importProfile(file);
    ASSERT_TRUE(store->pendingImport());
    EXPECT_FALSE(store->pendingImport()->starter);  // the name is the file's text, not a translation key
    EXPECT_FALSE(store->pendingImport()->hotkey);
    EXPECT_EQ(store->settings().profiles.size(), before);
    store->confirmImport();
    store->importProfile(file);
    store->confirmImport();
    ASSERT_EQ(store->settings().profiles.size(), before + 2);
    // Each import gets a fresh ID, so the same file can be added twice without a clash.
    EXPECT_NE(store->settings().profiles[before].id, store->settings().profiles[before + 1].id);

    // Through the open panel: a cancel reads nothing, a file is read as above.
    store->importProfile();
    EXPECT_FALSE(store->pendingImport());
    openPanelChoice = file;
    store->importProfile();
    ASSERT_TRUE(store->pendingImport());
    store->cancelImport();
    // Only the two calls without a path open a panel; the earlier imports by path add none.
    ASSERT_EQ(openPanels.size(), 2u);
    EXPECT_EQ(openPanels[0].allowedContentTypes, std::vector<std::string>{"public.json"});
    EXPECT_EQ(store->settings().profiles.size(), before + 2) << "cancelling adds nothing";

    // Too large: refused before it is read, and nothing changes.
    std::ofstream(file, std::ios::trunc) << std::string(1'048'576, ' ');
    // The file is exactly 1024 × 1024 bytes, so the limit itself is already refused. It holds only
    // spaces, which is not valid JSON, so the size message also shows that the size is checked
    // before the content.
    store->importProfile(file);
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "Profile files must be smaller than 1 MB.");
    EXPECT_FALSE(store->pendingImport());
}

}  // namespace
}  // namespace korvix_app::store::testing
