#include "app/ui/panel/menu_panel.h"

#include <QWidget>

#include "app/core/menu_panel/panel_sections.h"
#include "app/core/store/app_store.h"
#include "app/ui/overlays/overlay_context.h"
#include "app/ui/panel/menu_popover_view.h"

namespace korvix_ui::panel {

using korvix_app::geometry::Rect;

namespace {

// The screen holding the button's middle, else the main screen; none without screens.
std::optional<korvix_app::ports::Screen> screenOf(const std::vector<korvix_app::ports::Screen>& screens,
                                                  const std::optional<Rect>& button) {
    if (screens.empty()) return std::nullopt;
    if (button) {
        for (const auto& screen : screens) {
            const Rect& f = screen.frame;
            if (button->midX() >= f.minX() && button->midX() < f.maxX() && button->midY() >= f.minY() &&
                button->midY() <= f.maxY())
                return screen;
        }
    }
    return overlays::mainScreen(screens);
}

}  // namespace

MenuPanel::MenuPanel(std::shared_ptr<korvix_app::store::AppStore> store, Services services, QObject* parent)
    : QObject(parent), store_(std::move(store)), services_(std::move(services)) {
    if (services_.notifications) {
        services_.notifications->addObserver(korvix_app::ports::NotificationCenter::workspace,
                                             korvix_app::ports::notification_name::didActivateApplication,
                                             &MenuPanel::applicationActivated, this);
    }
}

void MenuPanel::applicationActivated(void* panel, const korvix_app::ports::Notification& notification) {
    auto* self = static_cast<MenuPanel*>(panel);
    // Another application in front: the panel goes, as a menu would.
    if (notification.applicationBundleIdentifier != self->services_.hostBundleID) self->dismiss();
}

MenuPanel::~MenuPanel() {
    if (services_.notifications)
        services_.notifications->removeObserver(korvix_app::ports::NotificationCenter::workspace, this);
    // A panel closed a moment ago may still wait for its deletion: it holds the store.
    delete closing_.data();
    delete view_.data();
}

bool MenuPanel::isOpen() const { return !view_.isNull(); }

MenuPopoverView* MenuPanel::view() const { return view_.data(); }

void MenuPanel::toggle() {
    if (isOpen()) {
        dismiss();
        return;
    }
    const auto now = store_->environment().clock->now();
    if (closedAt_ && now - *closedAt_ < korvix_app::runtime::seconds(reopenGuardSeconds)) {
        // This click closed it already, on its way to the item.
        closedAt_.reset();
        return;
    }
    open();
}

void MenuPanel::open() {
    if (isOpen()) return;
    MenuPopoverView::Services services;
    services.rows.updates = services_.updates;
    services.rows.checkForUpdates = services_.checkForUpdates;
    services.rows.dismiss = [this] { dismiss(); };
    services.defaults = services_.defaults;
    services.screenName = [screens = services_.screens](std::int64_t display) -> std::optional<std::string> {
        if (!screens) return std::nullopt;
        for (const auto& screen : screens->screens())
            if (std::int64_t(screen.displayID) == display) return screen.localizedName;
        return std::nullopt;
    };
    services.statusScreenHeight = [this]() -> std::optional<double> {
        if (!services_.screens) return std::nullopt;
        std::optional<Rect> button;
        if (services_.statusItem && services_.item) {
            if (auto item = services_.item()) button = services_.statusItem->buttonFrame(*item);
        }
        auto screen = screenOf(services_.screens->screens(), button);
        if (!screen) return std::nullopt;
        return screen->visibleFrame.height;
    };
    services.quit = services_.quit;
    services.announce = services_.announce;

    auto* view = new MenuPopoverView(store_, std::move(services));
    // It takes the keys while open and closes, as a menu does, once it stops
    // being the key window (a press outside it, another application in front).
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // A menu-bar extra stands at the pop-up menu level.
    view->setProperty("korvix.level", 101);
    view->setAttribute(Qt::WA_DeleteOnClose, false);
    view_ = view;
    view->onResize = [this](QSize) { place(); };
    view->onHidden = [this] { closed(); };
    view->onResignedKey = [this] {
        // Not asked for: this may be the status item's own click on its way.
        if (view_) view_->hide();
    };
    place();
    view->show();
    view->raise();
    view->activateWindow();
    view->setFocus();
}

void MenuPanel::dismiss() {
    if (!view_) return;
    dismissing_ = true;
    view_->hide();
    dismissing_ = false;
}

void MenuPanel::closed() {
    if (!view_) return;
    MenuPopoverView* view = view_;
    view_ = nullptr;
    frame_.reset();
    // Only a close nobody asked for can be the status item's own click.
    if (!dismissing_) closedAt_ = store_->environment().clock->now();
    view->onResize = nullptr;
    view->onHidden = nullptr;
    view->onResignedKey = nullptr;
    // Later: the panel may be closing from inside one of its own rows.
    delete closing_.data();
    closing_ = view;
    view->deleteLater();
}

void MenuPanel::place() {
    if (!view_) return;
    const double width = view_->width();
    const double height = view_->height();
    std::optional<Rect> button;
    if (services_.statusItem && services_.item) {
        if (auto item = services_.item()) button = services_.statusItem->buttonFrame(*item);
    }
    const auto screens = services_.screens ? services_.screens->screens() : std::vector<korvix_app::ports::Screen>{};
    const auto screen = screenOf(screens, button);
    const Rect bounds = screen ? screen->frame : Rect{0, 0, 1440, 900};
    const Rect visible = screen ? screen->visibleFrame : bounds;
    // Without a button (the menu bar hidden): the top right of the screen's visible area.
    const Rect anchor = button ? *button : Rect{bounds.maxX() - width, visible.maxY(), 0, 0};
    frame_ = korvix_app::menu_panel::panelFrame(anchor, width, height, bounds, visible);
    if (services_.place) services_.place(*view_, *frame_);
}

}  // namespace korvix_ui::panel
