/*
 * Draws one shortcut and swaps between two pages in the same layout: an idle one with the key caps
 * and a clear button, and a recording one with a prompt. What it shows comes from the host's
 * Config and the hover flag, which apply turns into widget state. A click on a button just calls
 * the host; the page changes once the host answers through setConfig. A recording lasts as long as
 * capture_ is set: the keys are held before it is made and let go after it is dismissed.
 */
#include "app/ui/shortcuts/chord_field.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/ui/controls/symbol_view.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/shortcuts/chord_capture.h"
#include "app/ui/theme/keycap.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::shortcuts {

namespace {

using korvix_app::keys::KeyChord;
using korvix_app::localization::L;
using theme::Appearance;
using theme::Theme;

constexpr double fieldRadius = 8;

}  // namespace

ChordButton::ChordButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(theme::toolTipText(L("Click to record a new shortcut")));
    setAccessibleDescription(QString::fromStdString(L("Press Return to record")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChordButton::present(const std::optional<std::string>& chord, const std::optional<std::string>& title,
                          const std::string& emptyTitle) {
    // Unchanged (a hover re-applies the field): the shown caps stay as they are.
    if (shown_ && shown_->chord == chord && shown_->title == title && shown_->emptyTitle == emptyTitle) return;
    shown_ = Shown{chord, title, emptyTitle};
    setAccessibleName(title ? QString::fromStdString(korvix_app::localization::formatText(L("Shortcut for %@"), *title))
                            : QString::fromStdString(L("Shortcut")));
    // Deleting a child also takes it out of the layout, so the button holds one content widget at
    // a time. On the first call both pointers are null and nothing happens.
    delete keycaps_;
    keycaps_ = nullptr;
    delete empty_;
    empty_ = nullptr;
    // A chord that does not parse looks the same as none: the empty title is shown and read out.
    // The field's clear button goes by the stored chord instead, so such a chord can still be
    // removed.
    const auto parsed = chord ? KeyChord::parsing(*chord) : std::nullopt;
    QWidget* content = nullptr;
    if (parsed) {
        const auto caps = parsed->keycaps();
        keycaps_ = content = new theme::KeycapRow(caps, this);
        value_ = QString::fromStdString(KeyChord::spokenName(caps));
    } else {
        empty_ = new controls::ThemedLabel(QString::fromStdString(emptyTitle), theme::Typeface::body(),
                                           Theme::inkMuted(), this);
        content = empty_;
        value_ = QString::fromStdString(emptyTitle);
    }
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // VoiceOver reads the button: its label and, as its value, the caps spoken.
    desktop::hideFromVoiceOver(content);
    setProperty("korvix.value", value_);
    layout()->addWidget(content);
    // Shown now, not when the event loop next turns: until then the layout
    // would count it out and shrink the button under a press already on its way.
    content->setVisible(true);
    updateGeometry();
}

QSize ChordButton::sizeHint() const { return layout()->sizeHint(); }

ChordField::ChordField(Config config, const panes::SettingsServices& services, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), beep_(services.beep), holdKeys_(services.holdKeys) {
    setAttribute(Qt::WA_Hover);
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    idle_ = new QWidget(this);
    auto* row = new QHBoxLayout(idle_);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(4);
    button_ = new ChordButton(idle_);
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (config_.onStart) config_.onStart();
    });
    row->addWidget(button_, 0, Qt::AlignVCenter);
    clear_ = new controls::SymbolButton("xmark.circle.fill", Theme::inkMuted(), 11, QSize(14, 14),
                                        QString::fromStdString(L("Remove this shortcut")), idle_);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        if (config_.onClear) config_.onClear();
    });
    row->addWidget(clear_, 0, Qt::AlignVCenter);
    stack->addWidget(idle_);

    recordingPage_ = new QWidget(this);
    auto* promptBox = new QHBoxLayout(recordingPage_);
    promptBox->setContentsMargins(8, 3, 8, 3);
    prompt_ = new controls::ThemedLabel(QString::fromStdString(L("Press a shortcut… Esc cancels")),
                                        theme::Typeface::callout(), Theme::inkMuted(), recordingPage_);
    prompt_->setAttribute(Qt::WA_TransparentForMouseEvents);
    promptBox->addWidget(prompt_);
    stack->addWidget(recordingPage_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    apply();
}

