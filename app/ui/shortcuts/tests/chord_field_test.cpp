#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QVBoxLayout>

#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/tests/pointer.h"
#include "app/ui/shortcuts/chord_capture.h"
#include "app/ui/shortcuts/chord_field.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"
#include "app/ui/theme/keycap.h"

namespace korvix_ui::shortcuts {
namespace {

using korvix_app::catalog::ChordRecording;
using korvix_ui::controls::testing::hover;
using korvix_ui::testing::saveToGallery;

TEST(ChordField, IdleShowsKeyCapsOrTheEmptyTitleAndOffersClearingOnHover) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    int starts = 0, clears = 0;
    ChordField::Config bound;
    bound.chord = "ctrl+alt+h";
    bound.title = "Focus Left";
    bound.onStart = [&] { ++starts; };
    bound.onClear = [&] { ++clears; };
    bound.emptyTitle = "Record";
    auto* field = new ChordField(bound, {}, &window);
    ChordField::Config unreadable = bound;
    unreadable.chord = "ctrl+nothing";
    unreadable.onClear = {};
    auto* broken = new ChordField(unreadable, {}, &window);
    ChordField::Config none;
    none.emptyTitle = "Unassigned";
    none.onClear = [&] { ++clears; };
    auto* empty = new ChordField(none, {}, &window);
    column->addWidget(field);
    column->addWidget(broken);
    column->addWidget(empty);
    // The pointer away from the window, which opens in the middle of the screen.
    QCursor::setPos(0, 0);
    window.show();
    QApplication::processEvents();

    EXPECT_TRUE(field->recordButton()->showsKeycaps());
    EXPECT_EQ(field->recordButton()->accessibleDescription(), "Press Return to record");
    EXPECT_FALSE(broken->recordButton()->showsKeycaps());
    // VoiceOver reads each field as one button: its label and, as its value,
    // the key caps spoken (or the empty title); the caps are not read apart.
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& element : korvix_ui::testing::listedElements(window)) read.emplace_back(element.label, element.value);
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{{"Shortcut for Focus Left", "Control Option H"},
                                                                      {"Shortcut for Focus Left", "Record"},
                                                                      {"Shortcut", "Unassigned"}}));
    // The outline and the clear button only while hovered; clear only with a chord and a clear action.
    EXPECT_EQ(field->outlineOpacity(), 0);
    EXPECT_FALSE(field->clearButton()->isVisible());
    hover(field, true);
    hover(broken, true);
    hover(empty, true);
    EXPECT_DOUBLE_EQ(field->outlineOpacity(), 0.8);
    EXPECT_TRUE(field->clearButton()->isVisible());
    EXPECT_FALSE(broken->clearButton()->isVisible()) << "no clear action";
    EXPECT_FALSE(empty->clearButton()->isVisible()) << "no chord";
    saveToGallery(window, "shortcuts-chord-fields");
    field->clearButton()->click();
    field->recordButton()->click();
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(starts, 1);
}

// The pointer arrives and presses at once (as a click from automation does):
// the hover must not leave the key caps hidden for a moment, which would shrink
// the button from under the press.
TEST(ChordField, HoveringKeepsTheRecordButtonItsSize) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    ChordField::Config bound;
    bound.chord = "ctrl+alt+h";
    bound.title = "Focus Left";
    bound.onClear = [] {};
    auto* field = new ChordField(bound, {}, &window);
    column->addWidget(field);
    window.show();
    QApplication::processEvents();
    const QSize before = field->recordButton()->sizeHint();
    ASSERT_GT(before.width(), 40);

    hover(field, true);
    EXPECT_EQ(field->recordButton()->sizeHint(), before);
    bound.chord = "ctrl+alt+j";
    field->setConfig(bound);  // a new chord is laid out at once too
    EXPECT_EQ(field->recordButton()->sizeHint(), before);
}

TEST(ChordField, RecordingShowsThePromptAndCatchesKeys) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    std::vector<std::string> outcomes;
    int clears = 0;
    ChordField::Config config;
    config.chord = "ctrl+alt+h";
    config.isRecording = true;
    config.onResult = [&](const ChordRecording& r) {
        outcomes.push_back(std::holds_alternative<ChordRecording::Cancel>(r.value) ? "cancel" : "other");
    };
    config.onClear = [&] { ++clears; };
    config.emptyTitle = "Record";
    auto* field = new ChordField(config, {}, &window);
    column->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_NE(field->capture(), nullptr);
    EXPECT_TRUE(field->capture()->hasFocus());
    saveToGallery(window, "shortcuts-chord-field-recording");
    QKeyEvent bareDelete(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(field->capture(), &bareDelete);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(outcomes, std::vector<std::string>{"cancel"});
    // The host stops recording: the catcher goes, the key caps come back.
    config.isRecording = false;
    field->setConfig(config);
    EXPECT_EQ(field->capture(), nullptr);
    EXPECT_TRUE(field->recordButton()->isVisible());
}

// A field holds the keys from the moment it records until it stops or goes,
// however it goes; one that only shows its chord holds nothing.
TEST(ChordField, HoldsTheKeysExactlyWhileItRecords) {
    int holds = 0;
    panes::SettingsServices services;
    services.holdKeys = [&holds] {
        ++holds;
        return std::shared_ptr<void>(nullptr, [&holds](void*) { --holds; });
    };
    QWidget window;
    ChordField::Config config;
    config.chord = "ctrl+alt+h";
    auto* field = new ChordField(config, services, &window);
    EXPECT_EQ(holds, 0);
    config.isRecording = true;
    field->setConfig(config);
    field->setConfig(config);  // the host's next state, still recording
    EXPECT_EQ(holds, 1);
    config.isRecording = false;
    field->setConfig(config);
    EXPECT_EQ(holds, 0);

    config.isRecording = true;
    field->setConfig(config);
    EXPECT_EQ(holds, 1);
    delete field;  // the pane left while it recorded
    EXPECT_EQ(holds, 0);
}

}  // namespace
}  // namespace korvix_ui::shortcuts
