#pragma once
// The onboarding window's footer bar (64 points, a divider on top): "Set up
// later", the page dots, a spinner while the store works, Back (not on the
// first page) and the primary button, whose title, identifier and action
// follow the page, the permission and the store's work. It changes nothing
// itself: its owner hears which control was used.

#include <QWidget>
#include <functional>

#include "app/core/onboarding/onboarding_pages.h"

namespace korvix_ui::controls {
class AccentLink;
class BorderedButton;
class BrandPrimaryButton;
class ProgressSpinner;
}  // namespace korvix_ui::controls

namespace korvix_ui::onboarding {

class DotRow;

class OnboardingFooter final : public QWidget {
public:
    static constexpr int height = 64;

    struct Actions {
        std::function<void()> later;
        std::function<void()> back;
        std::function<void(korvix_app::onboarding::PrimaryButton::Action)> primary;
    };

    explicit OnboardingFooter(Actions actions, QWidget* parent = nullptr);

    void showStep(korvix_app::onboarding::OnboardingStep step, bool trusted, int busyOperations);

    controls::AccentLink* later() const { return later_; }
    DotRow* dots() const { return dots_; }
    controls::ProgressSpinner* spinner() const { return spinner_; }
    controls::BorderedButton* back() const { return back_; }
    controls::BrandPrimaryButton* primary() const { return primary_; }
    const korvix_app::onboarding::PrimaryButton& primaryPlan() const { return plan_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions actions_;
    korvix_app::onboarding::PrimaryButton plan_;
    controls::AccentLink* later_ = nullptr;
    DotRow* dots_ = nullptr;
    controls::ProgressSpinner* spinner_ = nullptr;
    controls::BorderedButton* back_ = nullptr;
    controls::BrandPrimaryButton* primary_ = nullptr;
};

}  // namespace korvix_ui::onboarding
