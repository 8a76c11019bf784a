#pragma once
// The tutorial's coach on screen: a panel of 400 points near the bottom of
// the screen the user works on (one level above the floating panels, never
// taking the keyboard), sized to its content within 76 to 180 points. It is
// made on the first show, placed again for each engine state, shows the
// closing sentence after the fifth move and hides 4 seconds later; Skip and
// quitting hide it at once. While it stands, the shared overlay frames hold
// its frame so the cheat sheet and the minimap keep clear of it.
//
// A later show wins over an earlier pending hide: the delayed hide after the
// last move, and the end of a fade-out, act only when nothing was shown since.

#include <cstdint>
#include <memory>

#include "app/core/store/service_interfaces.h"
#include "app/ui/overlays/overlay_context.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_ui::overlays {
class HUDPanel;
class OverlayRoot;
}  // namespace korvix_ui::overlays

namespace korvix_ui::tutorial {

class CoachView;

class CoachPanelController final : public korvix_app::store::CoachPresenting {
public:
    static constexpr double width = 400;
    static constexpr double radius = 18;
    static constexpr double finishedSeconds = 4;
    static constexpr int announcementPriority = 90;

    CoachPanelController(korvix_app::store::AppStore& store, overlays::OverlayContext context);
    ~CoachPanelController() override;

    void show() override;
    void update() override;
    void showFinished() override;
    void hide() override;

    overlays::HUDPanel* panel() const { return panel_; }
    CoachView* view() const { return view_; }

private:
    void make(korvix_app::store::AppStore& store);
    void position();
    void release();
    bool reduced() const;

    std::weak_ptr<korvix_app::store::AppStore> store_;
    overlays::OverlayContext context_;
    overlays::HUDPanel* panel_ = nullptr;
    overlays::OverlayRoot* root_ = nullptr;
    CoachView* view_ = nullptr;
    // Raised by every show: a hide scheduled or a fade begun before it no longer acts.
    std::uint64_t generation_ = 0;
    korvix_app::runtime::TimerId finishedHide_;
    std::shared_ptr<CoachPanelController*> self_;
};

}  // namespace korvix_ui::tutorial
