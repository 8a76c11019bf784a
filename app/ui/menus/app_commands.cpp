#include "app/ui/menus/app_commands.h"

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"

namespace korvix_ui::menus {

namespace {

namespace core = korvix_app;

QString localized(const char* key) { return QString::fromStdString(core::localization::L(key)); }

core::runtime::Task<void> undoLayout(std::shared_ptr<core::store::AppStore> store) { co_await store->undo(); }

}  // namespace

AppCommands::AppCommands(core::store::AppStore& store, core::runtime::Executor& main)
    : store_(store.shared_from_this()), main_(main) {
    edit_.setTitle(localized("Edit"));
    view_.setTitle(localized("View"));
    window_.setTitle(localized("Window"));

    undo_ = edit_.addAction(localized("Undo layout change"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    QObject::connect(undo_, &QAction::triggered, [this] { core::runtime::spawn(main_, undoLayout(store_)); });

    overview_ = view_.addAction(localized("Strip Overview"));
    QObject::connect(overview_, &QAction::triggered, [this] { store_->overview().toggle(*store_); });
    minimap_ = view_.addAction(localized("Show minimap"));
    minimap_->setCheckable(true);
    QObject::connect(minimap_, &QAction::triggered, [this](bool on) {
        // "Always" is never chosen here: on means while navigating.
        store_->updateSettings([on](core::settings::PersistedSettings& settings) {
            settings.minimapMode = on ? core::settings::MinimapMode::navigating
                                                    : core::settings::MinimapMode::off;
        });
        store_->refreshOverlays();
    });
    view_.addSeparator();
    struct Mode {
        const char* title;
        core::settings::LayoutMode mode;
    };
    for (const Mode& mode : {Mode{"Scroll", core::settings::LayoutMode::strip},
                             Mode{"Grid", core::settings::LayoutMode::grid},
                             Mode{"Columns", core::settings::LayoutMode::columns}}) {
        QAction* action = view_.addAction(localized(mode.title));
        // The layout in force where the user is: a display's own choice wins over the global one.
        QObject::connect(action, &QAction::triggered, [this, m = mode.mode] { store_->setLayoutForDisplayInUse(m); });
    }

    pause_ = window_.addAction(QString());
    QObject::connect(pause_, &QAction::triggered, [this] { core::runtime::spawn(main_, store_->togglePause()); });
    window_.addSeparator();

    storeChanged_ = store_->changed.connect([this](auto) { refresh(); });
    engineChanged_ = store_->live().changed.connect([this](auto) { refresh(); });
    refresh();
}

AppCommands::~AppCommands() = default;

void AppCommands::refresh() {
    const bool running = store_->live().running();
    undo_->setEnabled(store_->canUndo());
    overview_->setEnabled(running);
    minimap_->setChecked(store_->settings().minimapMode != core::settings::MinimapMode::off);
    pause_->setText(localized(running ? "Pause" : "Turn On"));
    pause_->setEnabled(store_->busyOperations() == 0);
}

}  // namespace korvix_ui::menus
