/*
 * Builds Qt input events on the stack and delivers them with sendEvent, so the widget's handlers
 * have already run when a helper returns. The pointer helpers go through mouse(), and a click is a
 * press followed by a release at one point.
 */
#pragma once
// Pointer and key input for widget tests, sent as the events a person makes.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace korvix_ui::controls::testing {

// `held` is the button state after the event: left for a press, none for a release. The global
// position is derived from the local one, so handlers reading either see the same point.
inline void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held,
                  Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint at) { mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton); }
inline void release(QWidget* widget, QPoint at) { mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }
inline void drag(QWidget* widget, QPoint at) { mouse(widget, QEvent::MouseMove, at, Qt::LeftButton, Qt::NoButton); }

inline void click(QWidget* widget, QPoint at) {
    press(widget, at);
    release(widget, at);
}
inline void click(QWidget* widget) { click(widget, widget->rect().center()); }

inline void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

inline bool key(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QString text = {}) {
    QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(widget, &event);
    // False means that neither the widget nor a parent the key was passed on to accepted it.
    return event.isAccepted();
}

}  // namespace korvix_ui::controls::testing
