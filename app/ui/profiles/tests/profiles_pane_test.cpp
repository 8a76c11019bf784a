// The Profiles pane on a store in virtual time: the library (empty state,
// adding, deleting, reordering), a profile's row, its editor and settings
// (hot key, switching with displays, Dock, desk), the desk capture sheet and
// the sheets that ask before a desk or a Dock changes.

#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>
#include <iterator>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

#include "app/core/dock/tests/scripted_dock.h"
#include "app/core/profiles/confirmation_content.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/editable_list.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/pop_up_button.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/desktop/window_record.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/profiles/desk_capture_sheet.h"
#include "app/ui/profiles/profile_desk_section.h"
#include "app/ui/profiles/profile_dock_section.h"
#include "app/ui/profiles/profile_editor_sheet.h"
#include "app/ui/profiles/profile_parts.h"
#include "app/ui/profiles/profile_row.h"
#include "app/ui/profiles/profile_section.h"
#include "app/ui/profiles/profiles_pane.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::profiles {
namespace {

namespace core = korvix_app;
using core::catalog::ChordRecording;
using core::engine_link::testing::running;
using core::engine_link::testing::window;
using core::settings::LayoutProfile;
using korvix_ui::testing::saveToGallery;
using namespace std::chrono_literals;

// A desk slot from an app id and a shown name; the rest stays empty, so it has no title to match.
core::desks::DeskSlot slot(std::string app, std::string name) { return {std::move(app), std::move(name), {}}; }

// The outer list has one entry per display and each entry holds that display's columns from first
// to last. For example, {{a, b}, {c}} gives two displays, with two columns and one.
core::desks::WorkDesk deskOf(std::vector<std::vector<core::desks::DeskColumn>> displays) {
    core::desks::WorkDesk desk;
    for (auto& columns : displays) desk.displays.push_back({std::move(columns)});
    return desk;
}

// Made-up ids counted from 1: apps(3) gives com.app1, com.app2 and com.app3. The lookup set in
// SetUp has no names for them, so the rows treat them as not installed.
std::vector<std::string> apps(int count) {
    std::vector<std::string> list;
    for (int i = 1; i <= count; ++i) list.push_back("com.app" + std::to_string(i));
    return list;
}

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds to the settings fixture a scripted Dock, window titles and a scripted application panel. A
// test launches the store, sets up its profiles, then calls open for the pane or editorOf for a
// single editor. Changes take effect through settle, so the checks come after it.
struct Profiles : panes::testing::SettingsFixture {
    std::shared_ptr<core::dock::testing::ScriptedDock> dock = std::make_shared<core::dock::testing::ScriptedDock>();
    // Window titles by window id; a window without an entry is reported without a title.
    std::map<std::int64_t, std::string> titles;
    std::vector<std::string> chosenApps;  // what the next application panel gives
    std::unique_ptr<QScrollArea> scroll;
    // Owned by scroll once open has run, so it must not be used after scroll is reset.
    ProfilesPane* pane = nullptr;

    core::store::AppEnvironment environment() override {
        auto e = SettingsFixture::environment();
        e.dockStore = dock;
        // The Dock's work runs on the fixture's scheduler, so settle moves it along with
        // everything else in virtual time.
        e.dockQueue = &scheduler;
        // Reads the table when it is asked and not when the store is launched, so a test may fill
        // in titles after launchRunning.
        e.desk.titles = [this](std::vector<core::engine_link::EngineState::ManagedWindow> windows)
            -> core::runtime::Task<core::desks::WindowTitleMap> {
            core::desks::WindowTitleMap found;
            for (const auto& w : windows)
                if (auto title = titles.find(w.id); title != titles.end()) found[w.id] = title->second;
            co_return found;
        };
        return e;
    }
    panes::SettingsServices services() {
        auto s = SettingsFixture::services();
        // Reads chosenApps at the moment the panel would open, so a test sets it just before the
        // click. The argument makes no difference here.
        s.chooseApplications = [this](bool) { return chosenApps; };
        return s;
    }
    void SetUp() override {
        SettingsFixture::SetUp();
        // Fixes which apps exist, so the results do not depend on the machine. Any other id gets
        // an entry without a name, which the rows take as not installed.
        design::AppIcons::setLookup([](const std::string& id) {
            design::AppIcons::Entry entry;
            if (id == "com.apple.mail") entry.name = "Mail";
            if (id == "com.apple.Notes") entry.name = "Notes";
            if (id == "com.apple.Safari") entry.name = "Safari";
            return entry;
        });
    }
    void TearDown() override {
        // The pane's editor goes first, then the scroll area with the pane in it. Both hold a
        // reference to the store, so they have to be gone before the base fixture is torn down.
        if (pane && pane->editor()) delete pane->editor();
        scroll.reset();
        settle();
        // The lookup is shared by the whole process, so it is cleared to keep it out of later
        // tests.
        design::AppIcons::setLookup({});
        SettingsFixture::TearDown();
    }

