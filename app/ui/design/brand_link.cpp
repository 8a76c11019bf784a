/*
 * Restyles an existing button as a text link: brandLink sets the fixed traits once, and
 * linkApplyColour rewrites the style sheet at that point and again whenever the system look
 * changes.
 */
#include "app/ui/design/brand_link.h"

#include <QAbstractButton>
#include <QPushButton>

#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

namespace {

void linkApplyColour(QAbstractButton* button) {
    const QColor link = theme::Theme::link().resolve(theme::Appearance::current());
    button->setStyleSheet(QStringLiteral("QAbstractButton { border: none; background: transparent; padding: 0px; "
                                         "color: %1; }")
                              .arg(link.name()));
}

}  // namespace

void brandLink(QAbstractButton* button) {
    if (!button) return;
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("korvix.role", QStringLiteral("link"));
    linkApplyColour(button);
    // The button is the connection's context, so Qt drops the connection when the button is
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, button,
                     [button] { linkApplyColour(button); });
}

}  // namespace korvix_ui::design
