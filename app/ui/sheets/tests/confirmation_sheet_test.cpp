// The confirmation sheet's buttons show outside text as written: a painted
// title and its spoken label keep every "&" while a Qt button text escapes it.

#include <gtest/gtest.h>

#include <QPushButton>
#include <filesystem>

#include "app/core/localization/localizer.h"
#include "app/core/profiles/confirmation_content.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "base/testing/scratch_folder.h"

namespace korvix_ui::sheets {
namespace {

using korvix_app::localization::Localizer;
using testing::saveToGallery;

struct ConfirmationSheetTest : testing::UiFixture {
    ~ConfirmationSheetTest() override { Localizer::shared().setEnvironment({}); }
};

TEST_F(ConfirmationSheetTest, AmpersandsInButtonTitlesAreShownAsWritten) {
    // A language whose "Cancel" holds an ampersand, as any translation may.
    korvix::testing::ScratchFolder resources;
    std::filesystem::create_directories(resources / "fr.lproj");
    korvix::testing::put_file(resources / "fr.lproj/Localizable.json", R"({"Cancel": "Annuler & fermer"})");
    Localizer::shared().setEnvironment({nullptr, [] { return std::vector<std::string>{"fr"}; }, resources.path()});

    korvix_app::profiles::ConfirmationContent content;
    content.title = "Apply \u201cR&D\u201d?";
    content.message = "Its layout replaces the one in use.";
    content.confirmLabel = "Apply \u201cR&D\u201d";
    ConfirmationSheet sheet(content, [] {}, [] {});
    sheet.show();
    settle();

    EXPECT_EQ(sheet.cancelButton()->accessibleName().toStdString(), "Annuler & fermer");
    EXPECT_EQ(sheet.confirmButton()->accessibleName().toStdString(), "Apply \u201cR&D\u201d");
    EXPECT_EQ(sheet.confirmButton()->text().toStdString(), "Apply \u201cR&&D\u201d");
    EXPECT_TRUE(sheet.confirmButton()->shortcut().isEmpty()) << "no Alt+D from the name";
    saveToGallery(sheet, "confirmation-sheet-ampersands");
}

}  // namespace
}  // namespace korvix_ui::sheets
