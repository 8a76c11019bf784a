/*
 * Puts the tab strips and the minimap on screen as floating panels. update() gathers its inputs,
 * returns early when they equal those kept in last_, and otherwise asks OverlayPlan what to show.
 * An inactive plan closes everything; an active one goes to updateTabs() and updateMinimap(),
 * which fill the models and then let present() place the panels. Clearing last_ is how other
 * methods force the next update() to do its full work.
 */
#include "app/ui/workspace_overlays/workspace_overlays.h"

#include <set>

#include "app/core/localization/localizer.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/workspace_overlays/minimap_view.h"
#include "app/ui/workspace_overlays/tab_strip_view.h"

namespace korvix_ui::workspace_overlays {

namespace core = korvix_app;
using core::engine_link::EngineState;
using core::localization::L;
using core::workspace_overlays::MinimapPlan;
using core::workspace_overlays::OverlayPlan;
using core::workspace_overlays::TabStripModel;

namespace {

constexpr double tabRadius = 8;
constexpr double minimapRadius = 18;

}  // namespace

WorkspaceOverlays::WorkspaceOverlays(overlays::OverlayContext context, Focus focus)
    : context_(std::move(context)), focus_(std::move(focus)) {}

// Deletes the panels while the members still exist, because the minimap view was built over
// minimapModel_.
WorkspaceOverlays::~WorkspaceOverlays() { close(); }

// Either source is enough: the flag given to setReducedMotion() or the system's setting.
// Presenting and dismissing use this combined answer, while the models and overlay roots are given
// reducedMotion_ alone.
bool WorkspaceOverlays::reduced() const { return reducedMotion_ || theme::systemLook().reduceMotion; }

void WorkspaceOverlays::update(const EngineState* state, bool minimapVisible, bool minimapClickable,
                               const core::store::WindowTitles& titles) {
    core::workspace_overlays::OverlayInputs inputs;
    inputs.minimapVisible = minimapVisible;
    inputs.minimapClickable = minimapClickable;
    // Read back from the model, so setControls() influences the plan without being a parameter
    // here.
    inputs.minimapHasControls = minimapModel_.controls().has_value();
    // Without a frames object the cheat sheet and coach inputs keep their defaults.
    if (context_.frames) {
        inputs.cheatSheetVisible = context_.frames->cheatSheetVisible;
        inputs.coach = context_.frames->coach;
    }
    inputs.screens = context_.currentScreens();

    // Nothing changed since the last update: nothing to do.
    const bool sameState = last_ && (state ? last_->state && *last_->state == *state : !last_->state);
    // Two absent states count as the same, as do two equal ones. Titles are compared apart from
    // the plan's inputs because they go to the strips and not to OverlayPlan.
    if (sameState && last_->overlay == inputs && last_->titles == titles) return;

    const OverlayPlan plan = OverlayPlan::make(state, inputs);
    if (!plan.active) {
        // close() also empties last_, which is why it may have to be created again below.
        close();
    } else {
        updateTabs(plan, titles, inputs.screens);
        updateMinimap(plan.minimap, inputs.screens);
    }
    if (!last_) last_.emplace();
    if (!sameState) last_->state = state ? std::optional<EngineState>(*state) : std::nullopt;
    // Moved only now, since updateTabs() and updateMinimap() have been reading inputs.screens.
    last_->overlay = std::move(inputs);
    if (last_->titles != titles) last_->titles = titles;
}

void WorkspaceOverlays::present(overlays::HUDPanel& panel, std::optional<QRect>& shownAt, const QRect& frame) {
    // A panel fully shown where it should be is left alone.
    if (shownAt == frame && panel.isVisible() && panel.alpha() >= 1 && !panel.fading()) return;
    // Also reached when the frame is right but the panel is hidden, half transparent or still
    // fading, so a strip on its way out comes back.
    panel.present(frame, reduced());
    shownAt = frame;
    ++presents_;
}

void WorkspaceOverlays::updateTabs(const OverlayPlan& plan, const core::store::WindowTitles& titles,
                                   const std::vector<core::ports::Screen>& screens) {
    // Holds every group in the plan, even one without a frame. Such a strip is only hidden further
    // down and keeps its panel for its return.
    std::set<std::string> wanted;
    for (const auto& t : plan.tabs) wanted.insert(t.groupID);
    for (auto it = tabs_.begin(); it != tabs_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        // Gone from the state: the strip fades out and is let go.
        if (auto* panel = it->second.panel.data()) panel->dismiss(reduced(), [panel] { panel->deleteLater(); });
        // The entry goes at once, while the panel lives on until its fade ends and the callback
        // deletes it. A group that returns in the meantime gets a new panel.
        it = tabs_.erase(it);
    }
    const double mainHeight = overlays::mainScreenHeight(screens);
    for (const auto& t : plan.tabs) {
        auto existing = tabs_.find(t.groupID);
        if (!t.frame) {
            // Off screen, too narrow, or its display is gone: out at once.
            if (existing != tabs_.end() && existing->second.panel) {
                // Hidden without a fade. Clearing shownAt keeps the rule that it holds a frame
                // only while the strip shows.
                existing->second.panel->hide();
                existing->second.shownAt.reset();
            }
            continue;
        }
        // The panel is made the first time its group has a frame, not when the group first appears
        // in a plan.
        if (existing == tabs_.end()) existing = tabs_.emplace(t.groupID, makeTabPanel()).first;
        TabPanel& entry = existing->second;
        // The model is filled before present(), so a strip that appears or returns already has its
        // current windows and titles.
        entry.model->setWindows(t.windows);
        entry.model->setSelectedWindowID(t.selectedWindowID);
        entry.model->setTitles(titles);
        entry.panel->setObjectName(QString::fromStdString("overlay.tabs." + t.groupID));
        present(*entry.panel, entry.shownAt, overlays::desktopFrame(*t.frame, mainHeight));
    }
}

void WorkspaceOverlays::updateMinimap(const std::optional<MinimapPlan>& plan,
                                      const std::vector<core::ports::Screen>& screens) {
    if (!plan) {
        if (minimapPanel_ && minimapPanel_->isVisible()) {
            // No callback here, unlike for a tab strip: the panel is kept and the next plan uses
            // it again.
            minimapPanel_->dismiss(reduced());
            // With no frame on record, a plan for the very same place still gets past the early
            // return in present().
            minimapShownAt_.reset();
        }
        return;
    }
    if (!minimapPanel_) minimapPanel_ = makeMinimapPanel();
    // A minimap that takes no clicks lets them through to the windows below.
    minimapPanel_->setAttribute(Qt::WA_TransparentForMouseEvents, !plan->clickable);
    minimapModel_.setClickable(plan->clickable);
    minimapModel_.setStrip(plan->strip);
    minimapModel_.setWorkspace(plan->workspace);
    present(*minimapPanel_, minimapShownAt_, overlays::desktopFrame(plan->frame, overlays::mainScreenHeight(screens)));
}

WorkspaceOverlays::TabPanel WorkspaceOverlays::makeTabPanel() {
    TabPanel entry;
    entry.model = std::make_shared<TabStripModel>();
    // setReducedMotion() reaches only models that exist when it is called, so a new one must be
    // given the current setting here.
    entry.model->setReducedMotion(reducedMotion_);
    entry.panel = new overlays::HUDPanel({"overlay.tabs", L("Window tabs"), tabRadius, overlays::WindowLevel::floating,
                                          /*takesKeys=*/false, /*clickThrough=*/false});
    auto* root = new overlays::OverlayRoot(tabRadius, reducedMotion_);
    root->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    root->setContent(new TabStripView(entry.model, focus_, tabActions_));
    entry.panel->install(root);
    return entry;
}

overlays::HUDPanel* WorkspaceOverlays::makeMinimapPanel() {
    // One level above the tab strips, so the minimap stays on top where they overlap.
    auto* panel = new overlays::HUDPanel({"overlay.minimap", L("Workspace minimap"), minimapRadius,
                                          overlays::WindowLevel::floating + 1, /*takesKeys=*/false,
                                          /*clickThrough=*/false});
    auto* root = new overlays::OverlayRoot(minimapRadius, reducedMotion_);
    // The plan sizes the panel: what its content would like must not hold it.
    root->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    root->setContent(new MinimapView(minimapModel_, focus_));
    panel->install(root);
    return panel;
}

// Takes everything down at once, without fades. It can run repeatedly, because deleting a null
// panel does nothing.
void WorkspaceOverlays::close() {
    for (auto& [id, entry] : tabs_) delete entry.panel.data();
    tabs_.clear();
    delete minimapPanel_.data();
    minimapPanel_ = nullptr;
    minimapShownAt_.reset();
    // Without this, the same state given again after hide() would return early and leave the
    // screen empty.
    last_.reset();
}

void WorkspaceOverlays::setReducedMotion(bool reduced) {
    if (reduced == reducedMotion_) return;
    reducedMotion_ = reduced;
    minimapModel_.setReducedMotion(reduced);
    // Accepts null, as the minimap panel may never have been made.
    auto follow = [reduced](overlays::HUDPanel* panel) {
        if (!panel) return;
        if (auto* root = panel->findChild<overlays::OverlayRoot*>()) root->setReducedMotion(reduced);
    };
    follow(minimapPanel_);
    for (auto& [id, entry] : tabs_) {
        entry.model->setReducedMotion(reduced);
        follow(entry.panel);
    }
}

// The panel itself is resized at the next update(), not here.
void WorkspaceOverlays::setControls(std::optional<core::store::MinimapControls> controls) {
    minimapModel_.setControls(std::move(controls));
    last_.reset();  // the minimap's length counts the options button
}

// Only makeTabPanel() reads these, while building a strip's view, so they belong in place before
// the first update() that shows tabs.
void WorkspaceOverlays::setTabActions(std::optional<core::store::TabActions> actions) {
    tabActions_ = std::move(actions);
}

}  // namespace korvix_ui::workspace_overlays