    void open() {
        // Launches with Mail and Notes unless the test has already launched a store of its own.
        if (!store) launchRunning(running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes")}));
        pane = new ProfilesPane(*store, services());
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        // The scroll area takes ownership of the pane here.
        scroll->setWidget(pane);
        scroll->resize(680, 1100);
        scroll->show();
        QApplication::setActiveWindow(scroll.get());
        settle();
    }
    // Adds the profile straight to the settings instead of through saveProfile, so nothing is
    // selected and no editor opens. It copies the configuration in use, so its row counts as in
    // use until a test changes one of the two.
    core::ids::Uuid addProfile(std::string name, std::optional<core::dock::ProfileDock> profileDock = std::nullopt,
                               std::optional<core::desks::WorkDesk> desk = std::nullopt) {
        auto p = LayoutProfile::make(core::ids::Uuid::random(), std::move(name), store->settings().configuration);
        p.dock = std::move(profileDock);
        p.desk = std::move(desk);
        store->updateSettings([&](core::settings::PersistedSettings& s) { s.profiles.push_back(p); });
        settle();
        return p.id;
    }
    // Throws for an unknown id, so the test fails there instead of reading something invalid. The
    // reference points into the store's settings; call this again after a change.
    const LayoutProfile& profile(const core::ids::Uuid& id) const {
        for (const auto& p : store->settings().profiles)
            if (p.id == id) return p;
        throw std::logic_error("no such profile");
    }
    // The shown names in library order, which for a built-in profile need not equal the stored
    // name.
    std::vector<std::string> names() const {
        std::vector<std::string> list;
        for (const auto& p : store->settings().profiles) list.push_back(p.displayName());
        return list;
    }
    // The editor of the profile, open on its own.
    std::unique_ptr<ProfileEditorSheet> editorOf(const core::ids::Uuid& id) {
        // Made without a pane or a parent window, so the caller owns the sheet and it is not the
        // one pane->editor() reports.
        auto sheet = std::make_unique<ProfileEditorSheet>(*store, id, services(), nullptr);
        sheet->show();
        settle();
        return sheet;
    }
    // Sends the press directly to the target before returning, whatever has the focus. There is no
    // matching release.
    static void key(QWidget* target, int qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
};

// --- The library ----------------------------------------------------------------

TEST_F(Profiles, AnEmptyLibrarySavesTheCurrentSetupAsTheFirstProfileAndOpensItsEditor) {
    launchRunning(running({window(1, "Mail", "com.apple.mail")}));
    // The tests that check names, counts or order empty the library first, so that they start from
    // zero.
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    open();
    // isVisibleTo asks whether the widget would show if the pane does, so the result does not
    // depend on what is on screen.
    ASSERT_TRUE(pane->emptyState()->isVisibleTo(pane));
    EXPECT_FALSE(pane->list()->isVisibleTo(pane));
    EXPECT_EQ(pane->emptyState()->button()->objectName(), "profiles.add-first");
    EXPECT_TRUE(pane->library()->footer()->text().isEmpty());
    saveToGallery(*scroll, "profiles-pane-empty");

    pane->emptyState()->button()->click();
    settle();
    // With no profiles stored, the count of zero gives the name "Profile 1".
    EXPECT_EQ(names(), std::vector<std::string>{"Profile 1"});
    const auto id = store->settings().profiles.front().id;
    EXPECT_EQ(pane->selection(), id.text());
    ASSERT_NE(pane->editor(), nullptr);
    EXPECT_EQ(pane->editor()->profileID(), id);
    EXPECT_EQ(pane->editor()->nameField()->text(), "Profile 1");
    EXPECT_TRUE(pane->list()->isVisibleTo(pane));
    EXPECT_FALSE(pane->emptyState()->isVisibleTo(pane));
    EXPECT_TRUE(pane->library()->footer()->text().isEmpty()) << "one profile: nothing to reorder";
    saveToGallery(*pane->editor(), "profiles-editor-new");

    // The desktop lists the editor's fields, as a person sees them.
    std::set<std::string> listed;
    // Collects the identifiers that the window description offers, so a field that is built but
    // not listed would be noticed.
    for (const auto& element : desktop::describeWindow(pane->editor(), 1, true).elements) listed.insert(element.identifier);
    EXPECT_TRUE(listed.contains("profiles.name"));
    EXPECT_TRUE(listed.contains("profiles.hotkey.record"));
    EXPECT_TRUE(listed.contains("profiles.editor.done"));
}

// The suggested name comes from the number of profiles and not from the names in use. With two
// stored it is "Profile 3" although that name is taken, and both are kept, as profiles are told
// apart by id. Two or more profiles also bring up the hint about dragging.
TEST_F(Profiles, NewNamesCountTheLibraryAndTwoProfilesMayShareAName) {
    launchRunning();
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    open();
    addProfile("Profile 3");
    addProfile("Work");
    pane->add();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Profile 3", "Work", "Profile 3"}));
    EXPECT_EQ(pane->library()->footer()->text(), "Drag to change the order they have in the menu bar.");
}

// Goes through the three outcomes of asking: cancelling keeps both profiles, an unknown id opens
// no question, and confirming removes one profile along with its row.
TEST_F(Profiles, DeletingAsksFirstAndClearsTheSelectionOnlyForTheDeletedProfile) {
    launchRunning();
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    const auto work = addProfile("Work");
    const auto home = addProfile("Home");
    open();
    pane->askToDelete(home);
    ASSERT_NE(pane->deleteConfirmation(), nullptr);
    EXPECT_EQ(pane->deleteConfirmation()->text(), "Delete \u201cHome\u201d?");
    // Checks the labels inside the box and not just its own setting, because the title carries a
    // name someone typed and none of them may treat it as markup.
    for (QLabel* label : pane->deleteConfirmation()->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    saveToGallery(*pane->deleteConfirmation(), "profiles-delete-confirmation");
    // Stands for Cancel. The box deletes itself on closing, which settle lets happen, so the
    // pane's pointer is null again for the next question.
    pane->deleteConfirmation()->reject();
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"Work", "Home"})) << "cancelled: nothing goes";

