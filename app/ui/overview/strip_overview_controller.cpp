/*
 * Opens and closes the strip overview: it fills the model from the store, puts a panel on the
 * chosen screen and tears it down after the closing animation. A phase (open, closing, closed) and
 * a counter raised at each opening decide whether delayed work still applies. The reveal, the
 * title read and the end of the dismissal carry the counter's value from when they began and do
 * nothing if it has moved on. Callbacks hold weak pointers, so one that runs after the controller
 * is gone finds nothing to act on.
 */
#include "app/ui/overview/strip_overview_controller.h"

#include "app/core/overlays/overlay_screen.h"
#include "app/core/store/app_store.h"
#include "app/core/workspaces/workspace_names.h"
#include "app/ui/motion/motion.h"
#include "app/ui/overview/overview_panel.h"
#include "app/ui/overview/strip_overview_view.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::overview {

namespace core = korvix_app;
using core::engine_link::EngineState;
using core::overview::OverviewFieldCommand;
using core::store::AppStore;

namespace {

// The store is held only weakly until the task runs; from then on the local pointer keeps it alive
// until the command has finished.
core::runtime::Task<void> focusWindow(std::weak_ptr<AppStore> weak, std::int64_t window) {
    auto store = weak.lock();
    if (!store) co_return;
    korvix::json::Object args;
    args.set("id", korvix::json::Value(window));
    co_await store->command("focus-window", std::move(args));
}

// Titles read for one opening: laid over the ones the store had, and handed
// to the model only while that opening is still the open one.
core::runtime::Task<void> readTitles(std::weak_ptr<StripOverviewController> weak, std::uint64_t opening,
                                     core::runtime::Task<core::store::WindowTitles> read,
                                     core::store::WindowTitles cached,
                                     std::function<bool(StripOverviewController&, std::uint64_t)> current) {
    core::store::WindowTitles fetched = co_await std::move(read);
    // The controller is locked only after the read, so a slow read does not keep it alive.
    auto self = weak.lock();
    if (!self || !current(*self, opening)) co_return;
    // Fetched titles win and the others stay: cached 1 "A", 2 "B" with fetched 2 "C" gives 1 "A",
    // 2 "C".
    for (auto& [id, title] : fetched) cached[id] = std::move(title);
    self->model().updateTitles(std::move(cached));
}

}  // namespace

std::shared_ptr<StripOverviewController> StripOverviewController::make(overlays::OverlayContext context) {
    // The callbacks rely on weak_from_this, which works only when a shared pointer owns the
    // object.
    return std::shared_ptr<StripOverviewController>(new StripOverviewController(std::move(context)));
}

StripOverviewController::StripOverviewController(overlays::OverlayContext context) : context_(std::move(context)) {}

OverviewPanel* StripOverviewController::panel() const { return panel_; }
StripOverviewView* StripOverviewController::view() const { return view_; }

StripOverviewController::~StripOverviewController() {
    titleTask_.cancel();
    delete panel_.data();
}

void StripOverviewController::toggle(AppStore& store) {
    // Only the open phase closes; a toggle during the closing animation opens the overview again.
    if (phase_ == Phase::open) {
        close();
        return;
    }
    open(store);
}

// The model is loaded before the panel is presented, so the first drawing already has its content.
// Both early exits come before the model or the phase is touched, so a failed opening leaves
// things as they were.
void StripOverviewController::open(AppStore& store) {
    const auto& live = store.live();
    const auto& strip = live.strip(stripGap);
    if (!live.running() || !strip || strip->columns.empty()) {
        store.announceChange(core::notices::ChangeHUDEvent::Off{});
        return;
    }
    const EngineState& state = *live.state();
    const std::vector<core::ports::Screen> screens = context_.currentScreens();
    const std::optional<core::ports::Screen> main = overlays::mainScreen(screens);
    const auto screen = core::overlays::OverlayScreen::target(&state, screens, main, context_.pointerLocation());
    if (!screen) return;

    const bool appReduced = store.settings().configuration.reducedMotion;
    const bool reduced = appReduced || theme::systemLook().reduceMotion;
    // The model is told the app's own setting only; the system's is joined in here and again in
    // close().
    model_.setReducedMotion(appReduced);
    model_.setLanguage(store.settings().language);
    model_.load(*strip, store.titles());
    // A display is named as its screen is, else as the engine names it.
    model_.beginSearch(
        &state,
        [screens, displays = state.displays](std::int64_t id) -> std::string {
            // Screens and displays are captured by copy, so a later lookup does not depend on this
            // call's locals. The first match wins, and an unknown display gets an empty name.
            for (const auto& s : screens)
                if (std::int64_t(s.displayID) == id) return s.localizedName;
            for (const auto& d : displays)
                if (d.id == id) return d.name;
            return {};
        },
        core::workspaces::WorkspaceNames::byNumber(store.settings().workspaceNames));
    model_.setWorkspaces(store.workspaceSummary());
    installActions(store);

    // From here on, delayed work from earlier openings no longer matches.
    const std::uint64_t opening = ++opening_;
    // Before a new panel's first drawing: with reduced motion it shows revealed.
    model_.setShown(reduced);
    // A panel still closing is reused. Its callbacks are set afresh below, which matters because
    // close() clears onResignKey.
    if (!panel_) panel_ = makePanel();
    std::weak_ptr<StripOverviewController> weak = weak_from_this();
    panel_->onKey = [weak](core::overview::OverviewKeyPress key) {
        if (auto self = weak.lock()) self->model_.handle(key);
    };
    panel_->onCancel = [weak] {
        if (auto self = weak.lock()) self->model_.handle(OverviewFieldCommand::cancel);
    };
    // Another window taking the keyboard closes the overview.
    panel_->onResignKey = [weak] {
        if (auto self = weak.lock()) self->close();
    };
    motion::setMotionRoot(panel_, appReduced);
    // Set before presenting, because close() ignores calls in any other phase and a callback could
    // fire while the panel appears.
    phase_ = Phase::open;
    panel_->present(overlays::desktopFrame(screen->visibleFrame, overlays::mainScreenHeight(screens)), reduced);
    panel_->focusSearchField();
    // Revealed on a later turn, after the first drawing, so the content can
    // grow into place.
    if (!reduced && context_.executor) {
        context_.executor->post([weak, opening] {
            auto self = weak.lock();
            // If opening 3 is closed and reopened as 4 before this turn runs, the turn posted for
            // 3 does nothing.
            if (self && self->phase_ == Phase::open && self->opening_ == opening) self->model_.setShown(true);
        });
    }
    fetchTitles(store);
}

