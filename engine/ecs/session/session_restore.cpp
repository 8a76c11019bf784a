/*
 * Runs restore passes over the saved session and ends its grace period. restore_window_state picks
 * the session and copies the model's strips and displays into lists; RestorePass then matches live
 * windows to saved ones, takes the matched ones out of their strips, builds new strips from the
 * plans and hides the rows these replace. Structural changes go through commands and take effect
 * later, while windows are moved between strips at once, so flags on PassStrip record which rows
 * are already on their way out. Widths leave as RestoredWidth components for
 * apply_restored_widths.
 */
#include "engine/ecs/session/session_restore.h"

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/session/session_snapshot.h"
#include "engine/layout/geometry.h"
#include "engine/manager/display.h"

namespace korvix_engine::session {

namespace session_restore_detail {

using layout::LayoutStrip;
using layout::LiveDisplayView;
using layout::LiveStripView;
using layout::LiveWindow;
using layout::PlanPlace;
using layout::SessionMatcher;
using layout::StripPlan;
using layout::WindowKeySet;
using layout::WorkspacePlan;
using model::Display;
using model::Position;

constexpr std::uint64_t kDefaultGraceMs = 2000;

// A strip of the model as the pass found it.
struct PassStrip {
    Entity entity;
    ecs::Mut<LayoutStrip> strip;
    // Stays null when the strip's parent is not a known display; such a strip is never parked.
    const Display* display = nullptr;
    Position position;
    bool active = false;   // carried ActiveWorkspaceMarker when the pass began
    bool taken = false;    // merged into a restored strip
    bool emptied = false;  // a virtual row the pass emptied and despawns
};

struct PassDisplay {
    Entity entity;
    const Display* display;
    bool active = false;  // carries ActiveDisplayMarker
};

struct RestoredWidthOf {
    Entity window;
    std::int32_t width;
    double ratio;
};

layout::Point on_screen_origin(const Display& display) { return manager::display::frame_below_menu_bar(display).min; }
// Ten units inside the bottom right corner: bounds ending at (1920, 1080) give (1910, 1070). The
// subtraction saturates instead of overflowing.
layout::Point parked_origin(const Display& display) {
    return {layout::sub_sat(display.bounds.max.x, 10), layout::sub_sat(display.bounds.max.y, 10)};
}

// The live windows a pass may place, with the window objects their texts come from.
struct LiveWindows {
    // Both vectors run in step: objects[i] belongs to windows[i]. The pointers are borrowed from
    // the Window components and serve only within the pass.
    std::vector<LiveWindow> windows;
    std::vector<const manager::WindowApi*> objects;
};

LiveWindows collect_live_windows(const RestoreWindows& windows, const ecs::Query<model::Application>& applications) {
    LiveWindows live;
    for (auto [entity, window, unmanaged, parent] : windows) {
        // Left out are unmanaged windows and those lacking a parent, a window object, an
        // application or a readable process id.
        if (unmanaged != nullptr || parent == nullptr || !window.window) continue;
        const model::Application* application = applications.get(parent->parent);
        if (application == nullptr || !application->application) continue;
        const auto pid = window->pid();
        if (!pid) continue;
        LiveWindow w;
        w.bundle_id = (*application)->bundle_id().value_or(std::string());
        w.entity = entity;
        w.window_id = layout::saved_window_id(window->id());
        w.pid = *pid;
        live.windows.push_back(std::move(w));
        live.objects.push_back(window.window.get());
    }
    return live;
}

// Texts are read only where a fuzzy match may need them: when some saved title
// is not empty, for windows no saved record names exactly, and the other three
// only for windows with a title.
void read_live_texts(LiveWindows& live, const formats::OndrikState& state, const WindowKeySet& saved_keys) {
    if (!layout::any_saved_title(state)) return;
    // A failed read counts as an empty text, so a window whose title can't be read is handled like
    // one without a title.
    auto text = [](const manager::EngineResult<std::string>& read) { return read ? *read : std::string(); };
    for (std::size_t i = 0; i < live.windows.size(); ++i) {
        LiveWindow& w = live.windows[i];
        if (saved_keys.contains(w.key())) continue;
        const manager::WindowApi& object = *live.objects[i];
        w.title = text(object.title());
        if (w.title.empty()) continue;
        w.identifier = text(object.identifier());
        w.role = text(object.role());
        w.subrole = text(object.subrole());
    }
}

// Goes by the column heads: a strip whose columns all lack a head counts as having no window.
bool any_window(const LayoutStrip& strip) {
    for (const layout::StripColumn& column : strip.columns())
        if (column.head()) return true;
    return false;
}

// The strip a plan's windows go into: a full-screen strip for a lone full-screen
// column, else a plain horizontal strip of the columns.
LayoutStrip build_strip(std::uint64_t space_id, const StripPlan& plan) {
    if (plan.columns.size() == 1 && plan.columns.front().is_fullscren())
        return LayoutStrip::fullscreen(space_id, plan.columns.front().window());
    LayoutStrip strip = LayoutStrip::for_space(space_id, plan.virtual_index);
    strip.append_columns(plan.columns);
    return strip;
}

// The live row of the same place gives its remaining windows, after the restored
// ones, and goes. A full-screen strip stays alone: only an empty row gives way to it.
void merge_live_row(LayoutStrip& restored, std::vector<PassStrip>& strips, ecs::Commands& commands) {
    const bool restored_fullscreen = restored.is_fullscreen();
    for (PassStrip& live : strips) {
        const LayoutStrip& strip = live.strip.get();
        if (live.taken || strip.id != restored.id || strip.virtual_index != restored.virtual_index) continue;
        if (!strip.empty() && (restored_fullscreen || strip.is_fullscreen())) continue;
        if (!restored.take_columns_from(*live.strip)) continue;
        // The despawn is only queued, so the entity is still in the list; the flag keeps a later
        // plan from merging this row again and park_replaced_rows from moving it. A row emptied by
        // clear_the_way may already have a despawn queued, hence try_despawn.
        live.taken = true;
        commands.entity(live.entity).try_despawn();
        return;
    }
}

// Good for one run: its lists and counts are filled and not reset. It keeps references to the
// state, the keys and the commands, which must outlive it.
class RestorePass {
public:
    RestorePass(const formats::OndrikState& state, const WindowKeySet& saved_keys, ecs::Commands& commands)
        : state_(state), saved_keys_(saved_keys), commands_(commands) {}

