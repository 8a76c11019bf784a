/*
 * Runs a ShortcutsPane on the fixture's store, engine and services and checks both what the pane
 * shows and what the store ends up keeping. A test first brings up a store, from a running start
 * or from a settings document it writes itself, and only then opens the pane on it. Recording goes
 * one way: click a field's record button, settle, send a key to the field that now holds a
 * capture, settle again, then read the notes and settings. Tests look a row up again before they
 * record in it a second time, so they do not lean on the old widget.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_preset.h"
#include "app/core/keys/key_chord.h"
#include "app/ui/controls/brand_empty_state.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/form_section.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/shortcuts/chord_capture.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/shortcuts/mac_key_press.h"
#include "app/ui/shortcuts/shortcut_editor_row.h"
#include "app/ui/shortcuts/shortcuts_pane.h"
#include "app/ui/shortcuts/tests/key_flags.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"

namespace korvix_ui::shortcuts {
namespace {

using korvix_app::settings::ShortcutBinding;
using korvix_ui::testing::saveToGallery;
using AppHotkey = ShortcutsPane::AppHotkey;
using testing::control;
using testing::option;
using testing::shift;

std::string keyOf(const std::vector<ShortcutBinding>& bindings, std::string_view action) {
    for (const auto& b : bindings)
        if (b.action == action) return b.key;
    return "<none>";
}

// The scroll area owns the pane once it is set as its widget, so the plain pointer is good only
// until the scroll area is reset.
struct Pane : panes::testing::SettingsFixture {
    std::unique_ptr<QScrollArea> scroll;
    ShortcutsPane* pane = nullptr;

    // Needs a launched store, since the pane is built on it. The window is made active because a
    // capture can have the focus only there.
    void open() {
        pane = new ShortcutsPane(*store, services());
        scroll = std::make_unique<QScrollArea>();
        scroll->setWidgetResizable(true);
        scroll->setWidget(pane);
        scroll->resize(640, 900);
        scroll->show();
        QApplication::setActiveWindow(scroll.get());
        settle();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> actions;
        for (auto* row : pane->rows()) actions.push_back(row->action());
        return actions;
    }
    // Finds the field that records by asking for its capture, first in the action rows and then in
    // the three application hot keys. Gives null when nothing records.
    ChordCapture* recorder() {
        for (auto* row : pane->rows())
            for (auto* field : row->fields())
                if (field->capture()) return field->capture();
        for (AppHotkey which : {AppHotkey::cheatSheet, AppHotkey::overview, AppHotkey::undo})
            if (auto* capture = pane->hotkeyField(which)->capture()) return capture;
        return nullptr;
    }
    // A failed assertion leaves only this helper, and the test that called it goes on. The second
    // of settling gives an accepted chord time to pass through the engine into the store.
    void record(int qtKey, std::uint16_t code, std::uint64_t flags) {
        ChordCapture* capture = recorder();
        ASSERT_NE(capture, nullptr) << "nothing records";
        press(capture, qtKey, code, flags);
        settle(std::chrono::seconds(1));
    }
    // The pane goes before the base class tears down, while the store and services it was built on
    // still exist; settling in between runs the events it left behind.
    void TearDown() override {
        scroll.reset();
        settle();
        SettingsFixture::TearDown();
    }
};

TEST_F(Pane, GroupsListTheStoredBindingsAndTheFilterNarrowsThem) {
    launchRunning();
    open();
    const auto& stored = store->settings().configuration.shortcuts;
    ASSERT_EQ(listed().size(), stored.size()) << "every bound catalog action has its row";
    std::vector<QString> headers;
    for (auto* section : pane->groupSections()) headers.push_back(section->header()->text());
    EXPECT_EQ(headers, (std::vector<QString>{"Focus", "Move", "Layout", "Windows", "Workspaces"}));
    EXPECT_EQ(pane->emptyState(), nullptr);
    saveToGallery(*scroll, "settings-shortcuts-pane");

    pane->setFilter("stack");
    settle();
    EXPECT_EQ(pane->groupSections().size(), 1u);
    const auto stacking = listed();
    // all_of is true for an empty range, so without this check a filter that hides everything
    // would pass the next one.
    ASSERT_FALSE(stacking.empty());
    EXPECT_TRUE(std::all_of(stacking.begin(), stacking.end(),
                            [](const std::string& a) { return a.find("stack") != std::string::npos; }));

    pane->setFilter("zzz");
    settle();
    EXPECT_TRUE(pane->groupSections().empty());
    ASSERT_NE(pane->emptyState(), nullptr);
    EXPECT_NE(pane->emptyState()->detail()->text().indexOf(QString::fromUtf8("“zzz”")), -1);
    EXPECT_EQ(pane->emptyState()->button()->objectName(), "shortcuts.clear-filter");
    saveToGallery(*scroll, "settings-shortcuts-no-results");
    pane->emptyState()->button()->click();
    settle();
    EXPECT_EQ(pane->filterField()->text(), "");
    EXPECT_EQ(listed().size(), stored.size());
}

TEST_F(Pane, RecordingAChordSavesItAndADuplicateIsRefused) {
    launchRunning();
    open();
    ShortcutEditorRow* stack = pane->row("stack");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->fields().size(), 1u);
    stack->fields()[0]->recordButton()->click();
    settle();
    ASSERT_TRUE(pane->recording());
    // The target is the action and the index of the chord being replaced: 0 is stack's first. A
    // chord being added has no index.
    EXPECT_EQ(*pane->recording(), (ShortcutsPane::RecordingTarget{"stack", 0}));
    saveToGallery(*stack, "settings-shortcut-row-recording");
    // A key without modifiers: a note, and it keeps recording.
    record(Qt::Key_Y, 16, 0);
    EXPECT_EQ(stack->noteText(), "Include Control, Option or Command so typing never triggers it.");
    EXPECT_TRUE(pane->recording());
    EXPECT_EQ(beeps, 1);
    // Focus Left's chord: refused, named, recording over.
    record(Qt::Key_H, 4, control | option);
    // The chord is well formed, so the capture lets it through and the refusal comes from
    // comparing it with the other bindings. That ends the recording, unlike a key without
    // modifiers, and leaves the stored chord as it was.
    EXPECT_EQ(stack->noteText(), "Already used by Focus Left.");
    EXPECT_FALSE(pane->recording());
    EXPECT_EQ(keyOf(store->settings().configuration.shortcuts, "stack"), "ctrl+alt+s");
    // A free chord: saved through the store and the engine.
    stack = pane->row("stack");
    stack->fields()[0]->recordButton()->click();
    settle();
    record(Qt::Key_Y, 16, control | option | shift);
    EXPECT_EQ(keyOf(store->settings().configuration.shortcuts, "stack"), "ctrl+alt+shift+y");
    EXPECT_EQ(engine->calls.back().action, "configure");
    stack = pane->row("stack");
    EXPECT_EQ(stack->noteText(), "");
}

TEST_F(Pane, AddingAChordThenEscapeBringsTheUnassignedFieldBack) {
    korvix_app::settings::PersistedSettings document = onboarded();
    // An empty key keeps the action in the list without a chord, so it still gets a row, with one
    // field that stands for none.
    document.configuration.shortcuts = {{"center", ""}, {"stack", "ctrl+alt+s"}};
    engine->held = korvix_app::engine_link::testing::running({korvix_app::engine_link::testing::window(1)});
    // The order matters: the document has to be written before the store is made and launched, and
    // the pane comes last, so it opens on these bindings.
    writeSettings(document);
    makeStore();
    run(store->launch());
    open();
    ShortcutEditorRow* center = pane->row("center");
    ASSERT_EQ(center->fields().size(), 1u);
    EXPECT_EQ(center->fields()[0]->recordButton()->accessibleValue(), "Unassigned");
    EXPECT_EQ(center->fields()[0]->recordButton()->accessibleName(), "Shortcut for Center");
    center->fields()[0]->recordButton()->click();
    settle();
    // The unassigned field stands for no stored chord, so recording in it adds one and the target
    // carries no index.
    EXPECT_EQ(*pane->recording(), (ShortcutsPane::RecordingTarget{"center", std::nullopt}));
    ASSERT_NE(recorder(), nullptr);
    record(Qt::Key_Escape, 53, 0);
    EXPECT_FALSE(pane->recording());
    center = pane->row("center");
    ASSERT_EQ(center->fields().size(), 1u);
    EXPECT_FALSE(center->fields()[0]->config().isRecording);
    EXPECT_EQ(center->noteText(), "");
    // The context menu offers no removal for an action without chords.
    const auto items = center->contextMenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].first, "Add another shortcut");
    EXPECT_EQ(items[2].first, "Restore defaults");
}

// VoiceOver offers a row's two named actions; adding is offered (and works)
// even with four chords, when the menus no longer offer it.
TEST_F(Pane, VoiceOverOffersAddingAndRestoringOnEveryRow) {
    korvix_app::settings::PersistedSettings document = onboarded();
    // Several chords for one action share one key string, split by semicolons. With four of them
    // the menu's first item is off.
    document.configuration.shortcuts = {{"center", "ctrl+alt+1;ctrl+alt+2;ctrl+alt+3;ctrl+alt+4"}};
    engine->held = korvix_app::engine_link::testing::running({korvix_app::engine_link::testing::window(1)});
    writeSettings(document);
    makeStore();
    run(store->launch());
    open();
    pane->setFilter("center");
    settle();
    const auto row = korvix_ui::testing::listed(*scroll, "Center");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->actions, (std::vector<std::string>{"Add another shortcut", "Restore defaults"}));
    EXPECT_FALSE(pane->row("center")->contextMenuItems()[0].second) << "the menu no longer offers adding";

    desktop::voiceOverActions(pane->row("center"))[0]->trigger();
    settle();
    EXPECT_EQ(*pane->recording(), (ShortcutsPane::RecordingTarget{"center", std::nullopt}));
    // Ends the added recording without a chord, so the restore starts from the four stored ones
    // and brings them down to the one default, ctrl+alt+c.
    record(Qt::Key_Escape, 53, 0);
    desktop::voiceOverActions(pane->row("center"))[1]->trigger();
    settle();
    EXPECT_EQ(keyOf(store->settings().configuration.shortcuts, "center"), "ctrl+alt+c");
}

TEST_F(Pane, ApplicationHotKeysRefuseTakenChordsAndKeepRecordingAfterABadKey) {
    launchRunning();
    open();
    ChordField* undo = pane->hotkeyField(AppHotkey::undo);
    undo->recordButton()->click();
    settle();
    ASSERT_TRUE(undo->config().isRecording);
    // Bare Delete: no clear here, an ordinary refused key.
    record(Qt::Key_Backspace, 51, 0);
    EXPECT_EQ(pane->hotkeyNote(AppHotkey::undo), "Include Control, Option or Command so typing never triggers it.");
    EXPECT_TRUE(pane->hotkeyField(AppHotkey::undo)->config().isRecording);
    // An action's chord: refused with its title, the old hot key kept.
    record(Qt::Key_H, 4, control | option);
    // A hot key may not reuse an action's chord. The refusal also ends the recording, which is why
    // the button is clicked again below.
    EXPECT_EQ(pane->hotkeyNote(AppHotkey::undo), "Already used by Focus Left.");
    EXPECT_EQ(store->settings().undoHotkey, "ctrl+alt+z");
    // Escape keeps the note until the next recording starts.
    pane->hotkeyField(AppHotkey::undo)->recordButton()->click();
    settle();
    EXPECT_EQ(pane->hotkeyNote(AppHotkey::undo), "");
    record(Qt::Key_U, 32, control | option | shift);
    EXPECT_EQ(store->settings().undoHotkey, "ctrl+alt+shift+u");
    // The saved chord must also reach the hot key registration; the two are compared by identity,
    // not by text.
    EXPECT_EQ(hotkeys->registered["undo-layout"], korvix_app::keys::KeyChord::parsing("ctrl+alt+shift+u")->identity());
}

TEST_F(Pane, TheInputSourceAdvisoryOffersItsFixAndComesBackOnActivation) {
    launchRunning();
    open();
    EXPECT_EQ(pane->overviewAdvisory(), nullptr) << "one input source: no clash";
    // Changing the count does nothing by itself. The pane reads it again when the activation
    // notice arrives, so the notice has to be posted after the change.
    inputSources = 2;
    notifications->post(korvix_app::store::SystemNotification::applicationDidBecomeActive);
    settle();
    QWidget* advisory = pane->overviewAdvisory();
    ASSERT_NE(advisory, nullptr) << "re-read when the application becomes active";
    EXPECT_TRUE(pane->hotkeyNote(AppHotkey::overview).endsWith("is also a macOS shortcut (Select next input source)."));
    saveToGallery(*scroll, "settings-shortcuts-input-source-advisory");
    auto* rebind = advisory->findChild<QPushButton*>("shortcuts.overview.rebind");
    ASSERT_NE(rebind, nullptr);
    rebind->click();
    settle();
    EXPECT_EQ(store->settings().overviewHotkey, "ctrl+alt+o");
    // Two input sources remain; the advisory goes because the new chord no longer clashes.
    EXPECT_EQ(pane->overviewAdvisory(), nullptr);
}

TEST_F(Pane, RestoringDefaultsAsksFirstAndKeepsTheApplicationHotKeys) {
    korvix_app::settings::PersistedSettings document = onboarded();
    document.configuration.shortcuts = korvix_app::catalog::ShortcutCatalog::defaultBindings();
    // One changed binding gives the restore something to undo, and the changed undo hot key shows
    // afterwards that it was left alone.
    document.configuration.shortcuts.front().key = "ctrl+alt+cmd+y";
    document.undoHotkey = "ctrl+alt+shift+u";
    engine->held = korvix_app::engine_link::testing::running({korvix_app::engine_link::testing::window(1)});
    writeSettings(document);
    makeStore();
    run(store->launch());
    open();
    pane->askToRestoreDefaults();
    ASSERT_NE(pane->confirmation(), nullptr);
    pane->confirmation()->button(QMessageBox::Cancel)->click();
    settle();
    EXPECT_EQ(store->settings().configuration.shortcuts.front().key, "ctrl+alt+cmd+y");
    pane->askToRestoreDefaults();
    QAbstractButton* restore = nullptr;
    for (auto* b : pane->confirmation()->buttons())
        if (pane->confirmation()->buttonRole(b) == QMessageBox::DestructiveRole) restore = b;
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->text(), "Restore defaults");
    restore->click();
    settle(std::chrono::seconds(1));
    EXPECT_EQ(store->settings().configuration.shortcuts, korvix_app::catalog::ShortcutCatalog::defaultBindings());
    EXPECT_EQ(store->settings().undoHotkey, "ctrl+alt+shift+u");
}

TEST_F(Pane, APresetOverOwnBindingsAsksFirstAndAFailedSaveIsABanner) {
    launchRunning();
    open();
    // Nothing of one's own yet: applied at once.
    pane->choosePreset(korvix_app::catalog::ShortcutPreset::vim);
    settle(std::chrono::seconds(1));
    EXPECT_EQ(pane->confirmation(), nullptr);
    EXPECT_EQ(store->settings().configuration.shortcuts, korvix_app::catalog::bindings(korvix_app::catalog::ShortcutPreset::vim));
    // An own chord: the preset asks before replacing it.
    pane->row("stack")->fields()[0]->recordButton()->click();
    settle();
    record(Qt::Key_Y, 16, control | option | shift);
    pane->choosePreset(korvix_app::catalog::ShortcutPreset::arrows);
    ASSERT_NE(pane->confirmation(), nullptr);
    pane->confirmation()->button(QMessageBox::Cancel)->click();
    settle(std::chrono::seconds(1));
    EXPECT_EQ(keyOf(store->settings().configuration.shortcuts, "stack"), "ctrl+alt+shift+y");
    // The engine refuses: an error banner, the configuration as it was.
    engine->verdicts = {korvix_app::engine_link::EngineValidation::invalid("the engine said no")};
    // The cancel above left the own chord in place, so this choice asks again. The refusal is set
    // only now because the earlier saves had to succeed; confirming sends the preset to the
    // engine, which turns it down.
    pane->choosePreset(korvix_app::catalog::ShortcutPreset::arrows);
    for (auto* b : pane->confirmation()->buttons())
        if (pane->confirmation()->buttonRole(b) == QMessageBox::DestructiveRole) b->click();
    settle(std::chrono::seconds(1));
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "the engine said no");
    // The refused preset is not kept: the chord recorded before it is still there, and the banner
    // carries the engine's own words.
    EXPECT_EQ(keyOf(store->settings().configuration.shortcuts, "stack"), "ctrl+alt+shift+y");
}

}  // namespace
}  // namespace korvix_ui::shortcuts
