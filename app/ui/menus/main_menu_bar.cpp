/*
 * Describes the application's menus to the application port and carries choices back to Qt
 * actions. describe() walks the menus of AppCommands together with its own Quit, File and text
 * actions, numbers the plain actions with tags, and passes the result on if it differs from the
 * last one. It runs again after each AppCommands refresh and each focus change. A choice returns
 * as a tag through chosen() to choose(), which offers a key press to the focused object before
 * triggering the action. A tag is valid only against the latest walk, which refills tags_.
 */
#include "app/ui/menus/main_menu_bar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/core/identity/app_identity.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/ui/desktop/mac_keys.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/theme/action_text.h"

namespace korvix_ui::menus {

namespace {

namespace core = korvix_app;
namespace ports = korvix_app::ports;
namespace modifier = ports::menu_modifier;

// An action's text as the menu shows it.
std::string plainTitle(const QString& text) { return theme::withoutMnemonics(text).toStdString(); }

// Code points above ASCII take several bytes: 0xF700, the up arrow, becomes EF 9C 80.
std::string utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

// A Qt shortcut as NSMenuItem's key equivalent; Qt names Command Ctrl and
// Control Meta, as on a Mac (AppCommands::keySequence).
void setKeyEquivalent(ports::MenuItem& item, const QKeySequence& sequence) {
    // Without a shortcut the item keeps its default key fields.
    if (sequence.isEmpty()) return;
    // A menu item holds one chord, so just the first combination of a sequence is used.
    const QKeyCombination combination = sequence[0];
    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    std::uint64_t mask = 0;
    if (held & Qt::ControlModifier) mask |= modifier::command;
    if (held & Qt::MetaModifier) mask |= modifier::control;
    if (held & Qt::AltModifier) mask |= modifier::option;
    if (held & Qt::ShiftModifier) mask |= modifier::shift;
    char32_t character = 0;
    // The values from 0xF700 are AppKit's function-key characters, and the small ones are ASCII
    // control codes. Backspace and Delete keep the meaning that keySequence gives them: backward
    // and forward.
    switch (combination.key()) {
        case Qt::Key_Up: character = 0xF700; break;
        case Qt::Key_Down: character = 0xF701; break;
        case Qt::Key_Left: character = 0xF702; break;
        case Qt::Key_Right: character = 0xF703; break;
        case Qt::Key_Home: character = 0xF729; break;
        case Qt::Key_End: character = 0xF72B; break;
        case Qt::Key_PageUp: character = 0xF72C; break;
        case Qt::Key_PageDown: character = 0xF72D; break;
        case Qt::Key_Delete: character = 0xF728; break;
        case Qt::Key_Backspace: character = 0x08; break;
        case Qt::Key_Escape: character = 0x1B; break;
        case Qt::Key_Return: character = 0x0D; break;
        case Qt::Key_Enter: character = 0x03; break;
        case Qt::Key_Tab: character = 0x09; break;
        default: {
            // Key_Z, 0x5A, becomes 'z', 0x7A. Shift travels in the mask, not as a capital letter.
            const int key = combination.key();
            // Printable keys: Qt names a letter by its capital; the menu holds it in lower case.
            if (key >= 0x20 && key < 0x7F) character = char32_t(QChar::toLower(char32_t(key)));
        }
    }
    // A key with no character here, such as F5, leaves the item without a key equivalent and
    // without a mask.
    if (!character) return;
    item.keyEquivalent = utf8(character);
    item.keyEquivalentModifierMask = mask;
}

// Drops dividers at either end and one after another.
void tidyDividers(std::vector<ports::MenuItem>& items) {
    // Divider, A, divider, divider, B, divider becomes A, divider, B. Since two dividers never
    // stand together in kept, removing a single one at the end is enough.
    std::vector<ports::MenuItem> kept;
    for (auto& item : items) {
        if (item.separator && (kept.empty() || kept.back().separator)) continue;
        kept.push_back(std::move(item));
    }
    if (!kept.empty() && kept.back().separator) kept.pop_back();
    items = std::move(kept);
}

// The text commands of Edit work on the focused text, as the keys would.
struct TextCommandSpec {
    const char* title;
    QKeyCombination keys;
};
// Undo and Redo must stay the first two: the constructor puts its divider after the second entry.
// The titles are localization keys.
const TextCommandSpec textCommandSpecs[] = {
    {"Undo", Qt::CTRL | Qt::Key_Z},          {"Redo", Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {"Cut", Qt::CTRL | Qt::Key_X},           {"Copy", Qt::CTRL | Qt::Key_C},
    {"Paste", Qt::CTRL | Qt::Key_V},         {"Select All", Qt::CTRL | Qt::Key_A},
};

// True for a widget that accepts input methods, as text fields do. No focus, or a focus object
// that is not a widget, gives false.
bool editsText(const QObject* focus) {
    const auto* widget = qobject_cast<const QWidget*>(focus);
    return widget && widget->testAttribute(Qt::WA_InputMethodEnabled);
}

}  // namespace

// Both references are used for as long as this object lives, and the destructor still calls the
// port, so the port and the commands must outlive it.
MainMenuBar::MainMenuBar(ports::ApplicationPort& application, AppCommands& commands, std::function<void()> quit)
    : application_(application), commands_(commands), quit_(std::move(quit)) {
    quitItem_ = quitPart_.addAction(QString());
    quitItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitItem_, &QAction::triggered, this, [this] {
        if (quit_) quit_();
    });
    close_ = file_.addAction(QString());
    close_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close_, &QAction::triggered, this, [] {
        if (QWidget* window = QApplication::activeWindow()) window->close();
    });
    for (const TextCommandSpec& spec : textCommandSpecs) {
        if (textCommands_.size() == 2) text_.addSeparator();
        QAction* action = text_.addAction(QString());
        action->setShortcut(QKeySequence(spec.keys));
        // Sends the usual key press instead of calling a widget's own method, so it works with
        // whatever focused object handles that key. sendEvent() returns after delivery, so the
        // event can live on the stack.
        connect(action, &QAction::triggered, this, [keys = spec.keys] {
            QObject* focus = QGuiApplication::focusObject();
            if (!focus) return;
            QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
            QCoreApplication::sendEvent(focus, &press);
        });
        textCommands_.push_back({action, spec.title});
    }