    // A stale id asks nothing.
    pane->askToDelete(core::ids::Uuid::random());
    EXPECT_EQ(pane->deleteConfirmation(), nullptr);

    // Opens the question and presses the button with the destructive role, so it does not rely on
    // the button's wording or place.
    auto deleteNow = [&](const core::ids::Uuid& id) {
        pane->askToDelete(id);
        ASSERT_NE(pane->deleteConfirmation(), nullptr);
        for (QAbstractButton* b : pane->deleteConfirmation()->buttons())
            if (pane->deleteConfirmation()->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
        settle();
    };
    deleteNow(home);
    EXPECT_EQ(names(), std::vector<std::string>{"Work"});
    // Down to one profile, there is no order left to change.
    EXPECT_TRUE(pane->library()->footer()->text().isEmpty());
    EXPECT_EQ(pane->row(home), nullptr);
    ASSERT_NE(pane->row(work), nullptr);
}

// Covers two things: the question uses the name shown for a built-in profile, and cancelling one
// question leaves the way open for the next, where deleting the selected profile clears the
// selection.
TEST_F(Profiles, TheDeleteTitleOfABuiltInProfileIsItsShownNameAndTheSelectionGoesWithIt) {
    launchRunning();
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    auto builtIn = LayoutProfile::make(core::ids::Uuid::random(), "Coding", store->settings().configuration);
    // A built-in profile may be shown under a name other than the stored one, so the expected
    // title below is built from displayName().
    builtIn.starter = true;
    store->updateSettings([&](core::settings::PersistedSettings& s) { s.profiles.push_back(builtIn); });
    open();
    pane->add();  // selects the new profile
    settle();
    // Removes the editor that add opened; the pane's guarded pointer becomes null by itself.
    delete pane->editor();
    settle();
    // The new profile is appended after the built-in one, so it is the last.
    const auto added = store->settings().profiles.back().id;
    ASSERT_EQ(pane->selection(), added.text());
    pane->askToDelete(builtIn.id);
    ASSERT_NE(pane->deleteConfirmation(), nullptr);
    EXPECT_EQ(pane->deleteConfirmation()->text(), QString::fromStdString("Delete \u201c" + builtIn.displayName() + "\u201d?"));
    pane->deleteConfirmation()->reject();
    settle();
    pane->askToDelete(added);
    for (QAbstractButton* b : pane->deleteConfirmation()->buttons())
        if (pane->deleteConfirmation()->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
    settle();
    EXPECT_EQ(pane->selection(), std::nullopt);
}

TEST_F(Profiles, TheContextMenuAppliesAndAMoveIsSavedInTheNewOrder) {
    launchRunning();
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    const auto a = addProfile("A");
    addProfile("B");
    addProfile("C");
    open();
    // The caller owns this menu and deletes it at the end of the test.
    QMenu* menu = pane->list()->contextMenuFor(a.text());
    ASSERT_NE(menu, nullptr);
    QStringList items;
    // Separators have no text, so they are written as "-" to make the grouping part of the
    // comparison.
    for (QAction* action : menu->actions()) items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // The first two items and the separator after them come from the pane's extraMenu; the list
    // adds the rest.
    EXPECT_EQ(items, (QStringList{"Apply", "Export\u2026", "-", "Edit\u2026", "-", "Delete"}));

    // The last to the top, as the list reports a drag.
    pane->moveProfiles({2}, 0);
    // The file is read next, so the virtual clock is moved on far enough for the new order to have
    // been written.
    settle(2s);
    EXPECT_EQ(names(), (std::vector<std::string>{"C", "A", "B"}));
    const std::string written = fileText(folder / "settings.json");
    // Compares where the names first appear in the file. The quotes are part of the search, so a
    // lone letter inside another word does not count.
    EXPECT_LT(written.find("\"C\""), written.find("\"A\""));
    delete menu;
}

// --- A row ----------------------------------------------------------------------

TEST_F(Profiles, ARowShowsWhatItCarriesAndTheInUseBadgeFollowsTheAppliedProfile) {
    launchRunning();
    store->updateSettings([](core::settings::PersistedSettings& s) { s.profiles.clear(); });
    // Keeps the configuration in use unchanged, which is what earns it the badge instead of an
    // Apply button.
    const auto current = addProfile("Current");
    // Two apps in a Dock that is switched off: the chip still has to show and count them.
    core::dock::ProfileDock offDock{{"com.apple.mail", "com.apple.Notes"}, std::nullopt, std::nullopt, false};
    auto desk = deskOf({{{core::desks::DeskLayout::single, std::nullopt, {slot("com.apple.mail", "Mail")}}}});
    const auto other = addProfile("Tall", offDock, desk);
    // The library was emptied, so index 1 is "Tall". The vertical axis makes its configuration
    // differ from the one in use, which gives it an Apply button, and it also turns the glyph. The
    // hot key adds the first of its three chips.
    store->updateSettings([&](core::settings::PersistedSettings& s) {
        s.profiles[1].configuration.axis = core::settings::LayoutAxis::vertical;
        s.profiles[1].hotkey = "ctrl+alt+t";
    });
    open();
    ProfileRow* inUse = pane->row(current);
    ProfileRow* tall = pane->row(other);
    ASSERT_TRUE(inUse && tall);
    EXPECT_NE(inUse->inUseBadge(), nullptr);
    EXPECT_EQ(inUse->applyButton(), nullptr);
    EXPECT_TRUE(inUse->chips().isEmpty());
    EXPECT_EQ(tall->inUseBadge(), nullptr);
    ASSERT_NE(tall->applyButton(), nullptr);
    EXPECT_TRUE(tall->model().turned);
    const QStringList chips = tall->chips();
    // The hot key, the Dock and the desk make three; the texts of the last two are checked below.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[1], "Dock \u00b7 2 apps");
    EXPECT_EQ(chips[2], "Desk");
    saveToGallery(*pane->list(), "profiles-library");

    tall->applyButton()->click();
    settle(3s);
    // The rows are looked up again because applying alters their models, and refreshLibrary then
    // replaces the widgets. The pointers inUse and tall must not be used from here on.
    EXPECT_NE(pane->row(other)->inUseBadge(), nullptr) << "applying moves the badge";
    EXPECT_EQ(pane->row(current)->inUseBadge(), nullptr);
}

// --- The editor -----------------------------------------------------------------

TEST_F(Profiles, TheEditorStoresAValidTrimmedNameOnEveryWayOut) {
    launchRunning();
    const auto id = addProfile("Work");
    // The cases share one profile and run in order, each starting from the name the one before it
    // left. "cleared" expects "Deep Work" because the first case stored it, and the 101 characters
    // leave "Focus" in place, so reordering them would change the expected names.
    struct Case {
        const char* name;
        QString typed;
        std::string stored;
        int key;  // 0: Done
    };
    for (const Case& c : {
             // Spaces around the name are dropped and the one inside it stays. The last two cases
             // stand on either side of the limit: 100 characters are stored, 101 are not.
             Case{"trimmed, Done", "  Deep Work  ", "Deep Work", 0},
             Case{"cleared, Done", "", "Deep Work", 0},
             Case{"Escape stores too", "Focus", "Focus", Qt::Key_Escape},
             Case{"101 characters", QString(101, 'x'), "Focus", 0},
             Case{"100 characters", QString(100, 'y'), std::string(100, 'y'), Qt::Key_Return},
         }) {
        SCOPED_TRACE(c.name);
        // A new sheet for each case, since every way out closes it.
        auto sheet = editorOf(id);
        sheet->nameField()->setText(c.typed);
        if (c.key)
            key(sheet.get(), c.key);
        else
            sheet->doneButton()->click();
        settle();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(profile(id).name, c.stored);
    }
    // Return in the name field stores the name and keeps the sheet open.
    auto sheet = editorOf(id);
    // A field can be visible and still be clipped away completely; a region that is not empty
    // shows that part of it can be seen.
    EXPECT_FALSE(sheet->nameField()->visibleRegion().isEmpty()) << "the desktop lists what shows";
    EXPECT_FALSE(sheet->section()->hotkeyField()->recordButton()->visibleRegion().isEmpty());
    sheet->nameField()->setText("Home");
    sheet->nameField()->setFocus();
    // Emits the field's own signal instead of sending a key to the sheet, where Return would close
    // it, as the last case above does.
    sheet->nameField()->returnPressed();
    settle();
    EXPECT_EQ(profile(id).name, "Home");
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(Profiles, AProfileDeletedWhileItsEditorIsOpenLeavesOnlyDone) {
    launchRunning();
    const auto id = addProfile("Work");
    auto sheet = editorOf(id);
    ASSERT_NE(sheet->section(), nullptr);
    // Deletes behind the editor's back, as a change from elsewhere would.
    store->updateSettings([&](core::settings::PersistedSettings& s) { core::profiles::removeProfile(s, id); });
    settle();
    // With the profile gone, the editor drops its settings, so a pointer to the section taken
    // earlier must not be used.
    EXPECT_EQ(sheet->section(), nullptr);
    // Closing normally stores the typed name; here that must not bring the deleted profile back.
    sheet->nameField()->setText("Back again");
    sheet->doneButton()->click();
    settle();
    EXPECT_FALSE(sheet->isVisible());
    for (const auto& p : store->settings().profiles) EXPECT_NE(p.id, id);
}

// --- The profile's settings -----------------------------------------------------

TEST_F(Profiles, TheHotKeyFieldRefusesClashesAndChordsWithoutAModifierAndKeepsTheOldKey) {
    launchRunning();
    const auto id = addProfile("Work");
    // An earlier key, so that a refusal has something to leave in place.
    store->setProfileHotkey(id, std::string("ctrl+alt+w"));
    auto sheet = editorOf(id);
    ProfileSection* section = sheet->section();
    ASSERT_NE(section, nullptr);
    // Feeds an outcome to the field's callback as if a chord had been recorded, without real keys.
    // config() is read again at each call because refreshField replaces the configuration.
    auto result = [&](ChordRecording recording) {
        section->hotkeyField()->config().onResult(recording);
        settle();
    };
    section->hotkeyField()->config().onStart();
    EXPECT_TRUE(section->recording());

    // This chord already belongs to a built-in command. The refusal ends the recording, unlike the
    // chord without a modifier further down, which keeps it going.
    result({ChordRecording::Chord{"ctrl+alt+slash"}});
    EXPECT_EQ(section->hotkeyNote(), "Already used by Shortcut cheat sheet.");
    EXPECT_FALSE(section->recording());
    EXPECT_EQ(profile(id).hotkey, "ctrl+alt+w") << "the old key stays";
    saveToGallery(*section, "profiles-section-hotkey-refused");

    section->hotkeyField()->config().onStart();
    EXPECT_TRUE(section->hotkeyNote().isEmpty()) << "a new recording clears the refusal";
    result({ChordRecording::Invalid{ChordRecording::Issue::needsModifier}});
    EXPECT_EQ(section->hotkeyNote(), "Include Control, Option or Command so typing never triggers it.");
    EXPECT_TRUE(section->recording()) << "still waiting for a chord";

    // A chord that is accepted clears the message, is stored, and comes back to the field through
    // the store.
    result({ChordRecording::Chord{"ctrl+alt+cmd+p"}});
    EXPECT_TRUE(section->hotkeyNote().isEmpty()) << section->hotkeyNote().toStdString();
    EXPECT_EQ(profile(id).hotkey, "ctrl+alt+cmd+p");
    EXPECT_EQ(section->hotkeyField()->config().chord, "ctrl+alt+cmd+p");
    EXPECT_TRUE(store->registeredHotkeys().size() > 0);

    // A refusal stays through clearing the key.
    section->hotkeyField()->config().onStart();
    // Another chord a built-in command holds, used to put a refusal on screen before the key is
    // cleared.
    result({ChordRecording::Chord{"ctrl+alt+space"}});
    ASSERT_FALSE(section->hotkeyNote().isEmpty());
    // onClear writes to the store and leaves state_ alone, so the key goes while the message
    // remains.
    section->hotkeyField()->config().onClear();
    settle();
    EXPECT_EQ(profile(id).hotkey, std::nullopt);
    EXPECT_EQ(section->hotkeyNote(), "Already used by Strip Overview.");
    EXPECT_EQ(section->hotkeyField()->config().chord, std::nullopt);
}

TEST_F(Profiles, AHotKeyThatFailedToRegisterShowsTheCautionUntilTheFieldHasItsOwnMessage) {
    // The chord set below as "ctrl+alt+w", with its modifiers in the order in which it reaches the
    // registration. It is added before the launch, so the first attempt already fails.
    hotkeys->refusedChords.insert("alt+ctrl+w");
    launchRunning();
    const auto id = addProfile("Work");
    store->setProfileHotkey(id, std::string("ctrl+alt+w"));
    settle();
    auto sheet = editorOf(id);
    ProfileSection* section = sheet->section();
    ASSERT_NE(section, nullptr);
    // No refusal of the field's own exists, so the note falls through to the store's list of
    // failed hot keys.
    EXPECT_EQ(section->hotkeyNote(), "Another app is already using this shortcut.");
    saveToGallery(*section, "profiles-section-hotkey-caution");
    // Starting to record rebuilds the note but sets no message, so the caution has to stay.
    section->hotkeyField()->config().onStart();
    settle();
    EXPECT_EQ(section->hotkeyNote(), "Another app is already using this shortcut.") << "no message of its own yet";
}

TEST_F(Profiles, SwitchingWithDisplaysReadsTheDisplaysConnectedNow) {
    launchRunning();
    const auto id = addProfile("Work");
    // A stored arrangement that cannot equal the present one. The switch has to compare the two,
    // and not merely see that something is stored.
    store->updateSettings([&](core::settings::PersistedSettings& s) { s.profiles.back().arrangement = "another set"; });
    auto sheet = editorOf(id);
    ProfileSection* section = sheet->section();
    EXPECT_FALSE(section->autoSwitch()->isOn()) << "bound to other displays";
    // Switching on replaces the old binding with the displays connected now, so stored and current
    // values agree afterwards.
    section->autoSwitch()->click();
    settle();
    EXPECT_EQ(profile(id).arrangement, store->currentArrangement());
    EXPECT_TRUE(section->autoSwitch()->isOn());
}

// --- The Dock section -----------------------------------------------------------

TEST_F(Profiles, TheDockSectionWithoutADockOffersOnlyToTakeOneAndAddsApps) {
    launchRunning();
    const auto id = addProfile("Work");
    auto sheet = editorOf(id);
    ProfileDockSection* section = sheet->section()->dock();
    // The section starts folded, so it is opened before checking what shows inside.
    EXPECT_FALSE(section->expanded());
    section->setExpanded(true);
    settle();
    EXPECT_EQ(section->header()->stateLabel()->text(), "Leaves the Dock as it is");
    EXPECT_TRUE(section->header()->apps().empty());
    // Without a stored Dock, the line saying so shows, and the controls that remove or switch one
    // stay hidden.
    EXPECT_TRUE(section->noDock()->isVisibleTo(section));
    EXPECT_FALSE(section->removeDock()->isVisibleTo(section));
    EXPECT_FALSE(section->changesDock()->isVisibleTo(section));
    saveToGallery(*section, "profiles-dock-none");

    chosenApps = {"com.apple.mail", "com.apple.Safari"};
    section->addApplications()->click();
    settle();
    ASSERT_TRUE(profile(id).dock);
    // Adding apps to a profile without a Dock creates one that holds them in the order chosen and
    // is switched on at once.
    EXPECT_EQ(profile(id).dock->apps, chosenApps);
    EXPECT_TRUE(profile(id).dock->applies);
    EXPECT_EQ(section->rows().size(), 2u);
    EXPECT_TRUE(section->removeDock()->isVisibleTo(section));
}

TEST_F(Profiles, TheDockSectionEditsTheStoredDock) {
    launchRunning();
    // Eight apps are more than the header shows, and 40 is not among the usual sizes, so this Dock
    // reaches both special cases below. It starts switched off.
    core::dock::ProfileDock eight{apps(8), 40, std::nullopt, false};
    // Gives the second row an app the lookup knows, next to ones it does not.
    eight.apps[1] = "com.apple.mail";
    const auto id = addProfile("Work", eight);
    auto sheet = editorOf(id);
    ProfileDockSection* section = sheet->section()->dock();
    section->setExpanded(true);
    settle();
    EXPECT_EQ(section->header()->stateLabel()->text(), "Saved, turned off");
    // The header stops at six icons, while the list below has a row for each of the eight apps.
    EXPECT_EQ(section->header()->apps().size(), 6u);
    EXPECT_TRUE(section->header()->appsDimmed());
    // Four regular choices and one added at the end for the stored size of 40, so the menu can
    // show what is really set.
    ASSERT_EQ(section->tileSize()->options().size(), 5u);
    EXPECT_EQ(section->tileSize()->selection(), 40);
    EXPECT_EQ(section->tileSize()->options().back().title, "40 pt");
    ASSERT_EQ(section->rows().size(), 8u);
    EXPECT_FALSE(section->rows()[0]->installed());
    EXPECT_NE(section->rows()[0]->notInstalledLine(), nullptr);
    EXPECT_EQ(section->rows()[1]->shownName(), "Mail");
    saveToGallery(*section, "profiles-dock-open");

    section->changesDock()->click();
    settle();
    EXPECT_TRUE(profile(id).dock->applies);
    EXPECT_EQ(section->header()->stateLabel()->text(), "Changes with this profile");

    // The first choice stands for no size of its own, so the stored value becomes empty. The added
    // "40 pt" then has no use and the menu is back to four.
    section->tileSize()->choose(0);
    settle();
    EXPECT_EQ(profile(id).dock->tileSize, std::nullopt);
    EXPECT_EQ(section->tileSize()->options().size(), 4u) << "the unusual size goes with it";
    // The second choice stores true; before this the profile had no setting of its own for hiding
    // the Dock.
    section->autoHide()->choose(1);
    settle();
    EXPECT_EQ(profile(id).dock->autoHide, true);

    // The fourth onto the first, then a drop of text that names no app.
    ASSERT_TRUE(section->rows()[0]->drop(QStringLiteral("com.app4")));
    settle();
    // The app dragged from fourth place is now first, and the ones it passed move down by one:
    // app4, app1, mail, app3.
    EXPECT_EQ(profile(id).dock->apps[0], "com.app4");
    EXPECT_EQ(profile(id).dock->apps[1], "com.app1");
    // A copy, so the comparison still holds the old order if the drop should change the settings.
    const auto before = profile(id).dock->apps;
    // Text dropped from elsewhere names no app in this list, so it must neither add nor move
    // anything.
    section->rows()[2]->drop(QStringLiteral("com.elsewhere"));
    settle();
    EXPECT_EQ(profile(id).dock->apps, before);

    section->rows()[0]->removeButton()->click();
    settle();
    EXPECT_EQ(profile(id).dock->apps.size(), 7u);
    EXPECT_EQ(section->rows().size(), 7u);

    // Removing the Dock clears it from the profile altogether, unlike switching it off, which
    // keeps its apps.
    section->removeDock()->click();
    settle();
    EXPECT_FALSE(profile(id).dock);
    EXPECT_EQ(section->header()->stateLabel()->text(), "Leaves the Dock as it is");
}

// --- The desk section -----------------------------------------------------------

TEST_F(Profiles, TheDeskSectionShowsTheSavedDeskByDisplayAndColumn) {
    launchRunning();
    const auto id = addProfile("Work");
    {
        // The inner block closes this first editor before a desk is stored; the second editor then
        // starts with one.
        auto sheet = editorOf(id);
        ProfileDeskSection* none = sheet->section()->desk();
        none->setExpanded(true);
        settle();
        EXPECT_EQ(none->header()->stateLabel()->text(), "Leaves your windows and apps as they are");
        EXPECT_FALSE(none->arranges()->isVisibleTo(none));
        EXPECT_FALSE(none->removeButton()->isVisibleTo(none));
        EXPECT_TRUE(none->captureButton()->isVisibleTo(none));
        saveToGallery(*none, "profiles-desk-none");
    }
    using core::desks::DeskLayout;
    // The first display has a column with one window and a stack of two, the second has tabs with
    // two. That makes the five slot rows and the three ratios checked below.
    auto desk = deskOf({{{DeskLayout::single, 0.667, {slot("com.apple.mail", "Mail")}},
                         {DeskLayout::stack, std::nullopt, {slot("com.apple.Notes", "Notes"), slot("com.app1", "One")}}},
                        {{DeskLayout::tabs, std::nullopt, {slot("com.apple.Safari", "Safari"), slot("com.app2", "Two")}}}});
    // One app the lookup knows and one it does not, so the launch list shows an installed row and
    // one that is not.
    desk.launch = {"com.apple.mail", "com.gone"};
    desk.applies = false;
    store->updateSettings([&](core::settings::PersistedSettings& s) { s.profiles.back().desk = desk; });
    auto sheet = editorOf(id);
    ProfileDeskSection* section = sheet->section()->desk();
    section->setExpanded(true);
    settle();
    EXPECT_EQ(section->header()->stateLabel()->text(), "Saved, turned off");
    EXPECT_TRUE(section->header()->appsDimmed());
    EXPECT_EQ(section->displayHeaders(), (QStringList{"Display 1", "Display 2"}));
    // There is one entry per column across both displays: 0.667 is rounded to 67%, and a column
    // without a stored ratio gives an empty text.
    EXPECT_EQ(section->ratios(), (QStringList{"67%", "", ""}));
    EXPECT_EQ(section->slotRows().size(), 5u);
    ASSERT_EQ(section->launchList()->rows().size(), 2u);
    EXPECT_FALSE(section->launchList()->rows()[1]->installed());
    // The quit list is empty and shows its line for that; the launch list has entries and hides
    // it.
    EXPECT_TRUE(section->quitList()->none()->isVisibleTo(section));
    EXPECT_FALSE(section->launchList()->none()->isVisibleTo(section));
    saveToGallery(*section, "profiles-desk-open");

    section->arranges()->click();
    settle();
    EXPECT_TRUE(profile(id).desk->applies);

    // The second entry is not a valid app id and must be left out, so one app is stored out of two
    // chosen.
    chosenApps = {"com.apple.Notes", "not a bundle id"};
    section->quitList()->addButton()->click();
    settle();
    EXPECT_EQ(profile(id).desk->quit, std::vector<std::string>{"com.apple.Notes"});
    ASSERT_EQ(section->quitList()->rows().size(), 1u);
    section->quitList()->rows()[0]->removeButton()->click();
    settle();
    EXPECT_TRUE(profile(id).desk->quit.empty());

    section->removeButton()->click();
    settle();
    EXPECT_FALSE(profile(id).desk);
    EXPECT_EQ(section->header()->stateLabel()->text(), "Leaves your windows and apps as they are");
}

TEST_F(Profiles, MatchByTitleFillsTheFieldWithTheWindowNowAndOffClearsTheTitle) {
    launchRunning(running({window(1, "Mail", "com.apple.mail")}));
    // The key is the id of the Mail window launched above, which is how the title lookup finds it.
    titles[1] = "Inbox";
    const auto id = addProfile(
        "Work", std::nullopt, deskOf({{{core::desks::DeskLayout::single, std::nullopt, {slot("com.apple.mail", "Mail")}}}}));
    auto sheet = editorOf(id);
    ProfileDeskSection* section = sheet->section()->desk();
    section->setExpanded(true);
    settle();
    ASSERT_EQ(section->slotRows().size(), 1u);
    DeskSlotRow* row = section->slotRows()[0];
    // The slot has no title yet, so its field is hidden until matching is switched on.
    EXPECT_FALSE(row->field()->isVisibleTo(row));
    row->matching()->click();
    // The title is fetched by a task, so time has to pass before it can be in the field and in the
    // profile.
    settle(1s);
    EXPECT_TRUE(row->field()->isVisibleTo(row));
    EXPECT_EQ(row->field()->text(), "Inbox");
    EXPECT_EQ(profile(id).desk->displays[0].columns[0].slots[0].title, "Inbox");
    saveToGallery(*section, "profiles-desk-match-by-title");

    // Saving the title may have rebuilt the rows, so the row is fetched again before it is used.
    row = section->slotRows()[0];
    row->matching()->click();
    settle(1s);
    EXPECT_EQ(profile(id).desk->displays[0].columns[0].slots[0].title, std::nullopt);
}

// Capturing the same windows again keeps the slots but not their titles: the
// rows show the slots as saved now, not the titles they showed before.
TEST_F(Profiles, ADeskCapturedAgainShowsItsSlotsAsSaved) {
    auto state = running({window(1, "Mail", "com.apple.mail")});
    // The capture below needs a display that holds the window.
    state.displays = {core::engine_link::testing::display(1)};
    launchRunning(state);
    titles[1] = "Inbox";
    const auto id = addProfile("Work");
    // Captures through the store without showing the sheet; this gives the profile a desk with one
    // slot for Mail.
    store->beginDeskCapture(id);
    store->confirmDeskCapture(false);
    auto sheet = editorOf(id);
    ProfileDeskSection* section = sheet->section()->desk();
    section->setExpanded(true);
    settle();
    ASSERT_EQ(section->slotRows().size(), 1u);
    // Stores "Inbox" as the slot's title, which the second capture then has to drop.
    section->slotRows()[0]->matching()->click();
    settle(1s);
    ASSERT_EQ(profile(id).desk->displays[0].columns[0].slots[0].title, "Inbox");

    store->beginDeskCapture(id);
    store->confirmDeskCapture(false);
    settle();
    // Checked in the store first, so that a failure below points to the rows and not to the
    // capture.
    ASSERT_EQ(profile(id).desk->displays[0].columns[0].slots[0].title, std::nullopt);
    ASSERT_EQ(section->slotRows().size(), 1u);
    DeskSlotRow* row = section->slotRows()[0];
    // The switch, the field's visibility and its text must each follow the saved slot. The editor
    // stayed open all along, so this would catch a row that kept its old title.
    EXPECT_FALSE(row->matching()->isChecked());
    EXPECT_FALSE(row->field()->isVisibleTo(row));
    EXPECT_EQ(row->field()->text(), "");

    // Typing a title with spaces around it keeps what is typed in the field.
    row->matching()->click();
    settle(1s);
    // Emptied first, so the field ends up holding exactly the inserted text.
    row->field()->setText("");
    row->field()->insert(" Drafts ");
    settle();
    // The profile gets the title without the outer spaces while the field keeps them. Writing the
    // trimmed text back would take away a space while someone is still typing.
    EXPECT_EQ(profile(id).desk->displays[0].columns[0].slots[0].title, "Drafts");
    EXPECT_EQ(section->slotRows()[0]->field()->text(), " Drafts ");
}

// --- Sheets ---------------------------------------------------------------------

TEST_F(Profiles, TheCaptureSheetSavesTheDeskWithOrWithoutItsAppsAndCancelSavesNothing) {
    auto state = running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes")});
    // One display, which gives the one strip checked in the sheet.
    state.displays = {core::engine_link::testing::display(1)};
    launchRunning(state);
    const auto id = addProfile("Work");
    store->beginDeskCapture(id);
    ASSERT_TRUE(store->deskCapture());
    {
        // The sheet lives in an inner block, so it is gone before the store is checked and the
        // next capture begins.
        DeskCaptureSheet sheet(*store, *store->deskCapture(), nullptr);
        sheet.show();
        settle();
        // No desk is saved yet, so there is nothing to warn about replacing; the last sheet in
        // this test covers the opposite case.
        EXPECT_EQ(sheet.replacingNote(), nullptr);
        EXPECT_TRUE(sheet.openApps()->isChecked());
        EXPECT_EQ(sheet.strips().size(), 1);
        saveToGallery(sheet, "profiles-desk-capture");
        // Escape ends the capture in the store as well as closing the sheet, and leaves the
        // profile without a desk.
        key(&sheet, Qt::Key_Escape);
        settle();
    }
    EXPECT_FALSE(store->deskCapture());
    EXPECT_FALSE(profile(id).desk) << "cancelled";

    store->beginDeskCapture(id);
    {
        DeskCaptureSheet sheet(*store, *store->deskCapture(), nullptr);
        sheet.show();
        // Without the tick, both windows are still saved as slots but the list of apps to open
        // stays empty.
        sheet.openApps()->setChecked(false);
        sheet.captureButton()->click();
        settle();
    }
    ASSERT_TRUE(profile(id).desk);
    EXPECT_TRUE(profile(id).desk->launch.empty());
    EXPECT_EQ(profile(id).desk->slotCount(), 2u);

    store->beginDeskCapture(id);
    DeskCaptureSheet again(*store, *store->deskCapture(), nullptr);
    ASSERT_NE(again.replacingNote(), nullptr) << "a desk is saved already";
    again.show();
    // Return captures with the tick as it starts out, so this time the desk also lists both apps
    // to open.
    key(&again, Qt::Key_Return);
    settle();
    EXPECT_EQ(profile(id).desk->launch, (std::vector<std::string>{"com.apple.mail", "com.apple.Notes"}));
}

TEST_F(Profiles, TheConfirmationSheetsShowTenIconsThenAnEllipsis) {
    launchRunning();
    // Twelve is past the limit of ten icons and ten is exactly on it, where the ellipsis must not
    // appear yet.
    struct Case {
        const char* name;
        int quits;
        bool more;
    };
    for (const Case& c : {Case{"twelve", 12, true}, Case{"ten", 10, false}}) {
        SCOPED_TRACE(c.name);
        // Mail is the app to open, the generated ids are the ones to quit, and com.gone is
        // missing.
        core::profiles::DeskConfirmationRequest request{core::ids::Uuid::random(), core::ids::Uuid::random(), "Work",
                                                        {{"com.apple.mail"}, apps(c.quits), {"com.gone"}}};
        int confirmed = 0;
        sheets::ConfirmationSheet sheet(core::profiles::deskConfirmationContent(request), [&] { ++confirmed; }, [] {});
        sheet.show();
        settle();
        std::vector<sheets::AppIconRow*> rows;
        // Several widgets may carry this name, so the cast keeps those that really are icon rows.
        for (QWidget* w : sheet.findChildren<QWidget*>(QStringLiteral("sheet.apps")))
            if (auto* row = dynamic_cast<sheets::AppIconRow*>(w)) rows.push_back(row);
        ASSERT_EQ(rows.size(), 2u) << "quit and open; the missing apps have no icons";
        // Row 0 holds the apps to quit. It shows ten icons in both cases, and hasMore tells twelve
        // from ten.
        EXPECT_EQ(rows[0]->shownApps().size(), 10u);
        EXPECT_EQ(rows[0]->hasMore(), c.more);
        if (c.more) saveToGallery(sheet, "profiles-desk-confirmation");
        // Return must confirm once; a count instead of a flag would also reveal a second call.
        key(&sheet, Qt::Key_Return);
        settle();
        EXPECT_EQ(confirmed, 1);
    }

    core::profiles::DockConfirmationRequest dockRequest;
    dockRequest.profileName = "Work";
    dockRequest.dock.apps = {"com.apple.mail", "com.apple.Notes", "com.gone"};
    dockRequest.preview.tileSize = 48;
    dockRequest.preview.autoHide = true;
    // One of the three apps is marked as missing, so the saved picture includes that case.
    dockRequest.preview.missing = {"com.gone"};
    int cancelled = 0;
    sheets::ConfirmationSheet dockSheet(core::profiles::dockConfirmationContent(dockRequest), [] {},
                                        [&] { ++cancelled; });
    dockSheet.show();
    settle();
    saveToGallery(dockSheet, "profiles-dock-confirmation");
    // The opposite way out from the desk sheets above: Escape must call the cancel callback
    // exactly once.
    key(&dockSheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(cancelled, 1);
}

}  // namespace
}  // namespace korvix_ui::profiles
