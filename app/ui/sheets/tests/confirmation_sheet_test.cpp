// The confirmation sheet shows outside text as written: a painted button title
// and its spoken label keep every "&" while a Qt button text escapes it, and an
// application's name is never read as markup in its tooltip.

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>

#include "app/core/localization/localizer.h"
#include "app/core/profiles/confirmation_content.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/sheets/sheet_parts.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "base/testing/scratch_folder.h"

namespace korvix_ui::sheets {
namespace {

using korvix_app::localization::Localizer;
using testing::saveToGallery;

// The localizer's environment and the icon lookup are shared by the whole process. Resetting them
// in the destructor also covers a test that stops early at a failed ASSERT, so no later test sees
// the French text or the made-up application.
struct ConfirmationSheetTest : testing::UiFixture {
    ~ConfirmationSheetTest() override {
        Localizer::shared().setEnvironment({});
        design::AppIcons::setLookup({});
    }
};

TEST_F(ConfirmationSheetTest, AmpersandsInButtonTitlesAreShownAsWritten) {
    // A language whose "Cancel" holds an ampersand, as any translation may.
    korvix::testing::ScratchFolder resources;
    std::filesystem::create_directories(resources / "fr.lproj");
    korvix::testing::put_file(resources / "fr.lproj/Localizable.json", R"({"Cancel": "Annuler & fermer"})");
    // French is the only preferred language, so "Cancel" is looked up in the file just written.
    // This has to come before the sheet is built, since its constructor fetches the text.
    Localizer::shared().setEnvironment({nullptr, [] { return std::vector<std::string>{"fr"}; }, resources.path()});

    korvix_app::profiles::ConfirmationContent content;
    content.title = "Apply \u201cR&D\u201d?";
    content.message = "Its layout replaces the one in use.";
    content.confirmLabel = "Apply \u201cR&D\u201d";
    ConfirmationSheet sheet(content, [] {}, [] {});
    sheet.show();
    settle();

    // Spoken labels keep single ampersands; only the button text below doubles them.
    EXPECT_EQ(sheet.cancelButton()->accessibleName().toStdString(), "Annuler & fermer");
    EXPECT_EQ(sheet.confirmButton()->accessibleName().toStdString(), "Apply \u201cR&D\u201d");
    EXPECT_EQ(sheet.confirmButton()->text().toStdString(), "Apply \u201cR&&D\u201d");
    EXPECT_TRUE(sheet.confirmButton()->shortcut().isEmpty()) << "no Alt+D from the name";
    saveToGallery(sheet, "confirmation-sheet-ampersands");
}

TEST_F(ConfirmationSheetTest, ApplicationNamesShowAsWrittenInTheirTooltips) {
    // Names one made-up application and returns an empty entry for any other id, so the test
    // doesn't depend on what is installed.
    design::AppIcons::setLookup([](const std::string& id) {
        design::AppIcons::Entry entry;
        if (id == "com.example.odd") entry.name = "<b>Odd</b> & Co";
        return entry;
    });
    korvix_app::profiles::ConfirmationContent content;
    content.title = "Set up the desk?";
    // The line needs an application, since the sheet adds an icon row only for lines that have
    // some.
    content.lines = {{"play", "Opens", {"com.example.odd"}}};
    content.confirmLabel = "Set Up";
    ConfirmationSheet sheet(content, [] {}, [] {});
    // AppIconRow declares no Q_OBJECT, so findChild can't tell its type; the row is found by
    // object name and the cast then checks what it is.
    auto* row = dynamic_cast<AppIconRow*>(sheet.findChild<QWidget*>(QStringLiteral("sheet.apps")));
    ASSERT_NE(row, nullptr);
    auto* icon = row->findChild<design::AppIconView*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->accessibleName().toStdString(), "<b>Odd</b> & Co");
    // Each "<" becomes "&lt;", each ">" becomes "&gt;" and "&" becomes "&amp;". The "<qt>" around
    // it makes Qt read the whole as rich text, which turns the entities back into the characters
    // of the name.
    EXPECT_EQ(icon->toolTip().toStdString(), "<qt>&lt;b&gt;Odd&lt;/b&gt; &amp; Co</qt>") << "never read as markup";
}

}  // namespace
}  // namespace korvix_ui::sheets
