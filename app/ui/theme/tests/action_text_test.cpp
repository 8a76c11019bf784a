// Outside text in actions and buttons: every "&" is shown, none marks a mnemonic.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <string>

#include "app/ui/theme/action_text.h"

namespace korvix_ui::theme {
namespace {

TEST(ActionText, AmpersandsAreShownNotTakenAsMnemonics) {
    struct Case {
        std::string text;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"Tabs & stacks", "Tabs && stacks"},
        {"&&", "&&&&"},
        {"&Quit", "&&Quit"},
        {"Plain", "Plain"},
        {"", ""},
        {"Caf\u00e9 & \u05e9\u05dc\u05d5\u05dd", QString::fromUtf8("Caf\u00e9 && \u05e9\u05dc\u05d5\u05dd")},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdString(c.text);
        EXPECT_EQ(actionText(c.text), c.shown) << c.text;
        EXPECT_EQ(actionText(text), c.shown) << c.text;
        // What a person reads: Qt drops the marks when it shows the action.
        QAction action(actionText(c.text));
        EXPECT_EQ(action.iconText(), text) << c.text;
        // A button's text gives it no shortcut: "&Quit" must not bind Alt+Q.
        QPushButton button(actionText(c.text));
        EXPECT_TRUE(button.shortcut().isEmpty()) << c.text;
    }
}

}  // namespace
}  // namespace korvix_ui::theme
