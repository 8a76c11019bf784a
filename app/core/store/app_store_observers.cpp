// The system notifications the store follows: display changes (debounced, and
// re-sending the configuration when a display is switched off), sleep and wake
// and session switches (the health loop rests meanwhile), language changes,
// the application becoming active, and applications launching and quitting.

#include "app/core/localization/localizer.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"

namespace korvix_app::store {

namespace {

constexpr double displayChangeDelay = 0.6;

}  // namespace

void AppStore::installObservers() {
    if (quitting_ || observersInstalled_ || !environment_.notifications) return;
    observersInstalled_ = true;
    std::weak_ptr<AppStore> weak = weak_from_this();
    for (SystemNotification notification :
         {SystemNotification::screenParametersChanged, SystemNotification::applicationDidBecomeActive,
          SystemNotification::currentLocaleChanged, SystemNotification::willSleep,
          SystemNotification::sessionDidResignActive, SystemNotification::sessionDidBecomeActive,
          SystemNotification::didWake, SystemNotification::didLaunchApplication,
          SystemNotification::didTerminateApplication}) {
        notificationObservers_.push_back(environment_.notifications->addObserver(notification, [weak, notification] {
            if (auto store = weak.lock()) store->handleNotification(notification);
        }));
    }
}

void AppStore::handleNotification(SystemNotification notification) {
    switch (notification) {
        case SystemNotification::willSleep:
        case SystemNotification::sessionDidResignActive:
            // Also while quitting: nothing should check health any more.
            health_.cancel();
            health_ = {};
            return;
        default: break;
    }
    if (quitting_) return;
    switch (notification) {
        case SystemNotification::screenParametersChanged: screensChanged(); break;
        case SystemNotification::applicationDidBecomeActive:
            refreshLoginItem();
            refreshSetupFindings();
            break;
        case SystemNotification::currentLocaleChanged:
            localization::Localizer::shared().reset();
            announce(StoreField::everything);
            break;
        case SystemNotification::sessionDidBecomeActive:
        case SystemNotification::didWake:
            if (!health_.valid() || health_.done()) startHealthLoop();
            break;
        case SystemNotification::didLaunchApplication:
        case SystemNotification::didTerminateApplication: refreshSetupFindings(); break;
        default: break;
    }
}

void AppStore::screensChanged() {
    if (quitting_) return;
    runtime::replace(screenTask_, runtime::spawn(executor(), screenChangeAfterDelay(weak_from_this())));
}

runtime::Task<void> AppStore::screenChangeAfterDelay(std::weak_ptr<AppStore> weak) {
    co_await runtime::sleepFor(runtime::seconds(displayChangeDelay));
    auto store = weak.lock();
    if (!store || store->quitting_) co_return;
    // Later display changes must not cancel the commit this one starts.
    store->screenTask_ = {};
    store->assign(store->displayRevision_, store->displayRevision_ + 1, StoreField::displayRevision);
    store->refreshOverlays();
    store->applyProfileForCurrentArrangement();
    // With a display switched off the engine is told which displays to manage
    // by name, so a display set that changed has to be sent again.
    bool anySwitchedOff = false;
    for (const auto& [display, enabled] : store->settings_.configuration.enabledDisplays)
        anySwitchedOff = anySwitchedOff || !enabled;
    if (anySwitchedOff && !store->pendingConfiguration_) {
        store->pendingConfiguration_ = store->settings_.configuration;
        co_await store->commitPendingConfiguration();
    }
}

}  // namespace korvix_app::store