void ChordField::setConfig(Config config) {
    config_ = std::move(config);
    apply();
}

// Runs after a new config and when the mouse enters or leaves, so it must bear repetition. Whether
// capture_ exists tells a recording that starts from one that goes on: a hover in mid-recording
// finds it and just renews its callbacks.
void ChordField::apply() {
    button_->present(config_.chord, config_.title, config_.emptyTitle);
    // Needs a stored chord, the mouse over the field and an action to run; an unassigned field
    // shows no clear button even when hovered.
    clear_->setVisible(config_.chord.has_value() && hovering_ && bool(config_.onClear));
    idle_->setVisible(!config_.isRecording);
    recordingPage_->setVisible(config_.isRecording);
    // Looks up config_ when an outcome arrives, so it reaches the newest onResult. onClear is
    // handed over as a copy, which is why setCallbacks has to renew it.
    auto onResult = [this](const korvix_app::catalog::ChordRecording& outcome) {
        if (config_.onResult) config_.onResult(outcome);
    };
    if (config_.isRecording) {
        if (!capture_) {
            // Before the first key: a chord Korvix or the engine binds must reach the capture.
            if (holdKeys_) keysHeld_ = holdKeys_();
            capture_ = new ChordCapture(onResult, config_.onClear, beep_, recordingPage_);
            // Stacked under the prompt, which stays readable. Showing the capture is what moves
            // the focus to it, so the recording page has to be visible by then.
            capture_->lower();
            placeCapture();
            capture_->show();
        } else {
            // The host's latest callbacks, and the focus back if it strayed.
            capture_->setCallbacks(onResult, config_.onClear);
        }
    } else if (capture_) {
        // Not deleted at once: this may run inside the capture's own key handling.
        ChordCapture* gone = capture_;
        // Cleared before the steps below, so an apply that ran during them would find no capture
        // to dismiss a second time.
        capture_ = nullptr;
        gone->setCallbacks({}, {});  // silent from now on, also when hiding moves the focus
        gone->hide();
        gone->deleteLater();
        // Drops this field's share of the hold; destroying a field in mid-recording does the same
        // through the member's destructor.
        keysHeld_.reset();
    }
    updateGeometry();
    update();
}

// The capture is in no layout, so its geometry is set by hand when it is made and when the field
// is resized.
void ChordField::placeCapture() {
    if (capture_) capture_->setGeometry(recordingPage_->rect());
}

void ChordField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCapture();
}

double ChordField::outlineOpacity() const {
    if (!hovering_) return 0;
    return Appearance::current().increasedContrast ? 1.0 : 0.8;
}

void ChordField::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    apply();
    QWidget::enterEvent(event);
}

void ChordField::leaveEvent(QEvent* event) {
    hovering_ = false;
    apply();
    QWidget::leaveEvent(event);
}

void ChordField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    // A pen 0.5 wide reaches 0.25 to either side of its path, so this inset keeps the outline
    // inside the widget.
    const QRectF area = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    if (config_.isRecording) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), fieldRadius, fieldRadius);
        painter.fillPath(card, Theme::card().resolve(appearance));
        return;
    }
    const double opacity = outlineOpacity();
    if (opacity <= 0) return;
    QColor line = Theme::hairline().resolve(appearance);
    // Scales the colour's own alpha: a hairline of alpha 0.5, hovered without increased contrast,
    // is drawn at 0.5 x 0.8 = 0.4.
    line.setAlphaF(float(line.alphaF() * opacity));
    painter.setPen(QPen(line, 0.5));
    painter.drawRoundedRect(area, fieldRadius, fieldRadius);
}

}  // namespace korvix_ui::shortcuts
