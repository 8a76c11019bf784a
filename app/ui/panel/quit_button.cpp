/*
 * Draws a text-only button by hand and passes its clicks, from the pointer or the shortcut, to the
 * function it was given. The enter and leave handlers set hovering_ and ask for a repaint, and
 * paintEvent picks the ink from that flag. The title lives in title_, which sizeHint() measures
 * and paintEvent draws.
 */
#include "app/ui/panel/quit_button.h"

#include <QEnterEvent>
#include <QPainter>

#include "app/core/localization/localizer.h"
#include "app/ui/theme/theme.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::panel {

using korvix_app::localization::L;
using theme::Appearance;
using theme::Theme;

QuitButton::QuitButton(std::function<void()> quit, QWidget* parent) : QAbstractButton(parent) {
    // Kept apart from the button's text, where '&' would mark a mnemonic.
    title_ = QString::fromStdString(L("Quit Korvix"));
    const QString& title = title_;
    setObjectName("popover.quit");
    setAccessibleName(title);
    setToolTip(theme::toolTipText((title + "  \u2318Q").toStdString()));
    // ⌘ is Qt's Control modifier, as on a Mac.
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setFont(theme::Typeface::callout().font());
    // Calling an empty std::function would throw, so a button made without one simply does
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [quit = std::move(quit)] {
        if (quit) quit();
    });
}

QSize QuitButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The two extra pixels leave slack, because paintEvent elides the title when it is wider than
    // the button.
    return {metrics.horizontalAdvance(title_) + 2, metrics.height() + 4};
}

void QuitButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Appearance appearance = Appearance::current();
    painter.setPen(hovering_ ? Theme::ink().resolve(appearance) : Theme::inkMuted().resolve(appearance));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignTrailing,
                     fontMetrics().elidedText(title_, Qt::ElideRight, width()));
}

void QuitButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovering_ = true;
    update();
}

void QuitButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    update();
}

}  // namespace korvix_ui::panel
