#pragma once
// What a view tells a screen reader beyond its widgets' names: that a widget
// is a heading, that one is only decoration, and where the VoiceOver cursor
// goes next. Views call these; the desktop bridge (desktop_bridge.h) carries
// them to the desktop, as Qt's platform layer would to macOS.
//
//   desktop::markHeading(title);          // read as a heading
//   desktop::hideFromVoiceOver(stepLabel); // not listed at all
//   desktop::moveVoiceOverCursor(title);   // VoiceOver reads the title next
//   desktop::addVoiceOverAction(row, L("Restore defaults"), [row] { row->restoreDefault(); });

#include <QEvent>
#include <QList>
#include <QPointer>
#include <functional>

class QAction;

class QWidget;

namespace korvix_ui::desktop {

// Gives the widget Qt's heading role (QAccessible::Heading).
void markHeading(QWidget* widget);

// Leaves the widget and everything inside it out of the elements the desktop
// lists, whatever its name or text (`hidden` false lists it again).
void hideFromVoiceOver(QWidget* widget, bool hidden = true);
bool hiddenFromVoiceOver(const QWidget* widget);

// Offers a named action on the widget, as VoiceOver's Actions rotor lists
// it: the desktop lists the names, in the order they were added; performing
// one triggers the returned action (owned by the widget).
QAction* addVoiceOverAction(QWidget* widget, const QString& name, std::function<void()> perform);
QList<QAction*> voiceOverActions(const QWidget* widget);

// Asks for the VoiceOver cursor to move to `element`, a widget with an
// identifier (objectName) in a window of the desktop. The bridge tells the
// desktop once the window's elements it knows include it; without a bridge
// nothing happens.
void moveVoiceOverCursor(QWidget* element);

// The request moveVoiceOverCursor sends to the element.
class VoiceOverCursorEvent final : public QEvent {
public:
    explicit VoiceOverCursorEvent(QWidget* element);
    static QEvent::Type eventType();
    QWidget* element() const { return element_; }

private:
    QPointer<QWidget> element_;
};

}  // namespace korvix_ui::desktop
