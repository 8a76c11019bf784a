/*
 * A line edit that offers certain keys to the overview before using them itself. event() asks
 * command() what a key means, passes the answer to onCommand, and lets QLineEdit have the key only
 * when it is no command or the handler declines it. Text goes out through onEdited and comes in
 * through setQuery().
 */
#include "app/ui/overview/overview_search_field.h"

#include <QKeyEvent>

#include "app/core/localization/localizer.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overview {

using korvix_app::localization::L;

OverviewSearchField::OverviewSearchField(QWidget* parent) : QLineEdit(parent) {
    const QString placeholder = QString::fromStdString(L("Search windows"));
    setObjectName("overlay.overview.search");
    setAccessibleName(placeholder);
    setPlaceholderText(placeholder);
    setClearButtonEnabled(true);
    setFixedSize(width, height);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont large = theme::Typeface::leadLarge().font();
    setFont(large);
    // textChanged fires for setText as well as for typing, so a new text from setQuery() is
    // reported here too.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onEdited) onEdited(text.toStdString());
    });
}

void OverviewSearchField::setQuery(const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    // The comparison also ends the echo when a listener to onEdited writes the same text back.
    if (this->text() != wanted) setText(wanted);
}

// The colours are written into the style sheet as fixed values, so this has to run again whenever
// the appearance changes.
void OverviewSearchField::restyle() {
    const auto look = theme::Appearance::current();
    // The form with alpha keeps translucent colours translucent in the style sheet.
    auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 0 8px; selection-background-color: %4; }")
                      .arg(css(theme::Theme::elevated().resolve(look)), css(theme::Theme::ink().resolve(look)),
                           css(theme::Elevation::borderColor(look.increasedContrast).resolve(look)),
                           css(theme::Theme::brand().resolve(look))));
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, theme::Theme::inkMuted().resolve(look));
    setPalette(p);
}

void OverviewSearchField::setRightToLeft(bool rightToLeft) {
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

std::optional<OverviewSearchField::Command> OverviewSearchField::command(const QKeyEvent& event) {
    // Only the plain keys: with Shift the arrows extend the selection, with
    // Control or Option they move by words.
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The keypad modifier is not among those tested, so arrow keys that carry it, as they do on
    // macOS, still count as plain.
    switch (event.key()) {
        case Qt::Key_Up: return held ? std::nullopt : std::optional(Command::up);
        case Qt::Key_Down: return held ? std::nullopt : std::optional(Command::down);
        case Qt::Key_Left: return held ? std::nullopt : std::optional(Command::left);
        case Qt::Key_Right: return held ? std::nullopt : std::optional(Command::right);
        case Qt::Key_Tab: return held ? std::nullopt : std::optional(Command::tab);
        // Shift is part of this key, so testing the modifiers would reject it each time.
        case Qt::Key_Backtab: return std::optional(Command::backtab);
        case Qt::Key_Return:
        // Return, Enter and Escape are commands whatever modifiers are held.
        case Qt::Key_Enter: return std::optional(Command::enter);
        case Qt::Key_Escape: return std::optional(Command::cancel);
        default: return std::nullopt;
    }
}

// Qt may send a key twice: first as a shortcut override, where accepting it claims the key, then
// as the key press. Only the second runs the command, so it acts once.
bool OverviewSearchField::event(QEvent* event) {
    // Tab and Shift-Tab come here before focus would move on.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (auto command = OverviewSearchField::command(*key)) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Keep the key for the field rather than any shortcut.
                event->accept();
                return true;
            }
            // With no handler, or one that answers false, the key falls through to the line edit's
            // normal editing.
            if (onCommand && onCommand(*command)) {
                event->accept();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

}  // namespace korvix_ui::overview
