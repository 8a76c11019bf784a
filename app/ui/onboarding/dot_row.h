#pragma once
// A row of capsule dots that tells a position among a few steps (the
// onboarding footer's pages, the coach's moves): each dot its own width and
// colour, all one height, a fixed gap apart, changes easing with the settle
// animation. Its dots are not read out: the row is one element whose label
// its owner sets.

#include <QWidget>
#include <vector>

#include "app/ui/motion/tween.h"
#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::onboarding {

class DotRow final : public QWidget {
public:
    struct Dot {
        double width = 6;
        theme::DynamicColor color;
        double opacity = 1;
    };

    DotRow(double height, double spacing, QWidget* parent = nullptr);

    // The dots to show; a change of widths eases there unless motion is reduced.
    void setDots(std::vector<Dot> dots);
    const std::vector<Dot>& dots() const { return dots_; }
    // The widths as drawn now (between two sets while they ease).
    std::vector<double> shownWidths() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double height_;
    double spacing_;
    std::vector<Dot> dots_;
    std::vector<double> from_;
    double progress_ = 1;
    motion::Tween ease_;
};

}  // namespace korvix_ui::onboarding
