#pragma once
// The workspace minimap: the current strip in miniature with the current
// workspace's badge when workspaces other than the first are in use. When it
// takes clicks, a click on a window focuses it; with the store's commands it
// also offers an options button and a context menu (pause or turn on,
// settings, quit) and lets a column be dragged to a new place. It stacks
// along the strip's axis and always reads left to right (top to bottom).

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/core/signals/signal.h"
#include "app/core/workspace_overlays/minimap_model.h"

class QBoxLayout;
class QMenu;

namespace korvix_ui::design {
class StripPreview;
}
namespace korvix_ui::workspaces {
class WorkspaceBadge;
}

namespace korvix_ui::workspace_overlays {

// The "…" button; its identifier is "overlay.minimap.options".
class MinimapOptionsButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MinimapOptionsButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }
    // Where the menu opens: at the pointer that clicked, in global
    // coordinates; under the button when it was pressed without one.
    QPoint menuPosition() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hovering_ = false;
    std::optional<QPoint> releasedAt_;  // while the click it ends is handled
};

class MinimapView final : public QWidget {
    Q_OBJECT
public:
    using Select = std::function<void(std::int64_t window)>;

    MinimapView(korvix_app::workspace_overlays::MinimapModel& model, Select onSelect, QWidget* parent = nullptr);

    design::StripPreview* preview() const { return preview_; }
    workspaces::WorkspaceBadge* badge() const { return badge_; }
    MinimapOptionsButton* optionsButton() const { return options_; }
    // The menu of the options button and of a right click, filled now.
    void fillMenu(QMenu& menu) const;
    // The menu shown at a point of the desktop; it deletes itself when closed.
    QMenu* popUpMenu(const QPoint& globalPosition);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void sync();

    korvix_app::workspace_overlays::MinimapModel& model_;
    Select onSelect_;
    korvix_app::signals::Connection connection_;
    QBoxLayout* row_ = nullptr;
    workspaces::WorkspaceBadge* badge_ = nullptr;
    design::StripPreview* preview_ = nullptr;
    MinimapOptionsButton* options_ = nullptr;
    bool previewSelects_ = false;
    bool previewReorders_ = false;
};

}  // namespace korvix_ui::workspace_overlays
