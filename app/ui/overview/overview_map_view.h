#pragma once
// The strip overview's map: the strip scaled to fit, the part on screen
// outlined, one raised tile per window with its icon (and title where the
// tile has room), the highlighted tile outlined in the brand colour and
// slightly enlarged. A click on a tile chooses its window; a click anywhere
// else closes the overview. Painted in one pass, so a strip of a thousand
// windows costs one widget; the tiles are listed for accessibility and
// automation with their identifiers ("overlay.overview.window.<id>").

#include <QWidget>
#include <optional>

#include "app/core/overview/overview_map.h"
#include "app/core/overview/overview_model.h"
#include "app/ui/desktop/element_source.h"
#include "app/ui/motion/tween.h"

namespace korvix_ui::overview {

class OverviewMapView final : public QWidget, public desktop::ElementSource {
    Q_OBJECT
public:
    explicit OverviewMapView(korvix_app::overview::OverviewModel& model, QWidget* parent = nullptr);

    // 0 hidden (transparent and shrunk to 92 %), 1 revealed.
    void setReveal(double reveal);
    // The highlight moves to the model's selected tile: it fades from the
    // tile it was on to the new one with the overview's fade, or at once.
    void moveHighlight(bool animated);
    // How much of the highlight a tile shows now, 0...1.
    double highlightShown(std::int64_t window) const;
    // The map as last laid out for the widget's size.
    const korvix_app::overview::OverviewMap& map();
    // Drops the layout: the strip, the titles or the size changed.
    void invalidate();

    // Each tile, as automation finds and clicks it.
    std::vector<desktop::PaintedElement> paintedElements() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    korvix_app::overview::OverviewModel& model_;
    std::optional<korvix_app::overview::OverviewMap> map_;
    double reveal_ = 1;
    std::optional<std::int64_t> pressed_;  // the tile under the press, 0 for the background
    std::int64_t highlightFrom_ = 0;  // the tile the highlight leaves
    std::int64_t highlightTo_ = 0;
    double highlightProgress_ = 1;
    motion::Tween highlightTween_;
};

}  // namespace korvix_ui::overview
