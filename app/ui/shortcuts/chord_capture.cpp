#include "app/ui/shortcuts/chord_capture.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "app/ui/shortcuts/mac_key_press.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::shortcuts {

namespace {

using korvix_app::catalog::ChordRecorder;
using korvix_app::catalog::ChordRecording;

constexpr std::uint16_t deleteKey = 51;
constexpr std::uint16_t forwardDeleteKey = 117;
constexpr double ringRadius = 8;

}  // namespace

ChordCapture::ChordCapture(OnResult onResult, std::function<void()> onDelete, std::function<void()> beep,
                           QWidget* parent)
    : QWidget(parent), onResult_(std::move(onResult)), onDelete_(std::move(onDelete)), beep_(std::move(beep)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void ChordCapture::setCallbacks(OnResult onResult, std::function<void()> onDelete) {
    onResult_ = std::move(onResult);
    onDelete_ = std::move(onDelete);
    if (onResult_) takeFocus();
}

void ChordCapture::takeFocus() {
    if (isVisible() && !hasFocus()) setFocus(Qt::OtherFocusReason);
}

void ChordCapture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeFocus();
}

bool ChordCapture::event(QEvent* event) {
    // Every key is ours while we hold the focus: no shortcut, no menu key.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // The window came back: the recording is still on.
    if (event->type() == QEvent::WindowActivate) takeFocus();
    return QWidget::event(event);
}

void ChordCapture::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (const auto press = macKeyPress(*event)) handle(*press);
}

void ChordCapture::handle(const MacKeyPress& press) {
    if (press.isRepeat) return;
    // Guards against the owner ending the recording (and this view) in a callback.
    QPointer<ChordCapture> alive(this);
    const bool bare = (press.flags & MacKeyPress::modifierMask) == 0;
    if (bare && (press.keyCode == deleteKey || press.keyCode == forwardDeleteKey) && onDelete_) {
        const auto onResult = onResult_;
        onDelete_();
        if (onResult) onResult(ChordRecording{ChordRecording::Cancel{}});
        return;
    }
    const ChordRecording outcome =
        ChordRecorder::interpret(press.keyCode, press.holds(MacKeyPress::control), press.holds(MacKeyPress::option),
                                 press.holds(MacKeyPress::command), press.holds(MacKeyPress::shift));
    if (std::holds_alternative<ChordRecording::Invalid>(outcome.value) && beep_) beep_();
    if (alive && onResult_) {
        const auto onResult = onResult_;
        onResult(outcome);
    }
}

void ChordCapture::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ChordCapture::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
    // A click or Tab into another control does not end the recording: once
    // that event is over the focus comes back here. Losing it with the window
    // (or to a menu, which hands it back) needs nothing.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void ChordCapture::paintEvent(QPaintEvent*) {
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = theme::Theme::brand().resolve(theme::Appearance::current());
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), ringRadius - 1, ringRadius - 1);
}

}  // namespace korvix_ui::shortcuts
