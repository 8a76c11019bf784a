// The cheat sheet window: one toggle shows the user's shortcuts as plain
// text, the next hides it, the close button hides it too, and each change is
// announced.

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "app/ui/overlays/cheat_sheet_window.h"

namespace korvix_ui::overlays {
namespace {

TEST(CheatSheetWindow, TogglesShowsPlainTextAndClosesWithItsButton) {
    CheatSheetWindow sheet;
    int announced = 0;
    const std::vector<korvix_app::settings::ShortcutBinding> bindings{{"focus-left", "ctrl+alt+h"},
                                                                      {"focus-1", "<b>ctrl+alt+1</b>"}};
    sheet.toggle(bindings, false, nullptr, [&announced] { ++announced; });
    ASSERT_NE(sheet.window(), nullptr);
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_FALSE(sheet.window()->isActiveWindow()) << "it never takes the focus";
    EXPECT_EQ(announced, 1);
    QStringList texts;
    for (QLabel* label : sheet.window()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Focus"));
    EXPECT_TRUE(texts.contains("Jump to window 1\u20139"));

    sheet.toggle(bindings, false, nullptr, [&announced] { ++announced; });
    EXPECT_EQ(sheet.window(), nullptr);
    EXPECT_EQ(announced, 2);

    sheet.toggle(bindings, false, nullptr, [&announced] { ++announced; });
    ASSERT_NE(sheet.window(), nullptr);
    sheet.window()->findChild<QPushButton*>()->click();
    EXPECT_EQ(sheet.window(), nullptr);
    EXPECT_EQ(announced, 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace korvix_ui::overlays
