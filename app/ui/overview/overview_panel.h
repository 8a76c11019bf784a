#pragma once
// The strip overview's panel: the one overlay panel that takes the keyboard.
// Keys that reach the panel itself (not the search field) go to `onKey` as
// the desktop's virtual key codes, Escape to `onCancel`; none travels further
// or makes the application beep.

#include <QKeyEvent>
#include <functional>
#include <optional>

#include "app/core/overview/overview_model.h"
#include "app/ui/overlays/hud_panel.h"

namespace korvix_ui::overview {

class OverviewSearchField;

class OverviewPanel final : public overlays::HUDPanel {
    Q_OBJECT
public:
    OverviewPanel();

    std::function<void(korvix_app::overview::OverviewKeyPress)> onKey;
    std::function<void()> onCancel;

    // The first search field in the panel, depth first; none without one.
    OverviewSearchField* searchField() const;
    // Gives the search field the keyboard.
    void focusSearchField();

    // The virtual key code of a key the overview reads; none for the others.
    static std::optional<korvix_app::overview::OverviewKeyPress> keyPress(const QKeyEvent& event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace korvix_ui::overview
