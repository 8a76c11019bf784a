#pragma once
// The onboarding window's content: the brand scene as a hero on top (48 % of
// the height on the welcome page, 24 % on the others), the page of the
// current step under its header ("Step 2 of 4", the title, the detail),
// scrolling when it does not fit, and the footer. The step lives in the
// store's onboarding flow; a change of it replaces the page and the hero
// eases to its new height, on the step animation (a settle, a fast fade with
// reduced motion): the new page fades in rising 6 points into place while a
// picture of the old one fades out sinking 6 points (a plain fade with
// reduced motion), and the VoiceOver cursor moves to the new title, a heading
// of at most two lines that shrinks to 80 % before it is cut. The step label
// above it is not read.
//
// It also keeps the accessibility page's wait for the permission, which
// outlives the page: while that page shows, its window can be seen and the
// permission is missing, it asks the store for a health check once a second;
// when the application becomes active it checks at once and notes a return
// without the permission; when the permission arrives on that page it says
// "Access granted" and moves on 0.8 s later.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/onboarding/onboarding_pages.h"
#include "app/core/runtime/delayed_job.h"
#include "app/core/signals/signal.h"
#include "app/core/store/service_interfaces.h"
#include "app/ui/motion/tween.h"

class QScrollArea;

namespace korvix_app::store {
class AppStore;
enum class StoreField : std::uint8_t;
}  // namespace korvix_app::store

namespace korvix_ui::controls {
class LineLimitedLabel;
class ThemedLabel;
}
namespace korvix_ui::design {
class BrandScene;
}

namespace korvix_ui::onboarding {

class AccessibilityPage;
class EnablePage;
class OnboardingFooter;
class StylePage;

class OnboardingView final : public QWidget {
public:
    struct Services {
        // Speaks the text with high priority when a screen reader runs.
        std::function<void(const std::string&)> announce;
        // The connected screens, for the built-in screen's opt-out.
        std::function<std::vector<korvix_app::onboarding::ConnectedScreen>()> screens;
        // "Turn On Korvix"; none: the store finishes onboarding.
        std::function<void()> turnOn;
        // "Set up later"; none: the store's set-up-later.
        std::function<void()> setUpLater;
        // The height the window's content may take on the screen it opens on;
        // none when it is not known.
        std::function<std::optional<int>()> screenRoom;
    };

    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 480;

    OnboardingView(korvix_app::store::AppStore& store, Services services, QWidget* parent = nullptr);
    ~OnboardingView() override;

    // Whether any of the window shows; the permission is polled only then.
    void setWindowVisible(bool visible);
    bool windowVisible() const { return visible_; }

    const korvix_app::onboarding::PermissionWait& permissionWait() const { return wait_; }
    bool polling() const { return poll_.pending(); }
    korvix_app::onboarding::OnboardingStep shownStep() const { return step_; }

    design::BrandScene* hero() const { return hero_; }
    int heroHeight() const;
    QScrollArea* scrollArea() const { return scroll_; }
    OnboardingFooter* footer() const { return footer_; }
    controls::ThemedLabel* stepLabel() const { return shown_.stepLabel; }
    controls::LineLimitedLabel* title() const { return shown_.title; }
    controls::LineLimitedLabel* detail() const { return shown_.detail; }
    // The page of the step, if it is that one.
    AccessibilityPage* accessibilityPage() const { return shown_.accessibility; }
    StylePage* stylePage() const { return shown_.style; }
    EnablePage* enablePage() const { return shown_.enable; }
    QWidget* page() const { return shown_.content; }
    // The picture of the page being left, while it fades out.
    QWidget* leavingPage() const { return leaving_; }

    // The height, at least the ideal one, at which the page shown now fits
    // under the hero at this width without scrolling.
    int heightFitting(int width) const;
    // The height each page needs at this width (in step order), with every
    // part it may show (the repair section, the setup warning, the problem
    // line), measured on pages built aside.
    std::vector<double> pageHeightsFor(int width);
    // The footer: what the window holds besides the hero and the page.
    int barsHeight() const;

    QSize sizeHint() const override { return {720, 580}; }
    QSize minimumSizeHint() const override { return {minimumWidth, minimumHeight}; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // One page as built into a host: its content and the parts the view keeps.
    struct PageParts {
        QWidget* content = nullptr;
        controls::ThemedLabel* stepLabel = nullptr;
        controls::LineLimitedLabel* title = nullptr;
        controls::LineLimitedLabel* detail = nullptr;
        AccessibilityPage* accessibility = nullptr;
        StylePage* style = nullptr;
        EnablePage* enable = nullptr;
    };
    // The page of `step` with its header, laid into `host` at the page's margins.
    PageParts makePage(korvix_app::onboarding::OnboardingStep step, korvix_app::onboarding::PermissionWait& wait,
                       QWidget* host);

    void storeChanged(korvix_app::store::StoreField field);
    void buildPage();
    void refresh();
    void stepChanged();
    void placeHero();
    // The page `offset` points below its place, at an opacity.
    void placePage(double offset, double opacity);
    void trustChanged(bool granted);
    void becameActive();
    void updatePolling();
    void primary(korvix_app::onboarding::PrimaryButton::Action action);
    bool granted() const;
    bool hasFindings() const;

    korvix_app::store::AppStore& store_;
    Services services_;
    korvix_app::onboarding::PermissionWait wait_;
    korvix_app::onboarding::OnboardingStep step_;
    bool visible_ = true;
    bool lastGranted_ = false;

    design::BrandScene* hero_ = nullptr;
    QWidget* heroLine_ = nullptr;
    // The step change under way: the hero's height and both pages.
    motion::Tween stepEase_;
    QScrollArea* scroll_ = nullptr;
    QWidget* pageHost_ = nullptr;
    // The page shown.
    PageParts shown_;
    QWidget* leaving_ = nullptr;
    OnboardingFooter* footer_ = nullptr;

    korvix_app::runtime::DelayedJob poll_;
    korvix_app::runtime::DelayedJob advance_;
    korvix_app::signals::Connection changed_;
    std::shared_ptr<korvix_app::store::SystemNotifications> notifications_;
    std::optional<korvix_app::store::SystemNotifications::Token> activeToken_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvix_ui::onboarding
