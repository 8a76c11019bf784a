/*
 * Opens the application's windows on demand and keeps at most one live pointer per kind. A call
 * takes the store from its weak pointer, builds the window if its slot is empty, reports the key
 * to the activation policy and brings the window to the front; the about window skips that report.
 * When settings, onboarding or feedback closes, its callback empties the slot, queues the window
 * for deletion and reports the key as closed. The slots are QPointers, so a window deleted
 * elsewhere reads as null and is built again on the next call. The store must be set before
 * anything opens, and the updater too before present().
 */
#include "app/ui/settings/window_presenter.h"

#include "app/core/about/about_panel.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/onboarding/release_notes.h"
#include "app/core/store/app_store.h"
#include "app/ui/about/about_window.h"
#include "app/ui/feedback/feedback_window.h"
#include "app/ui/menu_bar/activation_policy.h"
#include "app/ui/settings/settings_window.h"
#include "base/spdlog.h"

namespace korvix_ui::settings {

namespace {

namespace core = korvix_app;
// Not owned: whoever installs a presenter keeps it alive, and its destructor takes it out of here.
WindowPresenter* sharedPresenter = nullptr;

}  // namespace

WindowPresenter::WindowPresenter(Environment environment) : environment_(std::move(environment)) {}

WindowPresenter::~WindowPresenter() {
    *alive_ = false;
    // Another presenter may have been installed since, and that one must stay reachable.
    if (sharedPresenter == this) sharedPresenter = nullptr;
    // The casts bring the different window types to one pointer type for the loop. A slot without
    // a window gives null, which delete ignores.
    for (QWidget* window : {static_cast<QWidget*>(settings_.data()), onboarding_.data(),
                            static_cast<QWidget*>(feedback_.data()), static_cast<QWidget*>(about_.data())})
        delete window;
    // Closed windows whose deletion is still queued go now, while the executor
    // and clock their animations run on still exist.
    for (const QPointer<QWidget>& window : retiring_) delete window.data();
}

SettingsWindow* WindowPresenter::settingsWindow() const { return settings_; }
QWidget* WindowPresenter::onboardingWindow() const { return onboarding_; }
feedback::FeedbackWindow* WindowPresenter::feedbackWindow() const { return feedback_; }
about::AboutWindow* WindowPresenter::aboutWindow() const { return about_; }

WindowPresenter* WindowPresenter::shared() { return sharedPresenter; }
void WindowPresenter::installShared(WindowPresenter* presenter) { sharedPresenter = presenter; }

void WindowPresenter::opened(const std::string& key) {
    if (environment_.activation) environment_.activation->windowOpened(key);
}

void WindowPresenter::closed(const std::string& key) {
    if (environment_.activation) environment_.activation->windowClosed(key);
}

// Called from a window's own close callback, so the window can't be deleted on the spot: its code
// is still on the stack. The list keeps it reachable for the destructor in case the event loop
// never gets to the queued deletion.
void WindowPresenter::retire(QWidget* window) {
    // Entries whose window has been deleted have turned null; dropping them here keeps the list
    // from growing with every open and close.
    std::erase_if(retiring_, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    retiring_.emplace_back(window);
    window->deleteLater();
}

void WindowPresenter::bringForward(QWidget* window) {
    // The application comes first, then the window; show() alone would leave an already visible
    // window behind others.
    if (environment_.activateApplication) environment_.activateApplication();
    window->show();
    window->raise();
    window->activateWindow();
}

bool WindowPresenter::launchedAtLogin() const {
    namespace event = core::ports::apple_event;
    // Without a provider or a current event the result is empty and the answer is false; otherwise
    // class, ID and property data must all match.
    const auto current = environment_.currentAppleEvent ? environment_.currentAppleEvent() : std::nullopt;
    return current && current->eventClass == event::coreClass && current->eventID == event::openApplication &&
           current->propertyData == event::launchedAsLoginItem;
}

// Chooses by the stored onboarded flag, read anew on each call, so the first call after onboarding
// is finished gives the settings window.
void WindowPresenter::present() {
    auto store = store_.lock();
    if (!store || !updater_) return;
    std::weak_ptr<bool> alive = alive_;
    QWidget* window = nullptr;
    std::string key;
    if (store->settings().onboarded) {
        // Asked on every opening, until the notes of this version were closed once.
        if (core::onboarding::ReleaseNotes::shouldShow(store->settings().lastSeenVersion,
                                                       core::store::AppStore::currentVersion(), true))
            store->setShowWhatsNew(true);
        if (!settings_) {
            // A copy, so the defaults filled in below don't alter the environment that later
            // windows are made from.
            SettingsServices services = environment_.services;
            if (!services.updater) services.updater = updater_;
            if (!services.holdKeys)
                services.holdKeys = [weak = std::weak_ptr<core::store::AppStore>(store)]() -> std::shared_ptr<void> {
                    // The services hold the store weakly so that they don't keep it alive; once it
                    // is gone, the caller gets a null hold.
                    if (auto held = weak.lock()) return held->holdKeysForRecording();
                    return nullptr;
                };
            settings_ = new SettingsWindow(*store, std::move(services), environment_.panes, environment_.sheets,
                                           environment_.placement, environment_.defaults);
        }
        QPointer<SettingsWindow> made = settings_;
        // Set on every call, also for a window that is already open. The callback remembers which
        // window it belongs to, so a late close of an old one retires that one and leaves a newer
        // window in the slot.
        settings_->onClose = [this, alive, made] {
            if (!alive.lock()) return;
            if (settings_ == made) settings_ = nullptr;
            if (made) retire(made);
            closed("settings");
        };
        window = settings_;
        key = "settings";
    } else {
        if (!onboarding_) {
            if (!environment_.makeOnboarding) {
                // Leaves before opened(), so the activation policy never counts a window that
                // doesn't exist.
                core::logging::Log::app().info("onboarding requested; this build has no onboarding window");
                return;
            }
            onboarding_ = environment_.makeOnboarding(*store, [this, alive] {
                if (!alive.lock()) return;
                // The slot is the only pointer to the window here, so it is retired before the
                // slot is cleared.
                if (onboarding_) retire(onboarding_);
                onboarding_ = nullptr;
                closed("onboarding");
            });
        }
        window = onboarding_;
        key = "onboarding";
    }
    // Also reached when the window was open already, so one key can be reported open several times
    // before it is reported closed once.
    opened(key);
    bringForward(window);
}

void WindowPresenter::presentFeedback() {
    auto store = store_.lock();
    if (!store) return;
    if (!feedback_) {
        std::weak_ptr<bool> alive = alive_;
        auto* window = new feedback::FeedbackWindow(*store, [this, alive] {
            if (!alive.lock()) return;
            if (feedback_) retire(feedback_);
            feedback_ = nullptr;
            closed("feedback");
        });
        // Gives the window its layout's size first, since centring works from size().
        window->adjustSize();
        const QRect frame = environment_.placement.centred(window->size());
        window->move(frame.topLeft());
        feedback_ = window;
    }
    opened("feedback");
    bringForward(feedback_);
}

void WindowPresenter::presentAbout() {
    auto store = store_.lock();
    if (!store) return;
    if (!about_) {
        const auto panel = core::about::AboutPanel::make(core::identity::MainBundle::current(), core::localization::L);
        // Read when the panel is made: a change of language shows in the next panel, not in one
        // already open.
        const bool rightToLeft = core::localization::AppLanguages::isRTL(store->settings().language);
        auto* window = new about::AboutWindow(panel, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // Qt deletes this window on closing, which empties about_ by itself; that is why it needs
        // no close callback and no retire().
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->move(environment_.placement.centred(window->size()).topLeft());
        about_ = window;
    }
    bringForward(about_);
}

}  // namespace korvix_ui::settings
