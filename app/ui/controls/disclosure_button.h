#pragma once
// The title of a group that opens and closes: a chevron (right while closed,
// down while open) and the title, checkable (checked = open).

#include <QAbstractButton>

namespace korvix_ui::controls {

class DisclosureButton final : public QAbstractButton {
public:
    explicit DisclosureButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    QString title_;
};

}  // namespace korvix_ui::controls
