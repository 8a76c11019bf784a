/*
 * Keeps what a view says about a widget on the widget itself, as dynamic properties, so that
 * whoever lists the elements later can read it back from there. The heading mark is read by an
 * accessibility factory, which supplies the heading role when Qt asks for the widget's interface.
 * Named actions are ordinary QActions told apart by a property, and a cursor request is an event
 * sent to the element concerned.
 */
#include "app/ui/desktop/voice_over.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QWidget>
#include <mutex>

namespace korvix_ui::desktop {

namespace {

constexpr const char* headingProperty = "korvix.heading";
constexpr const char* hiddenProperty = "korvix.voiceOverHidden";
constexpr const char* actionProperty = "korvix.voiceOverAction";

// A heading keeps the name it was given, else the text it shows.
class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Heading) {}
    QString text(QAccessible::Text kind) const override {
        QString out = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && out.isEmpty()) out = widget()->property("text").toString();
        return out;
    }
};

QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    // Null leaves the object to Qt's other factories, so an unmarked widget keeps its usual
    // interface.
    if (!object || !object->isWidgetType() || !object->property(headingProperty).toBool()) return nullptr;
    return new HeadingAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void markHeading(QWidget* widget) {
    static std::once_flag installed;
    // One factory serves all headings, as it tells them by their property; call_once keeps later
    // calls from installing it again.
    std::call_once(installed, [] { QAccessible::installFactory(&headingFactory); });
    widget->setProperty(headingProperty, true);
    // Qt keeps the first answer, which the widget's own construction may have
    // asked for already (setting its text or name): that one goes.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
        known && known->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void hideFromVoiceOver(QWidget* widget, bool hidden) { widget->setProperty(hiddenProperty, hidden); }

bool hiddenFromVoiceOver(const QWidget* widget) { return widget->property(hiddenProperty).toBool(); }

QAction* addVoiceOverAction(QWidget* widget, const QString& name, std::function<void()> perform) {
    auto* action = new QAction(name, widget);
    action->setProperty(actionProperty, true);
    // With the widget as context, the connection ends when the widget is destroyed.
    QObject::connect(action, &QAction::triggered, widget, [perform = std::move(perform)] {
        if (perform) perform();
    });
    widget->addAction(action);
    return action;
}

QList<QAction*> voiceOverActions(const QWidget* widget) {
    QList<QAction*> out;
    for (QAction* action : widget->actions())
        if (action->property(actionProperty).toBool()) out.push_back(action);
    return out;
}

void moveVoiceOverCursor(QWidget* element) {
    // sendEvent returns only after delivery, so the event can live on the stack.
    VoiceOverCursorEvent event(element);
    QCoreApplication::sendEvent(element, &event);
}

VoiceOverCursorEvent::VoiceOverCursorEvent(QWidget* element) : QEvent(eventType()), element_(element) {}

QEvent::Type VoiceOverCursorEvent::eventType() {
    // Registered on first use and then fixed, so sender and receiver compare the same number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

}  // namespace korvix_ui::desktop