    void run(const RestoreWindows& windows, const ecs::Query<model::Application>& applications,
             std::vector<PassStrip> strips, std::vector<PassDisplay> displays) {
        LiveWindows live = collect_live_windows(windows, applications);
        read_live_texts(live, state_, saved_keys_);
        SessionMatcher matcher(live.windows, saved_keys_);
        std::vector<WorkspacePlan> plans = layout::plan_workspaces(state_, matcher);
        // Counts are read after plan_workspaces, which does the matching through this matcher.
        // With no match the pass ends before any strip is changed.
        if (matcher.matched() == 0) {
            spdlog::info("Session restore matched 0 windows; missing={}, ambiguous={}", matcher.missing(),
                         matcher.ambiguous());
            return;
        }
        strips_ = std::move(strips);
        displays_ = std::move(displays);
        // The views must be taken first, as they describe rows and active strips as they were
        // before the pass. Matched windows must then leave their strips before building, or
        // merge_live_row could bring a window into a restored strip that already holds it.
        take_views();
        clear_the_way(matcher);
        // Filled with the ids of all saved workspaces before the first plan is placed, so even the
        // first placement knows the Spaces that later plans name.
        std::unordered_set<std::uint64_t> taken_spaces;
        for (const formats::SavedWorkspace& workspace : state_.workspaces) taken_spaces.insert(workspace.workspace_id);
        for (const WorkspacePlan& plan : plans) build_workspace(plan, matcher, taken_spaces);
        // Needs shown_spaces_ complete, so it follows the building of all workspaces.
        park_replaced_rows();
        // RestoredWidth takes the ratio first, the other way round from RestoredWidthOf.
        for (const RestoredWidthOf& w : widths_)
            commands_.entity(w.window).try_insert(model::RestoredWidth{w.ratio, w.width});
        spdlog::info("Session restore applied: matched={}, strips={}, missing={}, ambiguous={}", matcher.matched(),
                     strips_built_, matcher.missing(), matcher.ambiguous());
    }

private:
    void take_views() {
        for (const PassStrip& s : strips_) {
            const LayoutStrip& strip = s.strip.get();
            rows_in_use_[strip.id].insert(strip.virtual_index);
            strip_views_.push_back(LiveStripView{strip.id, strip.virtual_index,
                                                 s.display ? std::optional(s.display->id) : std::nullopt, s.active});
        }
        for (const PassDisplay& d : displays_) display_views_.push_back(LiveDisplayView{d.display->id, d.active});
    }

