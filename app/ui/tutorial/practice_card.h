#pragma once
// The card on which the user tries the tutorial's five moves on a mock strip,
// or the grid and columns layouts on a mock desktop, while the real windows
// stay where they are. Its state (the mode shown, the strip, the progress
// through the moves, the strip's orientation) is its own: made with the card,
// dropped with it, never written anywhere. The strip practice judges each try
// with the tutorial's rules; only the current move's buttons act until all
// five are done.

#include <QProgressBar>
#include <QWidget>
#include <map>

#include "app/core/settings/configuration_types.h"
#include "app/core/tutorial/practice_card_plan.h"
#include "app/core/tutorial/practice_strip.h"
#include "app/core/tutorial/tutorial_progress.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvix_ui::controls {
template <class Value>
class Segmented;
class ThemedLabel;
}  // namespace korvix_ui::controls

namespace korvix_ui::tutorial {

class FixedPracticeView;
class PracticeButton;
class PracticeStripView;

// The moves done out of five, as a thin brand-coloured bar.
class PracticeProgressBar final : public QProgressBar {
public:
    explicit PracticeProgressBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {120, 6}; }
    QSize minimumSizeHint() const override { return {24, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "Move n of 5" beside the move's title when both fit the width, else above it.
class MoveLine final : public QWidget {
public:
    explicit MoveLine(QWidget* parent = nullptr);
    void setTexts(const QString& number, const QString& title);
    controls::ThemedLabel* number() const { return number_; }
    controls::ThemedLabel* title() const { return title_; }
    bool sideBySide() const { return sideBySide(width()); }
    bool sideBySide(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    controls::ThemedLabel* number_ = nullptr;
    controls::ThemedLabel* title_ = nullptr;
};

class PracticeCard final : public QWidget {
public:
    explicit PracticeCard(korvix_app::settings::LayoutMode initialMode, QWidget* parent = nullptr);

    korvix_app::settings::LayoutMode layoutMode() const { return layoutMode_; }
    const korvix_app::tutorial::PracticeStrip& strip() const { return strip_; }
    const korvix_app::tutorial::TutorialProgress& progress() const { return progress_; }
    bool vertical() const { return vertical_; }

    controls::Segmented<korvix_app::settings::LayoutMode>* modeControl() const { return mode_; }
    controls::Segmented<bool>* orientationControl() const { return orientation_; }
    QPushButton* resetButton() const { return reset_; }
    // Present in the strip practice only.
    PracticeStripView* stripView() const { return stripView_; }
    // Present in the grid and columns practice only.
    FixedPracticeView* fixedView() const { return fixedView_; }
    PracticeButton* button(korvix_app::tutorial::PracticeCardPlan::Action action) const;
    PracticeProgressBar* progressBar() const { return progressBar_; }
    MoveLine* moveLine() const { return moveLine_; }
    QWidget* finishedLine() const { return finished_; }

private:
    void setLayoutMode(korvix_app::settings::LayoutMode mode);
    void stripChanged();
    void reset();
    void refresh();

    korvix_app::settings::LayoutMode layoutMode_;
    korvix_app::tutorial::PracticeStrip strip_{3};
    korvix_app::tutorial::TutorialProgress progress_;
    bool vertical_ = false;

    QVBoxLayout* column_ = nullptr;
    controls::Segmented<korvix_app::settings::LayoutMode>* mode_ = nullptr;
    QWidget* stripPractice_ = nullptr;
    controls::Segmented<bool>* orientation_ = nullptr;
    QPushButton* reset_ = nullptr;
    PracticeStripView* stripView_ = nullptr;
    QWidget* coaching_ = nullptr;
    PracticeProgressBar* progressBar_ = nullptr;
    MoveLine* moveLine_ = nullptr;
    QWidget* finished_ = nullptr;
    std::map<korvix_app::tutorial::PracticeCardPlan::Action, PracticeButton*> buttons_;
    FixedPracticeView* fixedView_ = nullptr;
};

}  // namespace korvix_ui::tutorial
