#pragma once
// A grid that makes as many equal columns as fit at a minimum width (no
// maximum), items filling their cell's width and centred in their row's
// height, rows as high as their tallest item at that width.
//
//   auto* grid = new AdaptiveGridLayout(145, 8);
//   grid->addWidget(button);

#include <QLayout>
#include <vector>

namespace korvix_ui::tutorial {

class AdaptiveGridLayout final : public QLayout {
public:
    AdaptiveGridLayout(double minimumColumnWidth, double spacing, QWidget* parent = nullptr);
    ~AdaptiveGridLayout() override;

    // How many columns fit in `width`: at least one.
    int columnsFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int arrange(const QRect& rect, bool apply) const;

    double minimumColumnWidth_;
    double spacing_;
    std::vector<QLayoutItem*> items_;
};

}  // namespace korvix_ui::tutorial
