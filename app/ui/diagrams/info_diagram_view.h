#pragma once
// The before-and-after picture of one setting, shown above the explanation in
// an information popover: two small screens captioned "Before" and "After"
// with an arrow between them, always left to right, drawn from the fixed
// frames and hidden from assistive technologies (the text says it all).

#include <QWidget>

#include "app/core/diagrams/info_diagram.h"

namespace korvix_ui::diagrams {

class InfoDiagramView final : public QWidget {
public:
    static constexpr int surfaceWidth = 112;
    static constexpr int surfaceHeight = 70;

    explicit InfoDiagramView(korvix_app::diagrams::InfoDiagram diagram, QWidget* parent = nullptr);
    korvix_app::diagrams::InfoDiagram diagram() const { return diagram_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    korvix_app::diagrams::InfoDiagram diagram_;
};

}  // namespace korvix_ui::diagrams
