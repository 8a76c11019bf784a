/*
 * Puts a change notice on the chosen screen or, with VoiceOver on, has it spoken. A request picks
 * the screen and goes to the driver, which calls back through the private presenter methods to
 * present, dismiss or close the panel. The panel is built on first use, reused for later notices
 * and dropped at close, when the panel, root and view pointers are cleared together. One tween
 * moves the view both up and down, so each new movement starts from the view's current landing
 * value or from 0.
 */
#include "app/ui/overlays/change_notice_controller.h"

#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/core/notices/change_notice_look.h"
#include "app/core/overlays/overlay_layout.h"
#include "app/core/overlays/overlay_screen.h"
#include "app/ui/overlays/change_notice_view.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::overlays {

namespace {

namespace core = korvix_app;
using core::notices::ChangeHUDTimeline;
using core::notices::ChangeNoticeLook;
using theme::Theme;

constexpr double noticeRadius = 22;

// The landing spring: response 0.38 s, damping 0.68, so it rises a little
// past its place and settles; it has come to rest within 0.6 s.
constexpr double springResponse = 0.38;
constexpr double springDamping = 0.68;
constexpr double springSettled = 0.6;

// Step response of an underdamped spring, 0 at the start and 1 at rest. With these constants it
// peaks near 1.05 after about 0.26 s, and by 0.6 s it is within 0.2 % of 1, so the switch to
// exactly 1 does not show.
double springAt(double seconds) {
    if (seconds >= springSettled) return 1;
    const double omega = 2 * 3.14159265358979323846 / springResponse;
    const double decay = springDamping * omega;
    const double damped = omega * std::sqrt(1 - springDamping * springDamping);
    return 1 - std::exp(-decay * seconds) * (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

// Control points at (0, 0) and (1, 1) make the curve a straight line. land() depends on that: it
// turns progress back into seconds for springAt(), and another curve would distort the spring.
Theme::Animation linear(double seconds) {
    Theme::Animation animation;
    animation.kind = Theme::Animation::Kind::curve;
    animation.seconds = seconds;
    animation.control1 = {0, 0};
    animation.control2 = {1, 1};
    return animation;
}

Theme::Animation easeIn(double seconds) {
    Theme::Animation animation = linear(seconds);
    animation.control1 = {0.42, 0};
    return animation;
}

}  // namespace

// The driver is made last because it takes the clock and executor from context_ and this object as
// its presenter. self_ is a lifetime token: posted callbacks hold it weakly and do nothing once
// the controller is gone.
ChangeNoticeController::ChangeNoticeController(OverlayContext context)
    : context_(std::move(context)), self_(std::make_shared<ChangeNoticeController*>(this)) {
    driver_ = std::make_unique<core::notices::ChangeNoticeDriver>(*context_.clock, *context_.executor,
                                                                  static_cast<ChangeNoticePresenter&>(*this));
}

// The driver goes first, while what it presents to still exists, and the tween stops before the
// panel is deleted because its step writes to view_.
ChangeNoticeController::~ChangeNoticeController() {
    if (landingTurn_) context_.executor->cancel(landingTurn_);
    driver_.reset();
    landing_.stop();
    delete panel_;
}

// With VoiceOver on, the driver is not involved and no panel appears. When no target screen is
// found, the request is dropped and a notice already up is left alone.
void ChangeNoticeController::show(const core::notices::ChangeHUDEvent& event,
                                  const core::engine_link::EngineState* state, bool reducedMotion,
                                  core::runtime::WallTime) {
    if (context_.voiceOver()) {
        if (context_.announce) context_.announce(ChangeNoticeLook::spoken(event), announcementPriority);
        return;
    }
    const auto screens = context_.currentScreens();
    const std::optional<core::ports::Screen> main = mainScreen(screens);
    const auto screen = core::overlays::OverlayScreen::target(state, screens, main, context_.pointerLocation());
    if (!screen) return;
    // Stored before the driver is called, because present() takes its placement from these members
    // and not from its arguments.
    visible_ = screen->visibleFrame;
    mainHeight_ = mainScreenHeight(screens);
    reducedSetting_ = reducedMotion;
    driver_->show(event, reducedMotion || theme::systemLook().reduceMotion);
}

void ChangeNoticeController::hide() { driver_->hide(); }

void ChangeNoticeController::makePanel() {
    panel_ = new HUDPanel({"overlay.change", core::localization::L("Change"), noticeRadius, WindowLevel::floating + 3,
                           false, true});
    root_ = new OverlayRoot(noticeRadius, reducedSetting_);
    view_ = new ChangeNoticeView;
    root_->setContent(view_);
    panel_->install(root_);
}

// The event is set before the size is worked out, since contentWidth() measures the event the view
// holds at that moment.
void ChangeNoticeController::present(const core::notices::ChangeHUDEvent& event,
                                     ChangeHUDTimeline::Presentation presentation, bool reduced) {
    if (panel_ == nullptr) makePanel();
    root_->setReducedMotion(reducedSetting_);
    view_->setEvent(event);
    const auto size = ChangeNoticeLook::panelSize(view_->contentWidth());
    const auto frame = core::overlays::OverlayLayout::changeHUD(size, visible_, {});
    const QRect placed = desktopFrame(frame, mainHeight_);

    if (presentation == ChangeHUDTimeline::Presentation::replace) {
        // Swapped in place; only content that had begun to sink rises again.
        if (!reduced && sinking_) land();
        panel_->present(placed, reduced);
        return;
    }
    if (!reduced) {
        // A tween still running from the previous notice would overwrite the 0 set below.
        landing_.stop();
        sinking_ = false;
        view_->setLanding(0);
        // From the next turn, so the lowered content is drawn first.
        if (landingTurn_) context_.executor->cancel(landingTurn_);
        std::weak_ptr<ChangeNoticeController*> weak = self_;
        landingTurn_ = context_.executor->postAfter(core::runtime::Duration::zero(), [weak] {
            if (auto self = weak.lock()) {
                (*self)->landingTurn_ = {};
                (*self)->land();
            }
        });
    }
    panel_->present(placed, reduced);
}

// Starts from the current landing value, so a notice caught while sinking rises from where it is.
// From 0.5, a spring value of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
void ChangeNoticeController::land() {
    if (view_ == nullptr) return;
    sinking_ = false;
    const double from = view_->landing();
    landing_.start(linear(springSettled), [this, from](double t) {
        view_->setLanding(from + (1 - from) * springAt(t * springSettled));
    });
}

// done is called even when there is no panel, so the caller is not left waiting for a dismissal
// that cannot happen.
void ChangeNoticeController::dismiss(bool reduced, std::function<void()> done) {
    if (panel_ == nullptr) {
        if (done) done();
        return;
    }
    if (!reduced) {
        // A landing still waiting for its turn would otherwise start the rise in the middle of the
        // sink.
        if (landingTurn_) context_.executor->cancel(landingTurn_);
        landingTurn_ = {};
        const double from = view_->landing();
        sinking_ = true;
        landing_.start(easeIn(0.22), [this, from](double p) { view_->setLanding(from * (1 - p)); });
    }
    panel_->dismiss(reduced, std::move(done));
}

void ChangeNoticeController::close() {
    if (landingTurn_) context_.executor->cancel(landingTurn_);
    landingTurn_ = {};
    // The tween's step uses view_ without a null check, so it has to stop before view_ is cleared
    // below.
    landing_.stop();
    sinking_ = false;
    if (panel_ == nullptr) return;
    panel_->releaseLater();
    panel_ = nullptr;
    root_ = nullptr;
    view_ = nullptr;
}

}  // namespace korvix_ui::overlays
