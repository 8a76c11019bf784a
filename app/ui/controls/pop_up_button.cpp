/*
 * Keeps the options and the chosen tag, and derives the menu and the button's title from them in
 * rebuildMenu, which runs again when either changes. A pick in the menu goes through choose, which
 * updates the selection and then calls the owner; setSelection alone makes the same update without
 * that call.
 */
#include "app/ui/controls/pop_up_button.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>

#include "app/ui/controls/bordered_button.h"
#include "app/ui/theme/action_text.h"

namespace korvix_ui::controls {

PopUpButton::PopUpButton(std::vector<Option> options, int selection, std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(selection), onChoose_(std::move(onChoose)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    button_ = new BorderedButton(QString(), this);
    menu_ = new QMenu(button_);
    button_->setMenu(menu_);
    // The menu opens on the chosen option, as a Mac's pop-up button does: an
    // arrow moves on from it and Return keeps it.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : menu_->actions())
            if (action->isChecked()) menu_->setActiveAction(action);
    });
    line->addWidget(button_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuildMenu();
}

void PopUpButton::setOptions(std::vector<Option> options) {
    options_ = std::move(options);
    rebuildMenu();
}

void PopUpButton::setSelection(int tag) {
    if (tag == selection_) return;
    selection_ = tag;
    rebuildMenu();
}

// The selection is already the new tag when the callback runs, so the owner can read it back.
// Picking the option already chosen leaves the menu as it is but still calls the owner.
void PopUpButton::choose(int tag) {
    setSelection(tag);
    if (onChoose_) onChoose_(tag);
}

void PopUpButton::setMinimumButtonWidth(int width) {
    // A layout gives a fixed-size button the larger of its ideal size and this.
    button_->setMinimumWidth(width);
    updateGeometry();
}

// A selection that matches no option is allowed: nothing is checked and the title stays empty
// until a later rebuild finds a match.
void PopUpButton::rebuildMenu() {
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    QString title;
    QStringList titles;
    for (const Option& option : options_) {
        titles.push_back(option.title);
        if (option.separatorBefore) menu_->addSeparator();
        QAction* action = menu_->addAction(theme::actionText(option.title));
        action->setCheckable(true);
        action->setChecked(option.tag == selection_);
        action->setData(option.tag);
        group->addAction(action);
        // Copied so that the handler does not refer to the loop's option, whose storage setOptions
        // replaces.
        const int tag = option.tag;
        connect(action, &QAction::triggered, this, [this, tag] { choose(tag); });
        if (option.tag == selection_) title = option.title;
    }
    button_->setTitle(title);
    button_->setTitlesToFit(std::move(titles));
    setAccessibleDescription(title);
    updateGeometry();
}

}  // namespace korvix_ui::controls
