#pragma once
// One row of the panel drawn from its record: the leading icon (its symbol,
// the check column of a child row, or its glyph), the title, the detail, a
// check or a chevron, and the key caps, always left to right. It identifies
// itself as "popover." + the row id and reads as its title and detail.

#include <QString>
#include <optional>

#include "app/core/menu_panel/menu_popover_item.h"
#include "app/core/menu_panel/panel_sections.h"
#include "app/ui/panel/menu_row_button.h"

namespace korvix_ui::panel {

class PanelRow final : public MenuRowButton {
public:
    static constexpr int minimumHeight = 28;

    explicit PanelRow(QWidget* parent = nullptr);

    // Takes a row's record (its action stays with the panel) and the
    // highlighted id; repaints only when something shown changed.
    void present(const korvix_app::menu_panel::MenuPopoverItem& item, const std::optional<std::string>& highlighted);
    const QString& rowID() const { return id_; }
    const korvix_app::menu_panel::RowPresentation& presentation() const { return presentation_; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRect& content, bool onFill) override;

private:
    QString id_;
    QString title_;
    QString detail_;
    QString keycaps_;
    std::optional<QString> symbol_;
    korvix_app::menu_panel::RowGlyph glyph_ = korvix_app::menu_panel::RowGlyph::app;
    korvix_app::menu_panel::RowPresentation presentation_;
};

}  // namespace korvix_ui::panel
