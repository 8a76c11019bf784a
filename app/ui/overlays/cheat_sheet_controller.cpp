/*
 * Shows and hides the shortcut sheet and tells others when its visibility changes. The phase
 * decides what a toggle does: a showing sheet is hidden, while a hidden or fading one is shown.
 * The close button and the auto-hide timer both end in hide(), which starts the fade and leaves
 * the cleanup to release() once the fade is done. The panel is built on demand, and its three
 * pointers are set and cleared together.
 */
#include "app/ui/overlays/cheat_sheet_controller.h"

#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/core/overlays/overlay_layout.h"
#include "app/core/overlays/overlay_screen.h"
#include "app/ui/overlays/cheat_sheet_view.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::overlays {

namespace {

namespace core = korvix_app;
using core::overlays::OverlayLayout;

constexpr double sheetRadius = 18;
// Room kept free above and below the sheet on a short screen.
constexpr double verticalRoom = 80;

}  // namespace

// self_ is held weakly by the timer, the close button and the fade callback, so one that fires
// after the controller is gone does nothing.
CheatSheetController::CheatSheetController(OverlayContext context)
    : context_(std::move(context)), self_(std::make_shared<CheatSheetController*>(this)) {}

CheatSheetController::~CheatSheetController() {
    if (autoHide_) context_.executor->cancel(autoHide_);
    delete panel_;
}

// The new callback is stored first, so the change made by this very call is already reported to
// it.
void CheatSheetController::toggle(const std::vector<core::settings::ShortcutBinding>& bindings, bool reducedMotion,
                                  const core::engine_link::EngineState* state,
                                  std::function<void()> onVisibilityChange) {
    onVisibilityChange_ = std::move(onVisibilityChange);
    if (phase_ == Phase::showing) {
        hide();
        return;
    }
    show(bindings, reducedMotion, state);
}

void CheatSheetController::makePanel() {
    panel_ = new HUDPanel({"overlay.cheatsheet", core::localization::L("Shortcut cheat sheet"), sheetRadius,
                           WindowLevel::floating + 2, false, false});
    root_ = new OverlayRoot(sheetRadius, reducedSetting_);
    std::weak_ptr<CheatSheetController*> weak = self_;
    view_ = new CheatSheetView([weak] {
        if (auto self = weak.lock()) (*self)->hide();
    });
    root_->setContent(view_);
    panel_->install(root_);
}

// Without a target screen it returns before changing anything, so the phase stays as it was and
// nobody is notified.
void CheatSheetController::show(const std::vector<core::settings::ShortcutBinding>& bindings, bool reducedMotion,
                                const core::engine_link::EngineState* state) {
    const auto screens = context_.currentScreens();
    const std::optional<core::ports::Screen> main = mainScreen(screens);
    const auto screen = core::overlays::OverlayScreen::target(state, screens, main, context_.pointerLocation());
    if (!screen) return;
    const bool reduced = reducedMotion || theme::systemLook().reduceMotion;
    // Only the caller's wish is kept. hide() combines it with the system setting again, so a
    // system change made while the sheet is up still counts.
    reducedSetting_ = reducedMotion;
    if (panel_ == nullptr) makePanel();
    root_->setReducedMotion(reducedMotion);

    const auto& visible = screen->visibleFrame;
    const double width = OverlayLayout::cheatSheetWidth(visible.width);
    // The width comes first because the sheet's height depends on it. load() also drops any
    // earlier height limit, so naturalHeight() reports the whole sheet.
    view_->load(bindings, int(width));
    double height = view_->naturalHeight();
    // A screen too short for the sheet: it scrolls within what is left (at least a point).
    const double room = std::max(1.0, visible.height - verticalRoom);
    // On a visible height of 600 the room is 520: a sheet of 700 scrolls within 520, while one of
    // 400 keeps its height.
    if (room < height) {
        view_->setMaxHeight(int(room));
        height = room;
    }

    // Set before the notification, so a callback that reads phase() finds the sheet showing.
    phase_ = Phase::showing;
    visibilityChanged(true);
    const auto frame = OverlayLayout::cheatSheet({width, std::ceil(height)}, visible, context_.frames->coach);
    panel_->present(desktopFrame(frame, mainScreenHeight(screens)), reduced);

    // Showing the sheet again cancels the old timer, so it gets its full 12 seconds and is not cut
    // short by the earlier one.
    if (autoHide_) context_.executor->cancel(autoHide_);
    autoHide_ = {};
    if (context_.voiceOver()) return;
    std::weak_ptr<CheatSheetController*> weak = self_;
    autoHide_ = context_.executor->postAfter(core::runtime::seconds(autoHideSeconds), [weak] {
        if (auto self = weak.lock()) {
            (*self)->autoHide_ = {};
            (*self)->hide();
        }
    });
}

// Visibility is reported as off when the fade starts, not when it ends. With no panel there is
// nothing to fade, and the phase goes straight to hidden.
void CheatSheetController::hide() {
    if (autoHide_) context_.executor->cancel(autoHide_);
    autoHide_ = {};
    visibilityChanged(false);
    if (panel_ == nullptr) {
        phase_ = Phase::hidden;
        return;
    }
    phase_ = Phase::hiding;
    const bool reduced = reducedSetting_ || theme::systemLook().reduceMotion;
    std::weak_ptr<CheatSheetController*> weak = self_;
    panel_->dismiss(reduced, [weak] {
        if (auto self = weak.lock()) (*self)->release();
    });
}

void CheatSheetController::visibilityChanged(bool visible) {
    // Written before the callback runs, so whoever reads the shared flag from there gets the new
    // value.
    context_.frames->cheatSheetVisible = visible;
    if (onVisibilityChange_) onVisibilityChange_();
}

void CheatSheetController::release() {
    phase_ = Phase::hidden;
    if (panel_ == nullptr) return;
    // This runs inside the panel's own dismissal callback, so the panel is released later and not
    // deleted while it may still be executing. The next show() builds a new one.
    panel_->releaseLater();
    panel_ = nullptr;
    root_ = nullptr;
    view_ = nullptr;
}

}  // namespace korvix_ui::overlays
