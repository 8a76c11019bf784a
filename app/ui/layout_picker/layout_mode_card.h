#pragma once
// One selectable layout mode: its pictogram over its title on a raised card,
// bordered in the brand colour when it is the mode in force.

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;

    korvix_app::settings::LayoutMode mode_;
    QSize glyphSize_;
    QString title_;
    bool selected_ = false;
    bool hovering_ = false;
};

}  // namespace korvix_ui::layout_picker
