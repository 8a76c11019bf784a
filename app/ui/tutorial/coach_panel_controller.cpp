/*
 * Builds the coach panel on demand, places it from the store's current state and takes it down in
 * steps: hide() starts the fade, and release() drops the panel when the fade ends. Timer and fade
 * callbacks may outlive the controller, so they hold a weak pointer to self_ and compare
 * generation_ before acting.
 */
#include "app/ui/tutorial/coach_panel_controller.h"

#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/core/overlays/overlay_layout.h"
#include "app/core/overlays/overlay_screen.h"
#include "app/core/store/app_store.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/tutorial/coach_view.h"

namespace korvix_ui::tutorial {

namespace {
namespace core = korvix_app;
using core::overlays::OverlayLayout;
}  // namespace

// weak_from_this yields a usable pointer only if the store is already owned by a shared_ptr. self_
// holds a pointer to this object, not ownership, and expires with it.
CoachPanelController::CoachPanelController(core::store::AppStore& store, overlays::OverlayContext context)
    : store_(store.weak_from_this()), context_(std::move(context)), self_(std::make_shared<CoachPanelController*>(this)) {}

CoachPanelController::~CoachPanelController() {
    if (finishedHide_ && context_.executor) context_.executor->cancel(finishedHide_);
    delete panel_;
}

bool CoachPanelController::reduced() const {
    auto store = store_.lock();
    return (store && store->settings().configuration.reducedMotion) || theme::systemLook().reduceMotion;
}

void CoachPanelController::make(core::store::AppStore& store) {
    panel_ = new overlays::HUDPanel({"overlay.coach", core::localization::L("Five moves tutorial"), radius,
                                     overlays::WindowLevel::floating + 1, false, false});
    root_ = new overlays::OverlayRoot(radius, store.settings().configuration.reducedMotion);
    std::weak_ptr<CoachPanelController*> weak = self_;
    std::weak_ptr<core::store::AppStore> weakStore = store_;
    CoachView::Hooks hooks;
    // The hooks capture a weak store and a copy of the announcer, so the view needs nothing from
    // the controller.
    hooks.skip = [weakStore] {
        if (auto s = weakStore.lock()) s->skipTutorial();
    };
    auto announce = context_.announce;
    hooks.announce = [announce](const std::string& text) {
        if (announce) announce(text, announcementPriority);
    };
    view_ = new CoachView(store, std::move(hooks));
    root_->setContent(view_);
    panel_->install(root_);
}

void CoachPanelController::show() {
    auto store = store_.lock();
    if (!store) return;
    // Raised before anything else, so a fade in progress no longer releases the panel. That panel
    // is still in panel_ and is simply presented again.
    ++generation_;
    if (finishedHide_) context_.executor->cancel(finishedHide_);
    finishedHide_ = {};
    if (!panel_) make(*store);
    position();
}

void CoachPanelController::update() {
    if (panel_) position();
}

void CoachPanelController::showFinished() {
    if (panel_) position();
    if (finishedHide_) context_.executor->cancel(finishedHide_);
    std::weak_ptr<CoachPanelController*> weak = self_;
    const std::uint64_t generation = generation_;
    // The timer id is cleared before hide() runs, so hide() does not cancel the timer that is just
    // firing.
    finishedHide_ = context_.executor->postAfter(core::runtime::seconds(finishedSeconds), [weak, generation] {
        auto self = weak.lock();
        if (!self) return;
        (*self)->finishedHide_ = {};
        if ((*self)->generation_ == generation) (*self)->hide();
    });
}

void CoachPanelController::position() {
    auto store = store_.lock();
    if (!store || !panel_) return;
    const auto screens = context_.currentScreens();
    const std::optional<core::ports::Screen> main = overlays::mainScreen(screens);
    const auto& state = store->live().state();
    const auto screen = core::overlays::OverlayScreen::target(state ? &*state : nullptr, screens, main,
                                                              context_.pointerLocation());
    if (!screen) return;
    root_->setReducedMotion(store->settings().configuration.reducedMotion);
    // The refresh must come before the height is read, since the new text decides it. The shared
    // frame is stored before refreshOverlays, so overlays laid out there see the coach's new
    // place.
    view_->refresh();
    const double height = OverlayLayout::coachHeight(double(view_->contentHeight()));
    const auto frame = OverlayLayout::coach({width, height}, screen->visibleFrame);
    context_.frames->coach = frame;
    panel_->present(overlays::desktopFrame(frame, overlays::mainScreenHeight(screens)), reduced());
    store->refreshOverlays();
}

void CoachPanelController::hide() {
    // The frame is given up at once, not at the end of the fade, so the refresh below already
    // counts the space as free.
    context_.frames->coach = std::nullopt;
    if (finishedHide_) context_.executor->cancel(finishedHide_);
    finishedHide_ = {};
    if (panel_) {
        std::weak_ptr<CoachPanelController*> weak = self_;
        const std::uint64_t generation = generation_;
        panel_->dismiss(reduced(), [weak, generation] {
            auto self = weak.lock();
            if (self && (*self)->generation_ == generation) (*self)->release();
        });
    }
    if (auto store = store_.lock()) store->refreshOverlays();
}

void CoachPanelController::release() {
    // Two hides without a show between them can both end here; the second finds no panel. Clearing
    // the pointers makes the next show build a new one.
    if (!panel_) return;
    panel_->releaseLater();
    panel_ = nullptr;
    root_ = nullptr;
    view_ = nullptr;
}

}  // namespace korvix_ui::tutorial
