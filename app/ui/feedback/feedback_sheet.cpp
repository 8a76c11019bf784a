/*
 * Gathers a feedback draft in one page of a stacked layout and swaps to a second page once the
 * e-mail program has been opened. Control handlers write their value into draft_, or into
 * showReport_ for the disclosure, and then call refresh(), which derives visibility, texts, the
 * Send button and the current page from draft_, showReport_ and outcome_. send() is where outcome_
 * is set, so the page and the failure line follow from the last attempt. A handler that changes
 * state without calling refresh() would leave the form showing the old one.
 */
#include "app/ui/controls/bordered_button.h"
#include "app/ui/feedback/feedback_sheet.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/core/localization/localizer.h"
#include "app/ui/controls/localized.h"
#include "app/core/store/app_store.h"
#include "app/core/text/text.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/disclosure_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/controls/toggle.h"
#include "app/ui/sheets/confirmation_sheet.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::feedback {

namespace {

using controls::localized;

namespace core = korvix_app;
using core::feedback::FeedbackDraft;
using core::feedback::FeedbackKind;
using core::localization::L;
using theme::Appearance;
using theme::Theme;


// A well: the quaternary fill at half strength in a rounded rectangle with a hairline.
class Well final : public QWidget {
public:
    explicit Well(QWidget* parent) : QWidget(parent) {}

protected:
    // Colours are resolved at each paint, so a change of appearance needs only a repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Appearance appearance = Appearance::current();
        QColor fill = Theme::quaternaryFill().resolve(appearance);
        // This scales the colour's own alpha instead of setting one: a fill with alpha 0.2 is
        // drawn at 0.1.
        fill.setAlphaF(fill.alphaF() * 0.5f);
        QPainterPath shape;
        // The pen is centred on the path, so the half-point inset keeps the whole hairline inside
        // the widget. In a box 130 high the path runs from 0.5 to 129.5 and the stroke covers 0 to
        // 130.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, fill);
        painter.strokePath(shape, QPen(Theme::hairline().resolve(appearance), 1));
    }
};

}  // namespace

// The switch has no default, which lets the compiler warn when a kind is added without a prompt;
// the empty string after it serves values outside the enum.
QString FeedbackSheet::prompt(FeedbackKind kind) {
    switch (kind) {
        case FeedbackKind::problem: return localized("What went wrong?");
        case FeedbackKind::idea: return localized("What would you like to see?");
        case FeedbackKind::other: return localized("What’s on your mind?");
    }
    return {};
}

FeedbackSheet::FeedbackSheet(core::store::AppStore& store, std::function<void()> closeWindow, QWidget* parent)
    : QWidget(parent), store_(store), closeWindow_(std::move(closeWindow)) {
    setObjectName(QStringLiteral("feedback.sheet"));
    setFixedWidth(width);
    pages_ = new QStackedLayout(this);
    form_ = buildForm();
    confirmation_ = buildConfirmation();
    pages_->addWidget(form_);
    pages_->addWidget(confirmation_);
    // refresh() touches widgets of both pages, so it can run only after both have been built. It
    // also gives the form its first state, such as the hidden hint and the prompt.
    refresh();
}

