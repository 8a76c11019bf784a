#pragma once
// The one presenter of the application's own windows: settings (or the
// onboarding window while onboarding is not finished), feedback and the about
// panel. It brings an open window forward instead of making a second one,
// flags the What's New sheet while release notes are due, and keeps the
// activation policy in step: the application shows a Dock icon and a menu bar
// while one of these windows is open ("settings", "onboarding", "feedback").
// The about panel, like the system's own, keeps no Dock icon.
//
// The delegate installs one at launch and hands it the store and the updater;
// `present()` and `presentFeedback()` do nothing until then.

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/ports/main_menu.h"
#include "app/ui/panes/settings_services.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/settings/window_placement.h"

namespace korvix_app::defaults {
class UserDefaults;
}
namespace korvix_app::store {
class AppStore;
}
namespace korvix_ui::menu_bar {
class ActivationPolicyController;
}
namespace korvix_ui::updates {
class UpdateService;
}
namespace korvix_ui::feedback {
class FeedbackWindow;
}
namespace korvix_ui::about {
class AboutWindow;
}

namespace korvix_ui::settings {

class SettingsWindow;

class WindowPresenter {
public:
    struct Environment {
        SettingsServices services;
        PaneFactory panes;
        SheetFactories sheets;
        WindowPlacement placement;
        korvix_app::defaults::UserDefaults* defaults = nullptr;  // the settings window's remembered frame
        menu_bar::ActivationPolicyController* activation = nullptr;
        // Brings the application in front of the others.
        std::function<void()> activateApplication;
        // Makes the onboarding window; `onClosed` must run when it closes.
        std::function<QWidget*(korvix_app::store::AppStore& store, std::function<void()> onClosed)> makeOnboarding;
        // The Apple event the application is handling (NSAppleEventManager).
        std::function<std::optional<korvix_app::ports::AppleEvent>()> currentAppleEvent;
    };

    explicit WindowPresenter(Environment environment);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    static WindowPresenter* shared();
    static void installShared(WindowPresenter* presenter);

    void setStore(std::weak_ptr<korvix_app::store::AppStore> store) { store_ = std::move(store); }
    void setUpdater(updates::UpdateService* updater) { updater_ = updater; }

    void present();
    void presentFeedback();
    // The about panel of the running application's bundle, centred on the
    // main screen when it opens.
    void presentAbout();
    // Whether this launch was as a login item: the event that launched the
    // application is the open-application event marked so. Asked at start-up.
    bool launchedAtLogin() const;

    SettingsWindow* settingsWindow() const;
    QWidget* onboardingWindow() const;
    feedback::FeedbackWindow* feedbackWindow() const;
    about::AboutWindow* aboutWindow() const;

private:
    void opened(const std::string& key);
    void closed(const std::string& key);
    void bringForward(QWidget* window);
    // Deletes a closed window once control is back in the event loop, or with the presenter.
    void retire(QWidget* window);

    Environment environment_;
    std::weak_ptr<korvix_app::store::AppStore> store_;
    updates::UpdateService* updater_ = nullptr;
    QPointer<SettingsWindow> settings_;
    QPointer<QWidget> onboarding_;
    QPointer<feedback::FeedbackWindow> feedback_;
    QPointer<about::AboutWindow> about_;
    std::vector<QPointer<QWidget>> retiring_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::settings