    // Matched windows leave the strips they are in; a virtual row left empty goes.
    void clear_the_way(const SessionMatcher& matcher) {
        for (PassStrip& s : strips_) {
            // A copy, since remove_window changes the strip during the loop.
            const std::vector<Entity> held = s.strip.get().all_windows();
            bool touched = false;
            for (Entity window : held) {
                if (!matcher.claimed(window)) continue;
                s.strip->remove_window(window);
                touched = true;
            }
            // Row 0 stays even when empty, and so does a row that was already empty before the
            // pass, since nothing was removed from it.
            if (!touched || s.strip.get().virtual_index == 0 || any_window(s.strip.get())) continue;
            s.emptied = true;
            commands_.entity(s.entity).try_despawn();
        }
    }

    void build_workspace(const WorkspacePlan& plan, const SessionMatcher& matcher,
                         std::unordered_set<std::uint64_t>& taken_spaces) {
        const PlanPlace place =
            layout::place_workspace(plan.space_id, plan.display_id, strip_views_, display_views_, taken_spaces);
        for (const std::string& note : place.notes) spdlog::info("{}", note);
        if (!place.display) {
            for (const StripPlan& strip : plan.strips)
                spdlog::warn("Skipping restore for workspace {} virtual {} because no display exists", plan.space_id,
                             strip.virtual_index);
            return;
        }
        // place.display is an index into displays_; this holds because take_views filled
        // display_views_ in the same order.
        const PassDisplay& display = displays_[*place.display];
        // Asks whether any row of this Space was active when the pass began; the views are not
        // updated as strips are built.
        bool space_on_screen = false;
        for (const LiveStripView& view : strip_views_)
            space_on_screen |= view.space_id == place.space_id && view.active;

        for (StripPlan plan_strip : plan.strips) {
            // Rows joining another workspace's Space follow its rows, hidden.
            if (place.joins_space) {
                // The next number after the highest, without filling gaps: with rows 0 and 2 in
                // use the first joining row gets 3 and, as each number is recorded below, the
                // second gets 4.
                const std::set<std::uint32_t>& used = rows_in_use_[place.space_id];
                plan_strip.virtual_index = used.empty() ? 0 : *used.rbegin() + 1;
            }
            rows_in_use_[place.space_id].insert(plan_strip.virtual_index);
            LayoutStrip strip = build_strip(place.space_id, plan_strip);
            merge_live_row(strip, strips_, commands_);
            // Read after the merge, to include the live windows that joined, and before the strip
            // is moved away. Past the empty check, held.front() below is valid.
            const std::vector<Entity> held = strip.all_windows();
            if (held.empty()) continue;
            const std::int32_t display_width = layout::width_of(display.display->bounds);
            for (Entity window : held) {
                // The width is worked out for the display the strip lands on now. Windows merged
                // from the live row have no saved ratio unless the matcher holds one, and then get
                // no RestoredWidth.
                const auto ratio = matcher.width_ratios().find(window);
                if (ratio != matcher.width_ratios().end())
                    widths_.push_back({window, layout::ratio_extent(ratio->second, display_width), ratio->second});
            }
            // Only the chosen row of a Space that was on screen is shown; every other restored row
            // is spawned at the parked origin.
            const bool active =
                !place.joins_space && space_on_screen && plan.chosen_row == plan_strip.virtual_index;
            const layout::Point on_screen = on_screen_origin(*display.display);
            ecs::EntityCommands spawned =
                model::spawn_layout_strip(commands_, std::move(strip),
                                          active ? on_screen : parked_origin(*display.display), display.entity, active);
            if (active) {
                shown_spaces_.insert(place.space_id);
            } else {
                // Keeps the on-screen origin and the first window for a row that starts out
                // parked.
                spawned.try_insert(model::PreviousStripPosition{Position{on_screen.x, on_screen.y}, held.front()});
            }
            ++strips_built_;
        }
    }

