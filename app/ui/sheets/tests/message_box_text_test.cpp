// A message box's informative text from outside is drawn as written, never as
// markup, when it is set and when it changes.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>

#include "app/ui/sheets/message_box_text.h"

namespace korvix_ui::sheets {
namespace {

// The label that shows the text; none when no label shows it.
QLabel* labelShowing(QMessageBox& box, const QString& text) {
    for (QLabel* label : box.findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

TEST(MessageBoxText, TheInformativeTextIsPlainText) {
    QMessageBox box(QMessageBox::Critical, "Korvix", "Korvix needs your attention", QMessageBox::NoButton);
    box.setTextFormat(Qt::PlainText);
    for (const QString& text : {QString("Could not read <b>~/.config</b> &amp; stopped."),
                               QString("Profile \u201c<i>Deep work</i>\u201d\nsecond line"), QString("plain")}) {
        setPlainInformativeText(box, text);
        EXPECT_EQ(box.informativeText(), text);
        QLabel* label = labelShowing(box, text);
        ASSERT_NE(label, nullptr) << text.toStdString();
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << text.toStdString();
    }
}

}  // namespace
}  // namespace korvix_ui::sheets
