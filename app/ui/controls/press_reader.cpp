/*
 * Turns the different ways a button can go down or up into one stream of changes. The button's
 * signals run check at once and the watched events queue it; check compares the button's real
 * state with the last one seen, so several triggers for one change lead to a single call.
 */
#include "app/ui/controls/press_reader.h"

#include <QAbstractButton>
#include <QEvent>

namespace korvix_ui::controls {

PressReader* PressReader::attach(QAbstractButton* button, std::function<void(bool)> onChange) {
    return new PressReader(button, std::move(onChange));
}

PressReader::PressReader(QAbstractButton* button, std::function<void(bool)> onChange)
    : QObject(button), button_(button), onChange_(std::move(onChange)), pressed_(button->isDown()) {
    connect(button, &QAbstractButton::pressed, this, [this] { check(); });
    connect(button, &QAbstractButton::released, this, [this] { check(); });
    // Being disabled or hidden mid-press, or losing the pointer grab, lets go
    // without a release signal.
    button->installEventFilter(this);
}

bool PressReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_) {
        switch (event->type()) {
            case QEvent::EnabledChange:
            case QEvent::Hide:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
            case QEvent::UngrabMouse:
            case QEvent::FocusOut:
                // After the button itself has handled the event.
                QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
                break;
            default:
                break;
        }
    }
    // The filter only observes: the button still has to receive the event.
    return false;
}

void PressReader::check() {
    const bool down = button_->isDown();
    if (down == pressed_) return;
    // Stored before the callback, so a check started from inside it sees no change and does not
    // report again.
    pressed_ = down;
    if (onChange_) onChange_(down);
}

}  // namespace korvix_ui::controls
