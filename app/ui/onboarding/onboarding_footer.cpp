/*
 * Lays out the footer's controls once, then adapts them each time showStep is called. showStep
 * asks the core for a PrimaryButton plan, keeps it in plan_, and sets the button, Back, the
 * spinner and the dots from the plan and its own arguments. Clicks travel the other way: a control
 * calls its function in actions_, and the primary button passes plan_.action as it stands at that
 * moment. The constructor ends with showStep, so the widgets must exist before that call.
 */
#include "app/ui/onboarding/onboarding_footer.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/core/localization/safe_format.h"
#include "app/ui/controls/accent_link.h"
#include "app/ui/controls/bordered_button.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/localized.h"
#include "app/ui/controls/progress_spinner.h"
#include "app/ui/onboarding/dot_row.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::onboarding {

namespace {
namespace core = korvix_app;
using controls::localized;
using core::onboarding::OnboardingStep;
using core::onboarding::PrimaryButton;
using theme::Theme;
}  // namespace

// plan_ is filled before the body runs because the primary button is built from its title and
// identifier. A function in Actions may be left empty; its click then does nothing.
OnboardingFooter::OnboardingFooter(Actions actions, QWidget* parent)
    : QWidget(parent),
      actions_(std::move(actions)),
      plan_(core::onboarding::primaryButton(OnboardingStep::welcome, false, 0)) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(40, 0, 40, 0);
    row->setSpacing(12);
    later_ = new controls::AccentLink(localized("Set up later"), "onboarding.later", [this] {
        if (actions_.later) actions_.later();
    }, this);
    row->addWidget(later_, 0, Qt::AlignVCenter);
    // This stretch and the one after the dots share the free width equally. A hidden spinner or
    // Back takes no room in the row, so the dots shift when either appears.
    row->addStretch(1);
    dots_ = new DotRow(6, 6, this);
    dots_->setObjectName(QStringLiteral("onboarding.steps"));
    row->addWidget(dots_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    spinner_ = new controls::ProgressSpinner(16, this);
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    back_ = new controls::BorderedButton(localized("Back"), this);
    back_->setObjectName(QStringLiteral("onboarding.back"));
    back_->setAccessibleName(localized("Back"));
    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (actions_.back) actions_.back();
    });
    row->addWidget(back_, 0, Qt::AlignVCenter);
    primary_ = new controls::BrandPrimaryButton(localized(plan_.title), plan_.identifier, true, false, [this] {
        if (actions_.primary) actions_.primary(plan_.action);
    }, this);
    row->addWidget(primary_, 0, Qt::AlignVCenter);
    showStep(OnboardingStep::welcome, false, 0);
}

void OnboardingFooter::showStep(OnboardingStep step, bool trusted, int busyOperations) {
    plan_ = core::onboarding::primaryButton(step, trusted, busyOperations);
    primary_->setTitle(localized(plan_.title));
    primary_->setAccessibleName(localized(plan_.title));
    primary_->setObjectName(QString::fromStdString(plan_.identifier));
    primary_->setEnabled(plan_.enabled);
    back_->setVisible(step != OnboardingStep::welcome);
    spinner_->setVisible(busyOperations > 0);

    const std::int64_t current = std::int64_t(step);
    const std::int64_t count = std::int64_t(core::onboarding::allOnboardingSteps.size());
    std::vector<DotRow::Dot> dots;
    for (const auto& dot : core::onboarding::pageDots(current, count)) {
        using Tone = core::onboarding::StepDot::Tone;
        if (dot.tone == Tone::current)
            dots.push_back({dot.width, Theme::brand(), 1});
        else
            dots.push_back({dot.width, Theme::sage(), dot.tone == Tone::done ? 0.6 : 0.25});
    }
    dots_->setDots(std::move(dots));
    // The step's value counts from 0, the label from 1: value 1 with four steps reads "Step 2 of
    // 4".
    const std::int64_t numbers[] = {current + 1, count};
    dots_->setAccessibleName(
        QString::fromStdString(core::localization::formatCounts(core::localization::L("Step %d of %d"), numbers)));
}

void OnboardingFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto look = theme::Appearance::current();
    painter.fillRect(rect(), Theme::canvas().resolve(look));
    // Drawn after the canvas, which would otherwise cover the divider.
    painter.fillRect(QRect(0, 0, width(), 1), Theme::line().resolve(look));
}

}  // namespace korvix_ui::onboarding
