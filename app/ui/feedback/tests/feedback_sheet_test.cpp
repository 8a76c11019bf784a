/*
 * Drives a FeedbackSheet through its real controls and checks the draft, the visible state and the
 * mail link that sending opens. The sheet runs without its FeedbackWindow, so a counter stands in
 * for closing.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/core/text/text.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/feedback/feedback_sheet.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/tests/gallery.h"

namespace korvix_ui::feedback {
namespace {

using korvix_app::feedback::FeedbackKind;
using korvix_ui::testing::saveToGallery;

struct Sheet : panes::testing::SettingsFixture {
    int closes = 0;
    std::unique_ptr<FeedbackSheet> sheet;
    // Each test calls this first; the sheet is not made in SetUp. launchRunning() comes before the
    // sheet because *store is dereferenced to build it.
    void open() {
        launchRunning();
        sheet = std::make_unique<FeedbackSheet>(*store, [this] { ++closes; });
        sheet->show();
        settle();
    }
    // The sheet keeps a reference to the store, so it is destroyed before the base fixture tears
    // down.
    void TearDown() override {
        sheet.reset();
        SettingsFixture::TearDown();
    }
};

TEST_F(Sheet, SendIsOnlyOfferedForADraftThatMayGo) {
    open();
    // Keyboard focus needs an active window, which a headless run may not have; the check then
    // passes without it.
    EXPECT_TRUE(sheet->messageEditor()->hasFocus() || !QApplication::activeWindow()) << "the message has the focus";
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    EXPECT_EQ(sheet->messageEditor()->placeholderText(), "What went wrong?");
    saveToGallery(*sheet, "feedback-form-empty");
    struct Case {
        QString message;
        QString email;
        bool canSend;
        bool hint;
    };
    // The rows show that the two results are separate. "ok" is too short to send yet raises no
    // hint, as an empty address is fine. Spaces around a message or an address do not count
    // against it, while an address with no dot in its domain, or with two @ signs, both blocks
    // sending and shows the hint.
    const Case cases[] = {
        {"ok", "", false, false},
        {"  three  ", "", true, false},
        {"   \n\n ", "", false, false},
        {"It crashed", "me@example", false, true},
        {"It crashed", " me@example.org ", true, false},
        {"It crashed", "two@@example.org", false, true},
    };
    // One sheet serves all rows, so both fields are set before either result is checked; in
    // between, the new message sits beside the previous row's address.
    for (const Case& c : cases) {
        sheet->messageEditor()->setPlainText(c.message);
        sheet->emailField()->setText(c.email);
        EXPECT_EQ(sheet->sendButton()->isEnabled(), c.canSend) << c.message.toStdString() << " / " << c.email.toStdString();
        EXPECT_EQ(sheet->emailHint()->isVisible(), c.hint) << c.email.toStdString();
    }
    // Return does not send a draft that may not go.
    sheet->messageEditor()->setPlainText("no");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The address left by the last row is invalid too, so both fields forbid sending here.
    // sendEvent delivers the key before it returns, so the next check sees its effect.
    QApplication::sendEvent(sheet->emailField(), &enter);
    EXPECT_TRUE(opened.empty());
}

TEST_F(Sheet, TheMessageIsCutAtFourThousandCharactersAndThePromptFollowsTheKind) {
    open();
    // The segments follow the order in which the sheet lists the kinds: 0 is problem, 1 is idea, 2
    // is other.
    sheet->kindPicker()->segments()[1]->click();
    EXPECT_EQ(sheet->draft().kind, FeedbackKind::idea);
    EXPECT_EQ(sheet->messageEditor()->placeholderText(), "What would you like to see?");
    sheet->kindPicker()->segments()[2]->click();
    EXPECT_EQ(sheet->messageEditor()->placeholderText(), QString::fromUtf8("What’s on your mind?"));
    // 3,999 letters and two emoji of several code points each: cut after the first emoji.
    const QString text = QString(3999, 'a') + QString::fromUtf8("\U0001F469\u200D\U0001F4BB\U0001F44D");
    sheet->messageEditor()->setPlainText(text);
    const std::string kept = sheet->messageEditor()->toPlainText().toStdString();
    EXPECT_EQ(korvix_app::text::graphemeCount(kept), 4000u);
    EXPECT_TRUE(QString::fromStdString(kept).endsWith(QString::fromUtf8("\U0001F469\u200D\U0001F4BB")));
    EXPECT_EQ(sheet->draft().message, kept);
}

TEST_F(Sheet, TheReportPreviewFollowsTheToggleAndSendingConfirms) {
    open();
    EXPECT_TRUE(sheet->reportDisclosure()->isVisible());
    EXPECT_FALSE(sheet->reportPreview()->isVisible());
    sheet->reportDisclosure()->click();
    EXPECT_TRUE(sheet->reportPreview()->isVisible());
    auto* report = sheet->findChild<QLabel*>("feedback.report.text");
    ASSERT_NE(report, nullptr);
    // The expected text is a report made afresh here, so this relies on the report staying the
    // same between the two calls.
    EXPECT_EQ(report->text().toStdString(), store->diagnosticsReport().json());
    EXPECT_EQ(report->layoutDirection(), Qt::LeftToRight);
    sheet->messageEditor()->setPlainText("The strip jumps when I plug in a display.");
    saveToGallery(*sheet, "feedback-form-report");
    // Switching off hides both the disclosure and the preview, although the disclosure itself
    // stays open.
    sheet->diagnosticsToggle()->click();
    EXPECT_FALSE(sheet->reportDisclosure()->isVisible());
    EXPECT_FALSE(sheet->reportPreview()->isVisible());
    sheet->diagnosticsToggle()->click();
    EXPECT_TRUE(sheet->reportPreview()->isVisible()) << "open as it was left";

    sheet->sendButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    // The subject is percent-encoded: %20 is a space and %3A a colon. It ends in the default kind,
    // since this test never touches the picker.
    EXPECT_TRUE(opened[0].starts_with("mailto:support@korvix.app?subject=Korvix%20feedback%3A%20Problem"));
    EXPECT_TRUE(sheet->confirming());
    // The check mark bounces once as it arrives.
    settle(std::chrono::milliseconds(150));
    EXPECT_LT(sheet->confirmationMark()->bounceScale(), 1);
    saveToGallery(*sheet, "feedback-confirmation-arriving");
    settle(std::chrono::seconds(1));
    EXPECT_EQ(sheet->confirmationMark()->bounceScale(), 1);
    saveToGallery(*sheet, "feedback-confirmation");
    sheet->doneButton()->click();
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace korvix_ui::feedback