    application_.setMenuActionHandler(&MainMenuBar::chosen, this);
    refreshed_ = commands_.refreshed.connect([this] { describe(); });
    // What Close and the text commands can act on follows the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] { describe(); });
    describe();
}

// The port holds this as a bare pointer; clearing the handler keeps it from calling into a
// destroyed object.
MainMenuBar::~MainMenuBar() { application_.setMenuActionHandler(nullptr, nullptr); }

void MainMenuBar::chosen(const ports::MenuChoice& choice, void* context) {
    static_cast<MainMenuBar*>(context)->choose(choice);
}

// Joins several menus into one list with a divider between them. Dividers and submenu titles get
// no tag.
std::vector<ports::MenuItem> MainMenuBar::items(const std::vector<const QMenu*>& parts) {
    std::vector<ports::MenuItem> out;
    for (const QMenu* part : parts) {
        if (!out.empty()) out.push_back(ports::MenuItem{.separator = true});
        for (QAction* action : part->actions()) {
            if (!action->isVisible()) continue;
            ports::MenuItem item;
            if (action->isSeparator()) {
                item.separator = true;
            } else if (const QMenu* submenu = action->menu()) {
                item.title = plainTitle(submenu->title());
                item.enabled = action->isEnabled();
                // The recursion appends to the same tags_, so numbering runs on through submenus
                // instead of starting over.
                item.submenu = items({submenu});
            } else {
                // Stored before the size is read, which makes tags start at 1: the first action
                // gets tag 1 and sits at tags_[0]. Tag 0 thus never names an action.
                tags_.emplace_back(action);
                item.tag = tags_.size();
                item.title = plainTitle(action->text());
                item.enabled = action->isEnabled();
                item.checked = action->isCheckable() && action->isChecked();
                setKeyEquivalent(item, action->shortcut());
            }
            out.push_back(std::move(item));
        }
    }
    tidyDividers(out);
    return out;
}

