#pragma once
// The shortcut cheat sheet's content: a title with a close button, then the
// user's shortcuts in columns by group (Focus, Move, Layout, Windows,
// Workspaces), four to a row on a wide sheet and two on a narrow one, each
// action as its title over its key caps. Reloaded at every showing; when the
// screen is too short for it, it scrolls within the height it is given.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/settings/shortcut_binding.h"

class QScrollArea;

namespace korvix_ui::overlays {

class CheatSheetView final : public QWidget {
public:
    static constexpr int padding = 24;
    static constexpr int columnSpacing = 24;

    explicit CheatSheetView(std::function<void()> dismiss, QWidget* parent = nullptr);

    // Builds the sheet for the bindings at exactly `width` points, at its
    // natural height (no cap).
    void load(const std::vector<korvix_app::settings::ShortcutBinding>& bindings, int width);
    // The height the loaded sheet needs at its width.
    int naturalHeight() const;
    // Caps the height; the content scrolls within it. None: the natural height.
    void setMaxHeight(std::optional<int> height);
    std::optional<int> maxHeight() const { return maxHeight_; }
    // The columns of the loaded sheet per row: 4 or 2.
    int columnsPerRow() const { return perRow_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    std::function<void()> dismiss_;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::optional<int> maxHeight_;
    int perRow_ = 4;
};

}  // namespace korvix_ui::overlays
