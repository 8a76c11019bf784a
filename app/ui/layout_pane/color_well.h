#pragma once
// A colour well: a small rounded swatch of the chosen colour that opens the
// colour panel (no opacity offered) when clicked. The owner shows its
// model's colour with setColor and hears the user's choice, already in sRGB;
// a colour that cannot be expressed in sRGB is never handed on.

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>
#include <functional>

namespace korvix_ui::layout_pane {

class ColorWell final : public QAbstractButton {
public:
    ColorWell(QColor color, std::function<void(const QColor&)> onChoose, QWidget* parent = nullptr);

    // The model's colour; never calls back.
    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    // As the user's choice in the panel.
    void choose(const QColor& chosen);
    // The open panel, else none.
    QColorDialog* panel() const { return panel_; }
    QSize sizeHint() const override { return {44, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openPanel();

    QColor color_;
    std::function<void(const QColor&)> onChoose_;
    QPointer<QColorDialog> panel_;
};

}  // namespace korvix_ui::layout_pane