// The model belongs to the controller and stores these callbacks, so a strong pointer to the
// controller in them would keep it alive for good.
void StripOverviewController::installActions(AppStore& store) {
    std::weak_ptr<StripOverviewController> weak = weak_from_this();
    std::weak_ptr<AppStore> weakStore = store.weak_from_this();
    model_.onChoose = [weak, weakStore](std::int64_t window) {
        if (auto self = weak.lock()) self->close();
        // The overview is closed before the engine is asked.
        auto s = weakStore.lock();
        if (s && s->environment().executor) core::runtime::spawn(*s->environment().executor, focusWindow(weakStore, window));
    };
    model_.onSwitchWorkspace = [weak, weakStore](std::int64_t number) {
        if (auto self = weak.lock()) self->close();
        if (auto s = weakStore.lock()) s->switchWorkspace(number);
    };
    model_.onClose = [weak] {
        if (auto self = weak.lock()) self->close();
    };
}

void StripOverviewController::fetchTitles(AppStore& store) {
    // A read left from an earlier opening is dropped before a new one starts, even if none can
    // start.
    titleTask_.cancel();
    const auto& environment = store.environment();
    if (!environment.readTitles || !environment.executor) return;
    const auto& state = store.live().state();
    std::vector<EngineState::ManagedWindow> windows = state ? state->windows : std::vector<EngineState::ManagedWindow>{};
    titleTask_ = core::runtime::spawn(
        *environment.executor,
        readTitles(weak_from_this(), opening_, environment.readTitles(std::move(windows)), store.titles(),
                   [](StripOverviewController& self, std::uint64_t opening) {
                       return self.phase_ == Phase::open && self.opening_ == opening;
                   }));
}

// Starts the dismissal; the search and the panel are let go only when it ends. A second call finds
// the closing phase and returns, so several triggers may call this for one closing.
void StripOverviewController::close() {
    if (phase_ != Phase::open || !panel_) return;
    const bool reduced = model_.reducedMotion() || theme::systemLook().reduceMotion;
    model_.setShown(false);
    // Cleared before the dismissal, so that the panel losing the keyboard as it goes does not call
    // back.
    panel_->onResignKey = nullptr;
    titleTask_.cancel();
    phase_ = Phase::closing;
    std::weak_ptr<StripOverviewController> weak = weak_from_this();
    const std::uint64_t opening = opening_;
    panel_->dismiss(reduced, [weak, opening] {
        auto self = weak.lock();
        // Opened again meanwhile: that opening owns the panel now.
        if (!self || self->phase_ != Phase::closing || self->opening_ != opening) return;
        self->model_.endSearch();
        self->release();
        self->phase_ = Phase::closed;
    });
}

// Removes everything at once, without animation. The closed phase set here also makes a pending
// reveal or dismissal callback do nothing.
void StripOverviewController::hide() {
    titleTask_.cancel();
    if (panel_) {
        panel_->onResignKey = nullptr;
        panel_->hide();
        delete panel_.data();
    }
    panel_ = nullptr;
    view_ = nullptr;
    phase_ = Phase::closed;
    model_.endSearch();
}

void StripOverviewController::release() {
    if (!panel_) return;
    panel_->hide();
    // The panel may be the one calling back: it goes once that returns.
    panel_->deleteLater();
    // Forgotten right away, so the next opening builds a new panel instead of reusing one that is
    // due for deletion.
    panel_ = nullptr;
    view_ = nullptr;
}

OverviewPanel* StripOverviewController::makePanel() {
    auto* panel = new OverviewPanel();
    auto* view = new StripOverviewView(model_);
    // With its size hint ignored, the view takes whatever size the panel gives it.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    panel->install(view);
    view_ = view;
    return panel;
}

}  // namespace korvix_ui::overview