QWidget* FeedbackSheet::buildForm() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    std::vector<controls::Segmented<FeedbackKind>::Option> kinds;
    for (FeedbackKind kind : {FeedbackKind::problem, FeedbackKind::idea, FeedbackKind::other})
        kinds.push_back({kind, QString::fromStdString(L(core::feedback::title(kind)))});
    // The picker starts from draft_.kind, so the control and the draft agree before the user
    // touches anything. The diagnostics toggle does the same with its own field.
    kind_ = new controls::Segmented<FeedbackKind>(kinds, draft_.kind, [this](FeedbackKind kind) {
        draft_.kind = kind;
        refresh();
    }, false, page);
    kind_->setObjectName(QStringLiteral("feedback.kind"));
    kind_->setAccessibleName(localized("Send Feedback"));
    column->addWidget(kind_, 0, Qt::AlignLeading);

    auto* box = new Well(page);
    box->setFixedHeight(130);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    message_ = new QPlainTextEdit(box);
    message_->setObjectName(QStringLiteral("feedback.message"));
    message_->setAccessibleName(localized("Message"));
    message_->setFrameShape(QFrame::NoFrame);
    // The editor has to be see-through for the Well behind it to show: neither the viewport's own
    // fill nor the palette's Base colour may paint over it.
    message_->viewport()->setAutoFillBackground(false);
    QPalette clear = message_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    message_->setPalette(clear);
    message_->setFont(theme::Typeface::body().font());
    // Tab moves on to the next control instead of typing a tab into the message, which keeps the
    // form usable from the keyboard.
    message_->setTabChangesFocus(true);
    connect(message_, &QPlainTextEdit::textChanged, this, [this] { messageChanged(); });
    boxLayout->addWidget(message_);
    column->addWidget(box);

    auto* reply = new QVBoxLayout;
    reply->setSpacing(4);
    email_ = new QLineEdit(page);
    email_->setObjectName(QStringLiteral("feedback.email"));
    email_->setAccessibleName(localized("Email"));
    email_->setPlaceholderText(localized("Optional, so we can reply"));
    connect(email_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is stored as typed, spaces included; judging it is left to emailIsValid() and
        // canSend().
        draft_.email = text.toStdString();
        refresh();
    });
    reply->addWidget(email_);
    emailHint_ = new controls::ThemedLabel(localized("Check that email address."), theme::Typeface::footnote(), Theme::red(), page);
    emailHint_->setObjectName(QStringLiteral("feedback.email.hint"));
    reply->addWidget(emailHint_);
    column->addLayout(reply);

    auto* diagnosticsColumn = new QVBoxLayout;
    diagnosticsColumn->setSpacing(8);
    diagnostics_ = new controls::SettingToggle("Include diagnostics", "", std::nullopt, draft_.includeDiagnostics,
                                               [this](bool on) {
                                                   draft_.includeDiagnostics = on;
                                                   refresh();
                                               },
                                               page);
    diagnostics_->setObjectName(QStringLiteral("feedback.diagnostics"));
    diagnosticsColumn->addWidget(diagnostics_);
    auto* explanation = new controls::ThemedLabel(
        localized("Only versions, counts and on-or-off settings. No window titles, file names or account details."),
        theme::Typeface::footnote(), Theme::inkMuted(), page);
    explanation->setWordWrap(true);
    diagnosticsColumn->addWidget(explanation);
    disclosure_ = new controls::DisclosureButton(localized("What will be sent"), page);
    disclosure_->setObjectName(QStringLiteral("feedback.report"));
    connect(disclosure_, &QAbstractButton::toggled, this, [this](bool open) {
        // Whether the report is open is a matter of view only, so it is kept outside the draft and
        // does not affect what is sent.
        showReport_ = open;
        refresh();
    });
    diagnosticsColumn->addWidget(disclosure_, 0, Qt::AlignLeading);
    preview_ = new Well(page);
    preview_->setFixedHeight(176);
    auto* previewLayout = new QVBoxLayout(preview_);
    previewLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(preview_);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label grows to fill the well when the report is short and scrolls when it is larger.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    theme::FontSpec mono = theme::Typeface::footnote();
    mono.monospaced = true;
    report_ = new controls::ThemedLabel(QString(), mono, Theme::ink());
    report_->setObjectName(QStringLiteral("feedback.report.text"));
    report_->setContentsMargins(8, 8, 8, 8);
    report_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    report_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // JSON reads left to right in every language.
    report_->setLayoutDirection(Qt::LeftToRight);
    // The label was made without a parent; setWidget makes the scroll area its owner.
    scroll->setWidget(report_);
    // The well shows through: the scroll area would fill its content.
    report_->setAutoFillBackground(false);
    previewLayout->addWidget(scroll);
    diagnosticsColumn->addWidget(preview_);
    column->addLayout(diagnosticsColumn);

    failure_ = new controls::ThemedLabel(QString(), theme::Typeface::callout(), Theme::red(), page);
    failure_->setObjectName(QStringLiteral("feedback.failure"));
    failure_->setWordWrap(true);
    column->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new controls::BorderedButton(localized("Cancel"), page);
    cancel_->setObjectName(QStringLiteral("feedback.cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // An empty function is allowed: the button then does nothing.
        if (closeWindow_) closeWindow_();
    });
    buttons->addWidget(cancel_);
    send_ = new controls::BrandPrimaryButton(localized("Send"), "feedback.send", true, false, [this] { send(); }, page);
    buttons->addWidget(send_);
    column->addLayout(buttons);
    return page;
}

