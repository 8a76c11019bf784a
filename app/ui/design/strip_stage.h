#pragma once
// The faithful miniature of one display's strip: a rounded screen stands for
// the display's visible area and every column is drawn at its true place and
// length against it; columns scrolled off the display run past the screen's
// edges (dimmed when half or more is off) and fade out towards the stage's
// ends. Stacks show as stacked tiles, a tabbed column as one tile with a
// count, the focused window highlighted, and in the branded style a soft
// glow lies under it. Changes of the strip glide (at once under reduced
// motion). Without a viewport the compact StripPreview stands in.
//
//   StripStage::Options options;
//   options.showsNames = true;
//   options.branded = true;
//   options.onSelect = [](std::int64_t windowID) { ... };  // tiles become buttons
//   auto* stage = new StripStage(model, options, parent);
//   stage->setModel(next);

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "app/core/strip/stage_layout.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/design/rect_glide.h"
#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::design {

class StripPreview;
class StripTileButton;

class StripStage : public QWidget {
    Q_OBJECT

public:
    using SelectAction = std::function<void(std::int64_t windowID)>;

    struct Options {
        double iconSize = 28;               // the largest icon in a tile
        bool showsNames = false;            // tiles may show the application's name
        std::optional<double> screenShare;  // of the stage's length; none: the stage chooses
        bool branded = false;               // raised screen, brand outline and glow, lighter dimming
        SelectAction onSelect;              // none: tiles are not buttons
    };

    StripStage(korvix_app::strip::StripModel model, Options options, QWidget* parent = nullptr);

    void setModel(korvix_app::strip::StripModel model);
    const korvix_app::strip::StripModel& model() const { return model_; }
    // The geometry of the last layout; none while the preview stands in.
    const std::optional<korvix_app::strip::StageLayout>& stageLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout(bool animated);
    void placeButtons();
    void paintStage(QPainter& painter);
    QRectF shownRect(const korvix_app::strip::StripModel::Column& column) const;

    korvix_app::strip::StripModel model_;
    Options options_;
    QSize laidOutSize_;  // a hidden widget gets no resize event until shown
    std::optional<korvix_app::strip::StageLayout> layout_;
    RectGlide glide_;
    QPointer<StripPreview> preview_;
    std::map<std::int64_t, QPointer<StripTileButton>> buttons_;
};

// The backdrop containers put behind a stage: a rounded card in a soft
// gradient (solid when transparency is reduced) with a faint border.
// Decorative; hidden from accessibility.
class StageGround : public QWidget {
    Q_OBJECT

public:
    explicit StageGround(double radius = 14, QWidget* parent = nullptr);
    static void paint(QPainter& painter, const QRectF& rect, double radius, const theme::Appearance& look,
                      bool opaque);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
};

}  // namespace korvix_ui::design
