#pragma once
// The feedback form: what it is about, the message (at most 4000 characters,
// with a prompt for the kind while it is empty), an optional reply address,
// whether the diagnostics report goes along (and a look at it), and Send,
// which hands a ready message to the user's e-mail program and turns the
// form into a short confirmation. Cancel, Escape and Done close the window.

#include <QWidget>
#include <functional>
#include <optional>

#include "app/core/feedback/feedback.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::controls {
class BrandPrimaryButton;
class DisclosureButton;
class SettingToggle;
class SymbolView;
class ThemedLabel;
template <class Value>
class Segmented;
}  // namespace korvix_ui::controls

namespace korvix_ui::feedback {

class FeedbackSheet final : public QWidget {
public:
    static constexpr int width = 460;

    FeedbackSheet(korvix_app::store::AppStore& store, std::function<void()> closeWindow, QWidget* parent = nullptr);

    const korvix_app::feedback::FeedbackDraft& draft() const { return draft_; }
    const std::optional<korvix_app::feedback::FeedbackResult>& outcome() const { return outcome_; }
    bool confirming() const;
    // The prompt for a kind, shown while the message is empty.
    static QString prompt(korvix_app::feedback::FeedbackKind kind);

    controls::Segmented<korvix_app::feedback::FeedbackKind>* kindPicker() const { return kind_; }
    QPlainTextEdit* messageEditor() const { return message_; }
    QLineEdit* emailField() const { return email_; }
    controls::ThemedLabel* emailHint() const { return emailHint_; }
    controls::SettingToggle* diagnosticsToggle() const { return diagnostics_; }
    controls::DisclosureButton* reportDisclosure() const { return disclosure_; }
    QWidget* reportPreview() const { return preview_; }
    controls::ThemedLabel* failureLine() const { return failure_; }
    QPushButton* cancelButton() const { return cancel_; }
    controls::BrandPrimaryButton* sendButton() const { return send_; }
    QPushButton* doneButton() const { return done_; }
    // The confirmation's check mark: it bounces once when it arrives.
    controls::SymbolView* confirmationMark() const { return mark_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildConfirmation();
    void messageChanged();
    void refresh();
    void send();

    korvix_app::store::AppStore& store_;
    std::function<void()> closeWindow_;
    korvix_app::feedback::FeedbackDraft draft_;
    std::optional<korvix_app::feedback::FeedbackResult> outcome_;
    bool showReport_ = false;
    bool focusedOnce_ = false;

    QStackedLayout* pages_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* confirmation_ = nullptr;
    controls::Segmented<korvix_app::feedback::FeedbackKind>* kind_ = nullptr;
    QPlainTextEdit* message_ = nullptr;
    QLineEdit* email_ = nullptr;
    controls::ThemedLabel* emailHint_ = nullptr;
    controls::SettingToggle* diagnostics_ = nullptr;
    controls::DisclosureButton* disclosure_ = nullptr;
    QWidget* preview_ = nullptr;
    controls::ThemedLabel* report_ = nullptr;
    controls::ThemedLabel* failure_ = nullptr;
    QPushButton* cancel_ = nullptr;
    controls::BrandPrimaryButton* send_ = nullptr;
    QPushButton* done_ = nullptr;
    controls::SymbolView* mark_ = nullptr;
};

}  // namespace korvix_ui::feedback
