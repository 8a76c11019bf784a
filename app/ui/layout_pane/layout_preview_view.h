#pragma once
// The picture at the top of the Layout pane: the layout settings as a strip
// miniature on the stage backdrop, 156 points tall, gliding to each new
// picture (at once under reduced motion). Decoration only: it takes no
// clicks and assistive technologies skip it.

#include <QWidget>

#include "app/core/layout_pane/layout_preview.h"

namespace korvix_ui::design {
class StageGround;
class StripStage;
}  // namespace korvix_ui::design

namespace korvix_ui::layout_pane {

class LayoutPreviewView final : public QWidget {
public:
    static constexpr int height = 156;

    explicit LayoutPreviewView(korvix_app::layout_pane::LayoutPreview preview, QWidget* parent = nullptr);

    // Glides to the new picture when it differs.
    void setPreview(const korvix_app::layout_pane::LayoutPreview& preview);
    const korvix_app::layout_pane::LayoutPreview& preview() const { return preview_; }
    design::StripStage* stage() const { return stage_; }
    QSize sizeHint() const override { return {480, height}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    korvix_app::layout_pane::LayoutPreview preview_;
    design::StageGround* ground_ = nullptr;
    design::StripStage* stage_ = nullptr;
};

}  // namespace korvix_ui::layout_pane
