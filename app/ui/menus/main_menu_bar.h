#pragma once
// Korvix's menus in the desktop's menu bar (NSApp.mainMenu): the menus of
// AppCommands set among the items every application's menus have (Quit in
// the application menu, a File menu with Close, the text commands of Edit).
// The desktop is told them again whenever something they show changes, and
// the item the user chooses there is performed.
//
// An item chosen by its key equivalent is offered to the focused view of
// Korvix's key window first, as AppKit's performKeyEquivalent: does: a view
// that takes the key as its own (a text field's Copy, a shortcut being
// recorded) gets the key press, and the item is not performed.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "app/core/ports/application_port.h"
#include "app/core/signals/signal.h"

namespace korvix_ui::menus {

class AppCommands;

class MainMenuBar final : public QObject {
public:
    // `quit` ends the application in order.
    MainMenuBar(korvix_app::ports::ApplicationPort& application, AppCommands& commands, std::function<void()> quit);
    ~MainMenuBar() override;

    // What the desktop was last told.
    const std::vector<korvix_app::ports::Menu>& described() const { return described_; }
    // Performs the item chosen (or hands its key to the focused view).
    void choose(const korvix_app::ports::MenuChoice& choice);

private:
    static void chosen(const korvix_app::ports::MenuChoice& choice, void* context);
    // Tells the desktop the menus when they differ from what it was told.
    void describe();
    std::vector<korvix_app::ports::MenuItem> items(const std::vector<const QMenu*>& parts);
    bool focusTakes(const korvix_app::ports::AppWindowEvent& key) const;

    korvix_app::ports::ApplicationPort& application_;
    AppCommands& commands_;
    std::function<void()> quit_;
    QMenu quitPart_;
    QMenu file_;
    QMenu text_;
    QAction* quitItem_ = nullptr;
    QAction* close_ = nullptr;
    struct TextCommand {
        QAction* action;
        const char* title;
    };
    std::vector<TextCommand> textCommands_;
    // Tag n is the action at n - 1.
    std::vector<QPointer<QAction>> tags_;
    std::vector<korvix_app::ports::Menu> described_;
    bool everDescribed_ = false;
    korvix_app::signals::Connection refreshed_;
};

}  // namespace korvix_ui::menus
