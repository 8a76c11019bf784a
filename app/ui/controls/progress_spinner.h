#pragma once
// A small indeterminate progress mark (a ring with a brighter arc), for a row
// whose work runs in the store. Decorative: the row around it says what runs.

#include <QWidget>

namespace korvix_ui::controls {

class ProgressSpinner final : public QWidget {
public:
    explicit ProgressSpinner(int side = 16, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {side_, side_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int side_;
};

}  // namespace korvix_ui::controls