QWidget* FeedbackSheet::buildConfirmation() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(36, 36, 36, 36);
    column->setSpacing(12);
    mark_ = new controls::SymbolView("checkmark.circle.fill", Theme::green(), 26, QSize(28, 28), page);
    mark_->setBouncesOnArrival(true);
    column->addWidget(mark_, 0, Qt::AlignHCenter);
    theme::FontSpec headline{theme::TextStyle::title3, QFont::DemiBold};
    auto* almost = new controls::ThemedLabel(localized("Almost done"), headline, Theme::ink(), page);
    almost->setAlignment(Qt::AlignHCenter);
    column->addWidget(almost);
    auto* ready = new controls::ThemedLabel(localized("Your email app is open with your message ready to send."),
                                            theme::Typeface::callout(), Theme::inkMuted(), page);
    ready->setAlignment(Qt::AlignHCenter);
    ready->setWordWrap(true);
    column->addWidget(ready);
    done_ = new controls::BorderedButton(localized("Done"), page);
    done_->setObjectName(QStringLiteral("feedback.done"));
    connect(done_, &QPushButton::clicked, this, [this] {
        if (closeWindow_) closeWindow_();
    });
    column->addWidget(done_, 0, Qt::AlignHCenter);
    return page;
}

// outcome_ has three states: empty before the first attempt, opened (the confirmation shows), and
// not opened (the form stays with its failure line).
bool FeedbackSheet::confirming() const { return outcome_ && outcome_->emailOpened(); }

// Runs on every edit and keeps the editor and draft_.message the same, including after a paste
// that goes over the limit. Length is counted in graphemes, so an emoji joined from several code
// points counts as one and is not split by the cut.
void FeedbackSheet::messageChanged() {
    const std::string text = message_->toPlainText().toStdString();
    // Cut at the limit at once, as the user sees characters.
    if (korvix_app::text::graphemeCount(text) > FeedbackDraft::messageLimit) {
        const std::string cut = korvix_app::text::truncateGraphemes(text, FeedbackDraft::messageLimit);
        // setPlainText would emit textChanged and enter this method again; the blocker stops that,
        // and the single refresh() at the end covers both branches.
        QSignalBlocker quiet(message_);
        message_->setPlainText(QString::fromStdString(cut));
        // setPlainText puts the cursor back at the start, so it is moved to the end, where typing
        // can go on.
        message_->moveCursor(QTextCursor::End);
        draft_.message = cut;
    } else {
        draft_.message = text;
    }
    refresh();
}

// Safe to call repeatedly, since it computes everything afresh from the current state and not from
// what changed.
void FeedbackSheet::refresh() {
    message_->setPlaceholderText(prompt(draft_.kind));
    emailHint_->setVisible(!draft_.emailIsValid());
    disclosure_->setVisible(draft_.includeDiagnostics);
    // showReport_ is left alone when diagnostics are switched off, so switching them on again
    // brings the preview back as it was.
    preview_->setVisible(draft_.includeDiagnostics && showReport_);
    // isVisibleTo asks whether the preview would show if the sheet did, so the text is filled even
    // before the window is on screen. While the preview is closed the report is not built for it.
    if (preview_->isVisibleTo(this)) report_->setText(QString::fromStdString(store_.diagnosticsReport().json()));
    const bool failed = outcome_ && !outcome_->emailOpened();
    failure_->setVisible(failed);
    // The failure text is dereferenced on the strength of emailOpened() being false, so a result
    // that did not open the e-mail program must carry one. The line stays through later edits
    // until the next attempt replaces outcome_.
    if (failed) failure_->setText(QString::fromStdString(*outcome_->failure));
    send_->setEnabled(draft_.canSend());
    pages_->setCurrentWidget(confirming() ? confirmation_ : form_);
    // The control that had the focus is on the page now hidden, so the focus moves to Done.
    if (confirming()) done_->setFocus();
    // Showing or hiding rows changes the height the form needs, so the sheet is resized to its new
    // hint.
    adjustSize();
}

void FeedbackSheet::send() {
    // The button is off unless the draft may be sent; Return reaches it only then.
    if (!draft_.canSend()) return;
    // The draft is kept after a failed attempt, so the user can try again without retyping.
    outcome_ = store_.sendFeedback(draft_);
    refresh();
}

// Receives keys that the focused child did not accept. Escape closes from either page, but only
// without modifiers.
void FeedbackSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (closeWindow_) closeWindow_();
        return;
    }
    // Return and the keypad's Enter close only on the confirmation. Modifiers are not compared
    // here, because Enter arrives with the keypad modifier set.
    if (confirming() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        if (closeWindow_) closeWindow_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FeedbackSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window can be shown more than once; the flag keeps later shows from taking the focus away
    // from where the user left it.
    if (!focusedOnce_) {
        focusedOnce_ = true;
        message_->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace korvix_ui::feedback
