/*
 * Turns the key events that land on the panel into the overview's own key presses and hands them
 * to callbacks its owner sets. An event enters through event(), which takes Tab out before Qt can
 * spend it on focus, and ends in keyPressEvent(), where keyPress() picks the code and Escape is
 * split from the rest.
 */
#include "app/ui/overview/overview_panel.h"

#include "app/core/localization/localizer.h"
#include "app/ui/overview/overview_search_field.h"

namespace korvix_ui::overview {

using korvix_app::overview::OverviewKeyPress;

OverviewPanel::OverviewPanel()
    : HUDPanel({"overlay.overview", korvix_app::localization::L("Strip Overview"), 0,
                overlays::WindowLevel::floating + 3, /*takesKeys=*/true, /*clickThrough=*/false}) {}

OverviewSearchField* OverviewPanel::searchField() const {
    return findChild<OverviewSearchField*>();
}

void OverviewPanel::focusSearchField() {
    if (auto* field = searchField()) {
        // setFocus gives a widget the keyboard only while its window is active, so the window is
        // activated first.
        activateWindow();
        field->setFocus(Qt::OtherFocusReason);
    }
}

std::optional<OverviewKeyPress> OverviewPanel::keyPress(const QKeyEvent& event) {
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
        case Qt::Key_Return: return OverviewKeyPress{OverviewKeyPress::returnKey, shift};
        case Qt::Key_Enter: return OverviewKeyPress{OverviewKeyPress::keypadEnter, shift};
        case Qt::Key_Tab: return OverviewKeyPress{OverviewKeyPress::tab, shift};
        // Qt reports Shift-Tab as a key of its own; it shares the Tab code here, so shift is
        // forced on to tell the two apart.
        case Qt::Key_Backtab: return OverviewKeyPress{OverviewKeyPress::tab, true};
        case Qt::Key_Space: return OverviewKeyPress{OverviewKeyPress::space, shift};
        case Qt::Key_Escape: return OverviewKeyPress{OverviewKeyPress::escape, shift};
        case Qt::Key_Left: return OverviewKeyPress{OverviewKeyPress::leftArrow, shift};
        case Qt::Key_Right: return OverviewKeyPress{OverviewKeyPress::rightArrow, shift};
        case Qt::Key_Down: return OverviewKeyPress{OverviewKeyPress::downArrow, shift};
        case Qt::Key_Up: return OverviewKeyPress{OverviewKeyPress::upArrow, shift};
        default: return std::nullopt;
    }
}

bool OverviewPanel::event(QEvent* event) {
    // Tab and Shift-Tab are the overview's, not a move of the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return HUDPanel::event(event);
}

void OverviewPanel::keyPressEvent(QKeyEvent* event) {
    // Every key ends here: nothing beeps or reaches the windows behind.
    event->accept();
    auto key = keyPress(*event);
    // A key without a code stops here, already accepted, so it is swallowed without a callback.
    if (!key) return;
    if (key->keyCode == OverviewKeyPress::escape) {
        if (onCancel) onCancel();
        return;
    }
    if (onKey) onKey(*key);
}

}  // namespace korvix_ui::overview
