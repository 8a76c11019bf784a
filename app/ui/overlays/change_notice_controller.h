#pragma once
// The change notice on screen: a small click-through pill near the bottom of
// the display the user works on, confirming what just changed. It lands with
// a little spring, holds, then sinks and fades by itself; a notice arriving
// while one shows takes its place. While VoiceOver runs it is spoken instead.
// Its timing is the notice driver's, on the injected clock and executor.

#include <memory>

#include "app/core/notices/change_notice_driver.h"
#include "app/core/store/service_interfaces.h"
#include "app/ui/motion/tween.h"
#include "app/ui/overlays/overlay_context.h"

namespace korvix_ui::overlays {

class ChangeNoticeView;
class HUDPanel;
class OverlayRoot;

class ChangeNoticeController final : public korvix_app::store::ChangeNoticePresenting,
                                     private korvix_app::notices::ChangeNoticePresenter {
public:
    // The announcement's priority: high.
    static constexpr int announcementPriority = 90;

    explicit ChangeNoticeController(OverlayContext context);
    ~ChangeNoticeController() override;

    // `now` is ignored: the notice's hold and its fade-out are both measured
    // on the context's clock, so a late call cannot cut a notice short.
    void show(const korvix_app::notices::ChangeHUDEvent& event, const korvix_app::engine_link::EngineState* state,
              bool reducedMotion, korvix_app::runtime::WallTime now) override;
    void hide() override;

    // The panel while a notice is up; none otherwise.
    HUDPanel* panel() const { return panel_; }
    ChangeNoticeView* view() const { return view_; }
    const korvix_app::notices::ChangeHUDTimeline& timeline() const { return driver_->timeline(); }

private:
    void present(const korvix_app::notices::ChangeHUDEvent& event,
                 korvix_app::notices::ChangeHUDTimeline::Presentation presentation, bool reduced) override;
    void dismiss(bool reduced, std::function<void()> done) override;
    void close() override;
    void makePanel();
    void land();

    OverlayContext context_;
    std::unique_ptr<korvix_app::notices::ChangeNoticeDriver> driver_;
    HUDPanel* panel_ = nullptr;
    OverlayRoot* root_ = nullptr;
    ChangeNoticeView* view_ = nullptr;
    motion::Tween landing_;
    // Where the notice being shown goes: the chosen screen's visible frame.
    korvix_app::geometry::Rect visible_;
    double mainHeight_ = 0;
    bool reducedSetting_ = false;
    bool sinking_ = false;
    korvix_app::runtime::TimerId landingTurn_;
    std::shared_ptr<ChangeNoticeController*> self_;
};

}  // namespace korvix_ui::overlays