    // A row that was on screen and now gives way to a restored row of its Space is
    // hidden like any row not shown, so one row per Space stays on screen.
    void park_replaced_rows() {
        for (const PassStrip& s : strips_) {
            // Taken and emptied rows already have a despawn queued, and rows that were not active
            // need no hiding.
            if (s.taken || s.emptied || !s.active || s.display == nullptr) continue;
            if (!shown_spaces_.contains(s.strip.get().id)) continue;
            const std::vector<Entity> held = s.strip.get().all_windows();
            const layout::Point parked = parked_origin(*s.display);
            ecs::EntityCommands row = commands_.entity(s.entity);
            row.try_remove<model::ActiveWorkspaceMarker, model::RepositionMarker>();
            // s.position was copied when the pass began, so the place on screen is kept although
            // Position is overwritten by the same insert. Example: if row 0 was active and
            // restored row 1 of that Space is shown, row 0 is parked here and remembers where it
            // was.
            row.try_insert(Position{parked.x, parked.y},
                           model::PreviousStripPosition{
                               s.position, held.empty() ? std::nullopt : std::optional<Entity>(held.front())});
        }
    }

    const formats::OndrikState& state_;
    const WindowKeySet& saved_keys_;
    ecs::Commands& commands_;
    std::vector<PassStrip> strips_;
    std::vector<PassDisplay> displays_;
    std::vector<LiveStripView> strip_views_;
    std::vector<LiveDisplayView> display_views_;
    std::vector<RestoredWidthOf> widths_;
    std::unordered_set<std::uint64_t> shown_spaces_;
    std::map<std::uint64_t, std::set<std::uint32_t>> rows_in_use_;  // row numbers per Space, live and built
    std::size_t strips_built_ = 0;
};

}  // namespace session_restore_detail

namespace detail_restore = session_restore_detail;

// The keys are computed from the member saved, not from state, which has been moved from by then.
// This relies on saved being declared before saved_keys.
SessionRestore::SessionRestore(formats::OndrikState state, std::uint64_t grace_ms)
    : saved(std::move(state)),
      saved_keys(layout::saved_window_keys(saved)),
      grace(std::chrono::milliseconds(grace_ms), ecs::TimerMode::Once) {}

// Only an explicit false turns restore off; a missing configuration, section or value leaves it
// on.
bool restore_enabled(const config::Config* config) {
    if (config == nullptr) return true;
    const auto& restore = config->snapshot()->restore;
    return !restore || restore->enabled.value_or(true);
}

// The default applies at three levels: no configuration, no restore section, or no value in it.
std::uint64_t restore_grace_ms(const config::Config* config) {
    if (config == nullptr) return detail_restore::kDefaultGraceMs;
    const auto& restore = config->snapshot()->restore;
    if (!restore) return detail_restore::kDefaultGraceMs;
    return restore->startup_grace_ms.value_or(detail_restore::kDefaultGraceMs);
}

bool left_to_session_restore(const config::Config* config, const SessionRestore* restore,
                             const formats::OndrikState* saved, const layout::WindowKey& key) {
    if (!restore_enabled(config)) return false;
    // A held session decides alone, even when saved is given too. With neither, the answer is
    // false and placement handles the window itself.
    if (restore != nullptr) return restore->saved_keys.contains(key);
    return saved != nullptr && layout::saved_state_holds(*saved, key);
}

void restore_window_state(ecs::Trigger<model::SessionRestoreTrigger>, RestoreWindows windows,
                          ecs::Query<model::Application> applications, RestoreStrips strips, RestoreDisplays displays,
                          std::optional<ecs::Res<SessionRestore>> restore,
                          std::optional<ecs::Res<formats::OndrikState>> saved,
                          ecs::Res<config::Config> config, ecs::Commands commands) {
    namespace d = detail_restore;
    if (spdlog::should_log(spdlog::level::debug)) spdlog::debug("restore_window_state");

    // The session of this pass: the one held for the grace period, or, on the
    // first pass, the one read at start-up, which from now on is held.
    std::optional<SessionRestore> fresh;
    const SessionRestore* session = restore ? &restore->get() : nullptr;
    if (session == nullptr) {
        if (!saved) return;
        const config::Config* options = &config.get();
        // Checked only while no session is held, so switching the option off during the grace
        // period does not stop later passes. Dropping the saved document makes later triggers
        // return at once.
        if (!restore_enabled(options)) {
            spdlog::info("Session restore disabled by configuration");
            commands.remove_resource<formats::OndrikState>();
            return;
        }
        // Works on a copy, so the start-up document stays a resource until the grace period ends.
        fresh.emplace(saved->get(), restore_grace_ms(options));
        session = &*fresh;
    }

    std::vector<d::PassDisplay> display_list;
    // Filled before the strips are read, because each strip looks up its display here by its
    // parent entity.
    std::unordered_map<Entity, const model::Display*> display_of;
    for (auto [entity, display, active] : displays) {
        display_list.push_back(d::PassDisplay{entity, &display, active != nullptr});
        display_of.emplace(entity, &display);
    }
    std::vector<d::PassStrip> strip_list;
    for (auto [entity, strip, parent, active, position] : strips) {
        d::PassStrip s{entity, strip};
        if (parent) {
            const auto found = display_of.find(parent->parent);
            if (found != display_of.end()) s.display = found->second;
        }
        if (position) s.position = *position;
        s.active = active != nullptr;
        strip_list.push_back(std::move(s));
    }
    d::RestorePass pass(session->saved, session->saved_keys, commands);
    pass.run(windows, applications, std::move(strip_list), std::move(display_list));
    // Stored only after the pass, which still refers to it. It is stored even if nothing matched,
    // so windows that open later in the grace period get their chance.
    if (fresh) commands.insert_resource(std::move(*fresh));
}

void end_restore_grace(std::optional<ecs::ResMut<SessionRestore>> restore, ecs::Res<ecs::Time> time,
                       ecs::Commands commands) {
    if (!restore) return;
    // Bypassing change detection keeps the tick in every frame from marking the session as
    // changed.
    ecs::Timer& grace = restore->bypass_change_detection().grace;
    if (grace.finished()) return;  // its removal is already queued
    // With the default of 2000 ms and frames of 16 ms this is reached after about 125 frames.
    if (!grace.tick(time->delta()).finished()) return;
    spdlog::info("Session restore grace period ended");
    // Both must go together: if the document stayed, the next trigger would find no held session
    // and start a new grace period from it.
    commands.remove_resource<SessionRestore>();
    commands.remove_resource<formats::OndrikState>();
}

}  // namespace korvix_engine::session