void MainMenuBar::describe() {
    using core::localization::L;
    quitItem_->setText(theme::actionText(core::localization::formatText(L("Quit %@"), core::identity::ProductInfo::name)));
    close_->setText(theme::actionText(L("Close")));
    close_->setEnabled(QApplication::activeWindow() != nullptr);
    const bool text = editsText(QGuiApplication::focusObject());
    for (const auto& [action, title] : textCommands_) {
        action->setText(theme::actionText(L(title)));
        action->setEnabled(text);
    }
    file_.setTitle(theme::actionText(L("File")));

    // Emptied before the walk so that numbering starts at 1 again.
    tags_.clear();
    std::vector<ports::Menu> menus;
    menus.push_back({plainTitle(commands_.application().title()), items({&commands_.application(), &quitPart_})});
    menus.push_back({plainTitle(file_.title()), items({&file_})});
    menus.push_back({plainTitle(commands_.edit().title()), items({&text_, &commands_.edit()})});
    for (QMenu* menu : {&commands_.view(), &commands_.navigate(), &commands_.window(), &commands_.help()})
        menus.push_back({plainTitle(menu->title()), items({menu})});
    // Tags follow from the order of the walk, so an equal description means that the numbers the
    // port already holds still lead to the right entries of the new tags_.
    if (everDescribed_ && menus == described_) return;
    everDescribed_ = true;
    described_ = std::move(menus);
    application_.setMainMenu(described_);
}

// Asks in two steps, as Qt does with shortcuts: a ShortcutOverride lets the focused object claim
// the key, and only then is the real press sent. A text field that claims Command-C gets the
// press, and the menu's Copy does not run as well.
bool MainMenuBar::focusTakes(const ports::AppWindowEvent& key) const {
    QObject* focus = QGuiApplication::focusObject();
    if (!focus) return false;
    const QString typed = QString::fromStdString(key.characters);
    const int qtKey = desktop::qtKey(key.keyCode, typed);
    const Qt::KeyboardModifiers held = desktop::qtModifiers(key.modifierFlags);
    // The desktop's key code and flags ride as the native ones, as for every key it sends.
    QKeyEvent override(QEvent::ShortcutOverride, qtKey, held, 0, key.keyCode, quint32(key.modifierFlags), typed,
                       key.isRepeat);
    // Starts as not accepted, so acceptance afterwards is the receiver's own answer.
    override.setAccepted(false);
    QCoreApplication::sendEvent(focus, &override);
    if (!override.isAccepted()) return false;
    QKeyEvent press(QEvent::KeyPress, qtKey, held, 0, key.keyCode, quint32(key.modifierFlags), typed, key.isRepeat);
    QCoreApplication::sendEvent(focus, &press);
    // True whatever becomes of the press, because the claim alone keeps the menu action from
    // running.
    return true;
}

void MainMenuBar::choose(const ports::MenuChoice& choice) {
    // Zero or a tag beyond the latest walk is ignored.
    if (choice.tag == 0 || choice.tag > tags_.size()) return;
    // Copied out before the key is offered: handling it may move the focus and refill tags_, or
    // delete the action, in which case the QPointer turns null.
    QPointer<QAction> action = tags_[choice.tag - 1];
    if (choice.key && focusTakes(*choice.key)) return;
    // Checks the action as it is now, which may differ from when the menu was described.
    if (action && action->isEnabled()) action->trigger();
}

}  // namespace korvix_ui::menus
