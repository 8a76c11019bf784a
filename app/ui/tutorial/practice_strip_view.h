#pragma once
// The offline practice strip drawn as a miniature of the scrolling layout: a
// rounded lane 220 points high in which every column is sized from its width
// share and holds a tile per practice window, a tabbed column a row of tab
// chips above its one tile, and the lane scrolls to keep the focused column
// centred. Clicking a tile or a chip asks to focus that practice window; the
// view touches no real window and keeps no strip of its own: its owner
// changes the strip and hands the new one back with setStrip().
//
//   auto* lane = new PracticeStripView(strip, false, [this](std::int64_t w) {
//       strip.focusOn(w);
//       lane->setStrip(strip);
//   });

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>

#include "app/core/tutorial/practice_strip.h"
#include "app/core/tutorial/practice_strip_layout.h"
#include "app/ui/design/rect_glide.h"
#include "app/ui/motion/tween.h"

namespace korvix_ui::tutorial {

// A clickable practice item drawn by its owner: it takes the click and
// carries the identifier, label and selected state that automation and
// assistive technologies read.
class PracticeHitButton final : public QAbstractButton {
public:
    explicit PracticeHitButton(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override {}
    void nextCheckState() override {}  // the owner's model decides what is selected
};

class PracticeStripView final : public QWidget {
public:
    using FocusAction = std::function<void(std::int64_t window)>;

    PracticeStripView(korvix_app::tutorial::PracticeStrip strip, bool vertical, FocusAction focus,
                      QWidget* parent = nullptr);

    // A changed strip (or orientation) glides to its new places and scrolls
    // the focused column to the centre, at once under reduced motion.
    void setStrip(korvix_app::tutorial::PracticeStrip strip);
    void setVertical(bool vertical);

    const korvix_app::tutorial::PracticeStrip& strip() const { return strip_; }
    const korvix_app::tutorial::PracticeStripLayout& stripLayout() const { return layout_; }
    // How far the lane is scrolled along its axis now (and where it is heading).
    double scrollOffset() const { return offset_; }
    double scrollTarget() const { return offsetTarget_; }
    PracticeHitButton* tileButton(std::int64_t window) const;
    PracticeHitButton* chipButton(std::int64_t window) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Chip {
        std::int64_t window = 0;
        QRectF frame;  // content coordinates
    };
    void relayout(bool animated, bool recentre);
    void placeButtons();
    double tabRowHeight(const korvix_app::tutorial::PracticeStripLayout::Column& column) const;
    std::vector<Chip> chips(const korvix_app::tutorial::PracticeStripLayout::Column& column) const;
    QPointF contentOrigin() const;
    void setOffset(double offset);

    korvix_app::tutorial::PracticeStrip strip_;
    bool vertical_ = false;
    FocusAction focus_;
    korvix_app::tutorial::PracticeStripLayout layout_;
    design::RectGlide glide_;
    motion::Tween scroll_;
    double offset_ = 0;
    double offsetTarget_ = 0;
    QSize laidOutSize_;
    std::map<std::int64_t, QPointer<PracticeHitButton>> tiles_;
    std::map<std::int64_t, QPointer<PracticeHitButton>> chips_;
};

}  // namespace korvix_ui::tutorial
