#pragma once
// The compact miniature of a strip: every column side by side (one above the
// other for a vertical strip), filling the length in proportion to their
// widths, the viewport ignored. With a select action its tiles are buttons
// ("strip.window.<id>"); with a move action a column can be dragged along the
// row: the others make room, a brand line marks the gap, and the drop asks
// for the column's window at its new 1-based place (the model itself changes
// only when the caller sends a new one). Fixed layouts (spatial frames) draw
// each column at its frame and cannot be reordered.
//
//   StripPreview::Options options;
//   options.onSelect = [](std::int64_t windowID) { ... };
//   options.onMove = [](std::int64_t windowID, std::int64_t position) { ... };
//   auto* preview = new StripPreview(model, options, parent);
//   preview->setModel(next);  // glides to the new order

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/core/runtime/executor.h"
#include "app/core/strip/strip_model.h"
#include "app/core/strip/strip_preview_layout.h"
#include "app/ui/design/rect_glide.h"
#include "app/ui/motion/tween.h"

namespace korvix_ui::design {

class StripTileButton;

class StripPreview : public QWidget {
    Q_OBJECT

public:
    using SelectAction = std::function<void(std::int64_t windowID)>;
    using MoveAction = std::function<void(std::int64_t windowID, std::int64_t position)>;
    using Drag = korvix_app::strip::StripPreviewLayout::Drag;

    struct Options {
        double spacing = 6;        // between columns along the axis
        double iconSize = 24;      // the largest icon in a tile
        bool showsChrome = true;   // window-control dots where tiles have room
        SelectAction onSelect;     // none: tiles are not buttons
        MoveAction onMove;         // none: columns cannot be dragged
        bool fadesEnds = false;    // the outer 9 % at each end fade out (inside a strip stage)
    };

    // How far the pointer must move before a press becomes a drag.
    static constexpr double dragThreshold = 6;

    StripPreview(korvix_app::strip::StripModel model, Options options, QWidget* parent = nullptr);
    ~StripPreview() override;

    void setModel(korvix_app::strip::StripModel model);
    const korvix_app::strip::StripModel& model() const { return model_; }
    std::optional<Drag> drag() const { return drag_; }
    // A click right after a drag selects nothing.
    bool justDragged() const { return justDragged_; }
    // The drop line as drawn now: it fades in and out (and glides from gap to
    // gap) with the other columns, at once when motion is reduced.
    double dropLineOpacity() const { return lineOpacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool spatial() const;
    std::vector<double> lengths() const;
    std::optional<std::int64_t> target() const;
    std::optional<std::int64_t> columnAt(QPointF point) const;
    QRectF restRect(std::size_t column) const;
    // Where column `i` is drawn now: its place, the room it makes and the
    // drag's scale included.
    QRectF shownRect(std::size_t column) const;
    double leadingEdge() const;
    // Where the drop line belongs along the axis, none when a drop would move nothing.
    std::optional<double> dropLineAt() const;

    void relayout(bool animated, RectGlide::Targets startFrom = {});
    void placeButtons();
    void paintContent(QPainter& painter);

    // The drag gesture, shared by the preview and its tile buttons.
    void pressAt(QPointF point);
    bool moveTo(QPointF point);  // true while dragging
    bool releaseAt(QPointF point);
    void retargetOffsets(bool animated);

    korvix_app::strip::StripModel model_;
    Options options_;
    QSize laidOutSize_;  // a hidden widget gets no resize event until shown
    std::vector<korvix_app::geometry::Rect> rest_;  // flowing layout, at rest
    RectGlide glide_;

    struct Press {
        std::int64_t column = 0;
        QPointF at;
    };
    std::optional<Press> press_;
    std::optional<Drag> drag_;
    std::optional<std::int64_t> shownTarget_;
    std::vector<double> fromOffsets_, toOffsets_, shownOffsets_;
    // The dragged column stands lifted (1) and settles back (to 0) after the drop.
    std::optional<std::int64_t> lifted_;
    double lift_ = 0;
    double lineOpacity_ = 0;
    double lineAt_ = 0;
    motion::Tween offsetTween_;
    bool justDragged_ = false;
    korvix_app::runtime::TimerId justDraggedReset_;

    std::map<std::int64_t, QPointer<StripTileButton>> buttons_;
};

}  // namespace korvix_ui::design
