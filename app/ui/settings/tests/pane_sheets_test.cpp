// The sheets the panes ask for through the store, as the settings window
// shows them over itself: the desk capture of a profile and the practice
// sheet.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/profiles/profile_library.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/profiles/desk_capture_sheet.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tutorial/practice_card.h"
#include "app/ui/tutorial/practice_sheet.h"

namespace korvix_ui::settings {
namespace {

namespace core = korvix_app;
using core::engine_link::testing::running;
using core::engine_link::testing::window;
using core::settings::LayoutMode;
using core::settings::LayoutProfile;
using profiles::DeskCaptureSheet;
using tutorial::PracticeSheet;

// Holds the shell for the tests that show sheets over it. The store must exist before openShell,
// because the shell keeps a reference to it.
struct PaneSheets : panes::testing::SettingsFixture {
    std::unique_ptr<SettingsShell> shell;

    // The settings window over the store made already, with these sheets.
    void openShell(SheetFactories sheets) {
        shell = std::make_unique<SettingsShell>(*store, services(), PaneFactory{}, std::move(sheets));
        shell->resize(860, 620);
        shell->show();
        settle();
    }
    void TearDown() override {
        // The shell goes before the base fixture tears down, as it refers to the store; settling
        // in between lets work it left pending run out first.
        shell.reset();
        settle();
        SettingsFixture::TearDown();
    }
};

// As the program shows it: over the settings window, which cancels a request
// whose sheet closed without an answer. Capture still saves; Cancel does not.
TEST_F(PaneSheets, TheCaptureSheetOverTheSettingsWindowSavesTheDeskOnCapture) {
    // Two windows of different apps on one display: the source of the two slots and the two launch
    // entries expected after the capture.
    auto state = running({window(1, "Mail", "com.apple.mail"), window(2, "Notes", "com.apple.Notes")});
    state.displays = {core::engine_link::testing::display(1)};
    launchRunning(state);
    const auto work = LayoutProfile::make(core::ids::Uuid::random(), "Work", store->settings().configuration);
    store->updateSettings([&](core::settings::PersistedSettings& s) { s.profiles.push_back(work); });
    // The profile is looked up by id at each call, because work is only a copy and would not show
    // what the store saves later.
    const auto id = work.id;
    // The profile's desk as the store holds it now.
    auto desk = [&] { return core::profiles::findProfile(store->settings().profiles, id)->desk; };
    SheetFactories sheets;
    sheets.deskCapture = [](core::store::AppStore& s, const core::profiles::DeskCaptureRequest& request,
                            QWidget* parent) -> QDialog* { return new DeskCaptureSheet(s, request, parent); };
    openShell(std::move(sheets));
    // Asks the shell afresh each time, and gives null when no sheet shows, so it serves both the
    // open and the closed checks.
    auto shown = [&] { return dynamic_cast<DeskCaptureSheet*>(shell->deskCaptureSheet()); };

    store->beginDeskCapture(id);
    settle();
    ASSERT_NE(shown(), nullptr);
    // Cancel must end the request in the store and leave the profile without a desk.
    shown()->cancelButton()->click();
    settle();
    EXPECT_FALSE(store->deskCapture());
    EXPECT_FALSE(desk());

    // The second request for the same profile shows that a cancelled one does not block the next.
    store->beginDeskCapture(id);
    settle();
    ASSERT_NE(shown(), nullptr);
    shown()->captureButton()->click();
    settle();
    EXPECT_FALSE(store->deskCapture());
    // An assertion, not an expectation, because the lines below dereference the desk.
    ASSERT_TRUE(desk()) << "captured";
    EXPECT_EQ(desk()->slotCount(), 2u);
    EXPECT_EQ(desk()->launch, (std::vector<std::string>{"com.apple.mail", "com.apple.Notes"}));
    // Once the capture has answered the request, the shell no longer holds the sheet.
    EXPECT_EQ(shown(), nullptr);
}

TEST_F(PaneSheets, ThePracticeSheetOpensOnTheLayoutInUseAndClosesWithDoneOrEscapeStartingOverNextTime) {
    // The engine's state is filled in before the store is made and launched, so the launch finds a
    // display that uses columns. That is the mode the card is expected to open on.
    engine->held = core::engine_link::testing::running({core::engine_link::testing::window(1)});
    auto display = core::engine_link::testing::display(1, true);
    display.layoutMode = LayoutMode::columns;
    engine->held.displays = {display};
    writeSettings(onboarded());
    makeStore();
    SheetFactories sheets;
    sheets.practice = [](const core::store::AppStore& s, QWidget* parent) { return new PracticeSheet(s, parent); };
    openShell(std::move(sheets));
    // The shell is already open when the store launches, so the sheet is asked for only after the
    // launch has run.
    run(store->launch());
    store->setShowPractice(true);
    settle();
    auto* sheet = dynamic_cast<PracticeSheet*>(shell->practiceSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::columns);
    EXPECT_EQ(sheet->width(), PracticeSheet::sheetWidth);
    korvix_ui::testing::saveToGallery(*sheet, "practice/sheet-columns");

    // A change of the layout in use does not reach an open card.
    store->setShowPractice(true);
    // The first segment switches this card to strip. That differs from the display's columns,
    // which lets the reopened sheet below prove that it starts over.
    sheet->card()->modeControl()->segments()[0]->click();
    settle();
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::strip);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape closes the dialog without any answer from the card, so the shell has to tell the
    // store; showPractice turning false checks that.
    QApplication::sendEvent(sheet, &escape);
    settle();
    EXPECT_FALSE(store->showPractice());
    EXPECT_EQ(shell->practiceSheet(), nullptr);

    store->setShowPractice(true);
    settle();
    // The sheet is fetched again, since the earlier pointer belongs to the one that closed.
    sheet = dynamic_cast<PracticeSheet*>(shell->practiceSheet());
    ASSERT_NE(sheet, nullptr);
    // Columns again, although the last card was left on strip: the choice made in one sheet is not
    // carried into the next.
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::columns) << "a new card";
    // Done is the other way out and must clear the store's request just as Escape did.
    sheet->doneButton()->click();
    settle();
    EXPECT_FALSE(store->showPractice());
}

}  // namespace
}  // namespace korvix_ui::settings
