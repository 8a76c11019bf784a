#pragma once
// One selectable layout mode: its pictogram over its title on a raised card,
// bordered in the brand colour when it is the mode in force. A card may show
// a preview widget in place of the pictogram (as wide as the card inside its
// padding, 56 to 128 points high as the width allows); clicks go to the card.

#include <QAbstractButton>

#include "app/core/settings/configuration_types.h"

namespace korvix_ui::layout_picker {

class LayoutModeCard final : public QAbstractButton {
public:
    static constexpr double radius = 9;
    static constexpr double padding = 8;

    LayoutModeCard(korvix_app::settings::LayoutMode mode, QSize glyphSize, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    bool hovering() const { return hovering_; }
    korvix_app::settings::LayoutMode mode() const { return mode_; }
    // The card takes the preview (and its clicks) and drops the pictogram.
    void setPreview(QWidget* preview);
    QWidget* preview() const { return preview_; }
    void setCornerRadius(double radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return preview_ != nullptr; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;
    QRectF pictureRect(double width) const;

    korvix_app::settings::LayoutMode mode_;
    QSize glyphSize_;
    QString title_;
    bool selected_ = false;
    bool hovering_ = false;
    QWidget* preview_ = nullptr;
    double cornerRadius_ = radius;
};

}  // namespace korvix_ui::layout_picker
