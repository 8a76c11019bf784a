#pragma once
// The first-run window ("onboarding"): the onboarding view in a window with
// only a close button, 720 points wide and as tall as its tallest page needs
// (580 at least, no taller than the screen leaves it), so every page shows
// whole and the window keeps its size from page to page; never under 640 x 480.
// Every way of leaving it early (its close button, "Set up later") ends
// onboarding through the store's set-up-later, which leaves management off;
// it closes itself once the user is onboarded. After "Turn On Korvix" it
// closes only once management runs: when the engine could not start, the
// window stays on the last page with the reason, and the button works again
// ("Set up later" and the close button still leave).
// It tells its view whether it can be seen, so the permission is polled only
// then. The close hook runs once, however it closes.

#include <QWidget>
#include <functional>
#include <memory>

#include "app/core/signals/signal.h"
#include "app/ui/onboarding/onboarding_view.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::onboarding {

class OnboardingWindow final : public QWidget {
public:
    static constexpr int width = 720;
    static constexpr int height = 580;

    OnboardingWindow(korvix_app::store::AppStore& store, OnboardingView::Services services,
                     std::function<void()> onClosed);
    ~OnboardingWindow() override;

    OnboardingView* view() const { return view_; }
    // "Turn On Korvix" is under way.
    bool finishing() const { return finishing_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void turnOn();
    void setUpLater();
    void finished();
    void reconsider();
    void updateVisibility();

    std::weak_ptr<korvix_app::store::AppStore> store_;
    OnboardingView* view_ = nullptr;
    std::function<void()> onClosed_;
    korvix_app::signals::Connection watch_;
    korvix_app::signals::Connection liveWatch_;
    bool finishing_ = false;
    bool finishFailed_ = false;
    bool closing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::onboarding
