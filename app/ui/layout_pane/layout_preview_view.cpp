/*
 * Lays a miniature strip over a backdrop and keeps both at the size of the widget. The miniature
 * draws the model that the current preview yields, and setPreview() hands it a new one.
 */
#include "app/ui/layout_pane/layout_preview_view.h"

#include "app/ui/design/strip_stage.h"

namespace korvix_ui::layout_pane {

namespace {

design::StripStage::Options stageOptions() {
    design::StripStage::Options options;
    options.iconSize = 20;
    options.showsNames = false;
    options.screenShare = 0.78;
    options.branded = true;
    return options;
}

}  // namespace

LayoutPreviewView::LayoutPreviewView(korvix_app::layout_pane::LayoutPreview preview, QWidget* parent)
    : QWidget(parent), preview_(preview) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Created before the stage, so it lies behind it: later siblings are drawn on top.
    ground_ = new design::StageGround(8, this);
    stage_ = new design::StripStage(preview_.model(), stageOptions(), this);
    stage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The miniature names itself for the minimap; here it is decoration.
    stage_->setAccessibleName(QString());
}

void LayoutPreviewView::setPreview(const korvix_app::layout_pane::LayoutPreview& preview) {
    // Refreshes also come for settings that do not alter the picture; an equal preview must not
    // disturb the stage.
    if (preview == preview_) return;
    preview_ = preview;
    stage_->setModel(preview_.model());
}

void LayoutPreviewView::resizeEvent(QResizeEvent*) {
    // There is no layout, since the two children overlap on the same rectangle.
    ground_->setGeometry(rect());
    stage_->setGeometry(rect());
}

}  // namespace korvix_ui::layout_pane
