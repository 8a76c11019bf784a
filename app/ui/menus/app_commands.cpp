/*
 * Builds six menus once and then keeps them in step with the store. The constructor creates the
 * actions, ties each to its handler and records the ones to retitle in tables: fixed titles with
 * their localization keys, catalog commands, and family submenus. refresh() walks those tables and
 * rewrites texts, states and shortcuts without adding or removing an action. It runs at the end of
 * construction and again whenever the store, its engine model or the update service reports a
 * change, and it ends by emitting refreshed, so a listener finds the actions already up to date.
 */
#include "app/ui/menus/app_commands.h"

#include "app/core/about/about_panel.h"
#include "app/core/catalog/command_menus.h"
#include "app/core/catalog/menu_key_equivalent.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/guide_links.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/localizer.h"
#include "app/core/settings/app_configuration.h"
#include "app/core/store/app_store.h"
#include "app/ui/theme/action_text.h"
#include "app/ui/updates/update_service.h"

namespace korvix_ui::menus {

namespace {

namespace core = korvix_app;
using core::catalog::CommandMenus;
using core::catalog::CommandSection;
using core::catalog::MenuKeyEquivalent;

// Translates at the moment of the call. The tables keep keys rather than finished titles so that
// refresh() can ask again.
QString localizedTitle(std::string_view key) { return theme::actionText(core::localization::L(key)); }

// Takes the store by value: the coroutine's frame then shares ownership, and the store lives until
// the undo has finished.
core::runtime::Task<void> undoLayoutChange(std::shared_ptr<core::store::AppStore> store) { co_await store->undo(); }

// Goes by the kind of effect alone. addCommand asks once, when the action is made; whether the
// mark is on is read from the store at each refresh.
bool showsCheckMark(const core::catalog::AppCommand& command) {
    using Effect = core::catalog::CommandEffect;
    return std::holds_alternative<Effect::Layout>(command.effect.value) ||
           std::holds_alternative<Effect::ToggleAxis>(command.effect.value) ||
           std::holds_alternative<Effect::ToggleMinimap>(command.effect.value);
}

}  // namespace

// Yields one key with its modifiers. A character 'z' with command and option becomes Qt::Key_Z
// with ControlModifier and AltModifier, which a Mac shows as Option-Command-Z.
QKeySequence AppCommands::keySequence(const MenuKeyEquivalent& equivalent) {
    int key = 0;
    if (const auto* character = std::get_if<MenuKeyEquivalent::Character>(&equivalent.key)) {
        // Qt's codes for printable keys are their upper-case characters.
        key = QChar::fromLatin1(character->value).toUpper().unicode();
    } else {
        // There is no default branch: a Special value without a case here would leave key at 0.
        switch (std::get<MenuKeyEquivalent::Special>(equivalent.key)) {
            case MenuKeyEquivalent::Special::left: key = Qt::Key_Left; break;
            case MenuKeyEquivalent::Special::right: key = Qt::Key_Right; break;
            case MenuKeyEquivalent::Special::up: key = Qt::Key_Up; break;
            case MenuKeyEquivalent::Special::down: key = Qt::Key_Down; break;
            case MenuKeyEquivalent::Special::home: key = Qt::Key_Home; break;
            case MenuKeyEquivalent::Special::end: key = Qt::Key_End; break;
            case MenuKeyEquivalent::Special::pageUp: key = Qt::Key_PageUp; break;
            case MenuKeyEquivalent::Special::pageDown: key = Qt::Key_PageDown; break;
            // The Mac's delete key erases backwards, which Qt calls Backspace; Qt's Key_Delete is
            // the forward one.
            case MenuKeyEquivalent::Special::deleteKey: key = Qt::Key_Backspace; break;
            case MenuKeyEquivalent::Special::forwardDelete: key = Qt::Key_Delete; break;
            case MenuKeyEquivalent::Special::escape: key = Qt::Key_Escape; break;
            case MenuKeyEquivalent::Special::tab: key = Qt::Key_Tab; break;
            case MenuKeyEquivalent::Special::space: key = Qt::Key_Space; break;
            case MenuKeyEquivalent::Special::returnKey: key = Qt::Key_Return; break;
        }
    }
    // Qt names the Command key Ctrl and the Control key Meta, as on a Mac.
    Qt::KeyboardModifiers modifiers;
    if (equivalent.command) modifiers |= Qt::ControlModifier;
    if (equivalent.control) modifiers |= Qt::MetaModifier;
    if (equivalent.option) modifiers |= Qt::AltModifier;
    if (equivalent.shift) modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

// The store must already be owned by a shared_ptr, or shared_from_this() throws. The updater is
// held by reference and has to outlive this object. presentAbout may be empty; present must be
// callable, since its callers do not test it.
AppCommands::AppCommands(core::store::AppStore& store, updates::UpdateService& updater, std::function<void()> present,
                         std::function<void()> presentAbout)
    : store_(store.shared_from_this()),
      updater_(updater),
      present_(std::move(present)),
      presentAbout_(std::move(presentAbout)) {
    // The title is made from the key before the key is moved into the table. The menu owns the
    // action, so the table's raw pointer stays good as long as the menu keeps it.
    const auto fixed = [this](QMenu& menu, std::string key) {
        QAction* action = menu.addAction(localizedTitle(key));
        fixedTitles_.push_back({action, std::move(key)});
        return action;
    };

    // Set once: refresh() retitles the other five menus and leaves the product name alone.
    application_.setTitle(theme::actionText(core::identity::ProductInfo::name));
    // Its title names the application as its bundle does (refresh).
    about_ = application_.addAction(QString());
    // The handlers capture this without a context object. Their actions belong to menus that are
    // members here, so the connections end together with them.
    QObject::connect(about_, &QAction::triggered, [this] {
        if (presentAbout_) presentAbout_();
    });
    checkForUpdates_ = fixed(application_, "Check for Updates…");
    QObject::connect(checkForUpdates_, &QAction::triggered, [this] { updater_.checkForUpdates(); });
    application_.addSeparator();
    settings_ = fixed(application_, "Settings…");
    settings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings_, &QAction::triggered, [this] { present_(); });

    undo_ = fixed(edit_, "Undo layout change");
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    // A click only starts the undo on the store's executor and returns; the coroutine holds its
    // own reference to the store.
    QObject::connect(undo_, &QAction::triggered, [this] {
        core::runtime::spawn(*store_->environment().executor, undoLayoutChange(store_));
    });

    overview_ = fixed(view_, "Strip Overview");
    QObject::connect(overview_, &QAction::triggered, [this] { store_->overview().toggle(*store_); });
    minimap_ = fixed(view_, "Show minimap");
    minimap_->setCheckable(true);
    // Qt has flipped the mark before triggered fires, so on is the state just asked for. If the
    // mode was "always", the item showed checked: one click gives off, the next gives navigating.
    QObject::connect(minimap_, &QAction::triggered, [this](bool on) {
        // "Always" is never chosen here: on means while navigating.
        store_->updateSettings([on](core::settings::PersistedSettings& settings) {
            settings.minimapMode = on ? core::settings::MinimapMode::navigating : core::settings::MinimapMode::off;
        });
        store_->refreshOverlays();
        // Sets the mark from the stored mode again, whatever Qt made of it.
        refresh();
    });
    view_.addSeparator();
    for (auto mode : {core::settings::LayoutMode::strip, core::settings::LayoutMode::grid,
                      core::settings::LayoutMode::columns}) {
        QAction* action = fixed(view_, std::string(core::catalog::CommandCatalog::layoutTitle(mode)));
        // The configuration's own layout; a display's or workspace's choice
        // is the panel's and the catalog commands' business.
        QObject::connect(action, &QAction::triggered, [this, mode] {
            // Changes a copy and hands it back whole, so the configuration's other fields keep
            // their values.
            core::settings::AppConfiguration configuration = store_->settings().configuration;
            configuration.layoutMode = mode;
            store_->updateConfiguration(configuration);
        });
        layouts_.push_back(action);
    }

    // The catalog's lists are turned into items here and at no later time; a refresh changes
    // titles and states but not which items exist.
    addEntries(navigate_, CommandSection::navigate);
    addFamilies(navigate_, CommandSection::navigate);
    navigate_.addSeparator();
    addFamilies(navigate_, CommandSection::workspaces);

    // Left without a title because the wording depends on whether the engine runs; refresh() fills
    // it in.
    pause_ = window_.addAction(QString());
    QObject::connect(pause_, &QAction::triggered, [this] {
        core::runtime::spawn(*store_->environment().executor, store_->togglePause());
    });
    window_.addSeparator();
    // Every section is followed by a divider, so one trails at the end; tidyDividers in the main
    // menu bar drops it from the described menu.
    for (CommandSection section : CommandMenus::windowSections()) {
        addEntries(window_, section);
        window_.addSeparator();
    }

    buildHelp();

    // Connected after the menus are complete, because refresh() dereferences the action pointers,
    // which start as null.
    storeChanged_ = store_->changed.connect([this](auto) { refresh(); });
    engineChanged_ = store_->live().changed.connect([this](auto) { refresh(); });
    // The application menu serves as the context object, so Qt ends this connection when the menu
    // is destroyed along with this object.
    QObject::connect(&updater_, &updates::UpdateService::canCheckChanged, &application_, [this] { refresh(); });
    refresh();
}

// The store is shared and may live on, while both handlers capture this; they are cut before the
// members go.
AppCommands::~AppCommands() {
    storeChanged_.disconnect();
    engineChanged_.disconnect();
}

// Runs once, before the first refresh(). The helper returns the action so that it can be connected
// in the same statement, and enters its key in the table of fixed titles.
void AppCommands::buildHelp() {
    const auto fixed = [this](std::string key) {
        QAction* action = help_.addAction(localizedTitle(key));
        fixedTitles_.push_back({action, std::move(key)});
        return action;
    };
    QObject::connect(fixed("Five moves tutorial"), &QAction::triggered, [this] {
        core::runtime::spawn(*store_->environment().executor, startTutorial());
    });
    QObject::connect(fixed("Practice"), &QAction::triggered, [this] {
        // The flag is set first, so it already holds when present_ opens the window.
        store_->setShowPractice(true);
        present_();
    });
    QObject::connect(fixed("Shortcut cheat sheet"), &QAction::triggered, [this] { store_->toggleCheatSheet(); });
    QObject::connect(fixed("What\u2019s new"), &QAction::triggered, [this] {
        store_->setShowWhatsNew(true);
        present_();
    });
    help_.addSeparator();
    QObject::connect(fixed("Send Feedback…"), &QAction::triggered, [this] {
        // The store's feedback callback is optional; without one the click does nothing.
        if (store_->presentFeedback) store_->presentFeedback();
    });
    QObject::connect(fixed("Copy Diagnostics"), &QAction::triggered, [this] { store_->copyDiagnostics(); });
    help_.addSeparator();
    // Guide titles serve as localization keys like the other fixed titles. The slug is captured by
    // value because guide changes with each turn of the loop.
    for (const auto& guide : core::identity::GuideLinks::guides()) {
        QObject::connect(fixed(std::string(guide.title)), &QAction::triggered,
                         [this, slug = guide.slug] { store_->openWebsite(slug); });
    }
}

// Not a coroutine itself: it passes copies of the store pointer and the callback to a static one,
// so the task does not depend on this object once created.
core::runtime::Task<void> AppCommands::startTutorial() { return tutorialOrSettings(store_, present_); }

core::runtime::Task<void> AppCommands::tutorialOrSettings(std::shared_ptr<core::store::AppStore> store,
                                                          std::function<void()> present) {
    // The engine's state is read again after the wait, since enabling may end without it running.
    if (!store->live().running()) co_await store->enable(false);
    if (store->live().running() && store->tutorialLayoutMode() == core::settings::LayoutMode::strip) {
        store->startTutorial();
        co_return;
    }
    // The tutorial runs on a strip: with a grid or columns the settings open instead.
    if (store->live().running()) store->openSection(core::settings_index::SettingsSectionID::general);
    // Also reached when the engine still does not run; the window then opens without a section
    // being chosen.
    present();
}

// The action starts without a title, and refresh() fills in the rest. The command is copied into
// both the handler and the table, so the caller's entry may be temporary.
QAction* AppCommands::addCommand(QMenu& menu, const core::catalog::AppCommand& command) {
    QAction* action = menu.addAction(QString());
    action->setCheckable(showsCheckMark(command));
    QObject::connect(action, &QAction::triggered, [this, command] {
        store_->perform(command);
        // A check mark shows the store's state, not the click.
        refresh();
    });
    commands_.push_back({action, command});
    return action;
}

// Just the command of each entry is kept; title, chord and enabled state are asked for again at
// each refresh.
void AppCommands::addEntries(QMenu& menu, CommandSection section) {
    for (const auto& entry : CommandMenus::entries(section, store_->commandContext(), core::localization::L))
        addCommand(menu, entry.command);
}

void AppCommands::addFamilies(QMenu& menu, CommandSection section) {
    const auto families = CommandMenus::families(section, store_->commandContext(), core::localization::L);
    for (std::size_t index = 0; index < families.size(); ++index) {
        QMenu* submenu = menu.addMenu(QString());
        for (const auto& entry : families[index].entries) addCommand(*submenu, entry.command);
        // A family is remembered by its section and position, which is how refresh() finds its
        // current title.
        families_.push_back({submenu, section, index});
    }
}

void AppCommands::refresh() {
    const auto& store = *store_;
    const bool running = store.live().running();
    for (const auto& [action, key] : fixedTitles_) action->setText(localizedTitle(key));
    about_->setText(theme::actionText(
        core::about::AboutPanel::make(core::identity::MainBundle::current(), core::localization::L).title));
    navigate_.setTitle(localizedTitle("Navigate"));
    edit_.setTitle(localizedTitle("Edit"));
    view_.setTitle(localizedTitle("View"));
    window_.setTitle(localizedTitle("Window"));
    help_.setTitle(localizedTitle("Help"));

    checkForUpdates_->setEnabled(updater_.canCheck());
    undo_->setEnabled(store.canUndo());
    overview_->setEnabled(running);
    minimap_->setChecked(store.settings().minimapMode != core::settings::MinimapMode::off);
    pause_->setText(localizedTitle(running ? "Pause" : "Turn On"));
    // Under either title, the item can be clicked only while the store counts no busy operation.
    pause_->setEnabled(store.busyOperations() == 0);

    const auto context = store.commandContext();
    // The context is taken once above, so all commands are judged against the same state.
    for (const auto& [action, command] : commands_) {
        const auto entry = CommandMenus::entry(command, context, core::localization::L);
        action->setText(theme::actionText(entry.title));
        action->setEnabled(entry.enabled);
        std::optional<MenuKeyEquivalent> equivalent;
        if (entry.chord) equivalent = MenuKeyEquivalent::make(*entry.chord);
        // The empty sequence is set on purpose: skipping the call would leave a chord beside the
        // item after it was removed.
        action->setShortcut(equivalent ? keySequence(*equivalent) : QKeySequence());
        // setChecked() does not emit triggered, so the command is not performed again.
        if (action->isCheckable()) action->setChecked(store.isChecked(command));
    }
    // Families of one section sit next to each other in the table, so the list is fetched once per
    // run of equal sections. The empty optional differs from any section, which makes the first
    // row fetch. Two navigate rows followed by one workspaces row take two fetches.
    std::optional<CommandSection> section;
    std::vector<CommandMenus::Family> families;
    for (const auto& family : families_) {
        if (family.section != section) {
            section = family.section;
            families = CommandMenus::families(family.section, context, core::localization::L);
        }
        // The list may have become shorter than at construction; a submenu beyond its end keeps
        // its last title.
        if (family.index < families.size()) family.menu->setTitle(theme::actionText(families[family.index].title));
    }
    // Comes last because MainMenuBar copies the actions' texts and states when this fires.
    refreshed.emit();
}

}  // namespace korvix_ui::menus
