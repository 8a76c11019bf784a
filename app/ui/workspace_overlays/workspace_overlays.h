#pragma once
// The overlays over the managed windows, kept in step with each engine state:
// a tab strip over every tabbed column of more than one window, and the
// workspace minimap while the user navigates (or always, as the user chose).
// What shows where is decided by the overlay plan; this controller keeps one
// panel per tab strip and one for the minimap, assigns their models only what
// changed and presents a panel only when it must move or come back. The same
// state, screens and flags as last time change nothing at all.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/store/service_interfaces.h"
#include "app/core/workspace_overlays/minimap_model.h"
#include "app/core/workspace_overlays/overlay_plan.h"
#include "app/core/workspace_overlays/tab_strip_model.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_context.h"

namespace korvix_ui::workspace_overlays {

class WorkspaceOverlays final : public korvix_app::store::OverlayPresenting {
public:
    using Focus = std::function<void(std::int64_t window)>;

    struct TabPanel {
        QPointer<overlays::HUDPanel> panel;
        std::shared_ptr<korvix_app::workspace_overlays::TabStripModel> model;
        std::optional<QRect> shownAt;  // where it was last presented, while it shows
    };

    WorkspaceOverlays(overlays::OverlayContext context, Focus focus);
    ~WorkspaceOverlays() override;

    void update(const korvix_app::engine_link::EngineState* state, bool minimapVisible, bool minimapClickable,
                const korvix_app::store::WindowTitles& titles) override;
    void hide() override { close(); }
    void close() override;
    void setReducedMotion(bool reduced) override;
    void setControls(std::optional<korvix_app::store::MinimapControls> controls) override;
    void setTabActions(std::optional<korvix_app::store::TabActions> actions) override;

    const std::map<std::string, TabPanel>& tabs() const { return tabs_; }
    overlays::HUDPanel* minimapPanel() const { return minimapPanel_; }
    korvix_app::workspace_overlays::MinimapModel& minimapModel() { return minimapModel_; }
    // Panels presented (shown, moved or brought back) since the start.
    std::uint64_t presents() const { return presents_; }

private:
    bool reduced() const;
    void updateTabs(const korvix_app::workspace_overlays::OverlayPlan& plan, const korvix_app::store::WindowTitles& titles,
                    const std::vector<korvix_app::ports::Screen>& screens);
    void updateMinimap(const std::optional<korvix_app::workspace_overlays::MinimapPlan>& plan,
                       const std::vector<korvix_app::ports::Screen>& screens);
    TabPanel makeTabPanel();
    overlays::HUDPanel* makeMinimapPanel();
    void present(overlays::HUDPanel& panel, std::optional<QRect>& shownAt, const QRect& frame);

    overlays::OverlayContext context_;
    Focus focus_;
    bool reducedMotion_ = false;
    std::optional<korvix_app::store::TabActions> tabActions_;
    std::map<std::string, TabPanel> tabs_;
    QPointer<overlays::HUDPanel> minimapPanel_;
    std::optional<QRect> minimapShownAt_;
    korvix_app::workspace_overlays::MinimapModel minimapModel_;
    std::uint64_t presents_ = 0;

    // What the last update was given, to tell an unchanged one.
    struct Inputs {
        std::optional<korvix_app::engine_link::EngineState> state;
        korvix_app::workspace_overlays::OverlayInputs overlay;
        korvix_app::store::WindowTitles titles;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> last_;
};

}  // namespace korvix_ui::workspace_overlays
