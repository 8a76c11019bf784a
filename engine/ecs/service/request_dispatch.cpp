/*
 * Turns a named request into either a direct change of the world or a window command in the
 * platform event queue. dispatch_request settles the target window first, because the fixed-layout
 * guard reads it, then offers the action to named_branch and last to window_operation.
 * Configuration edits share one path that commits them and records an undo step. Failures travel
 * back as a status carrying the sentence for the requester, and an ok status for a window command
 * means that it was queued, not that it has taken effect.
 */
#include "engine/ecs/service/request_dispatch.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/service/command_target.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/service/configuration_commit.h"
#include "engine/ecs/arrange/desk_arrangement.h"
#include "engine/ecs/arrange/fixed_layout_systems.h"
#include "engine/ecs/service/pause_management.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/service/strip_actions.h"
#include "engine/ecs/service/target_check.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/formats/atomic_write.h"
#include "base/json/value.h"
#include "engine/platform/event.h"
#include "engine/platform/input_gates.h"
#include "engine/service/layout_settings.h"
#include "engine/service/profile_operations.h"
#include "engine/service/request_args.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using ecs::Entity;
using types::Operation;
using types::ResizeDirection;

// The tables hold about a dozen names each, so a linear search does; N is deduced, which lets
// tables of any length share this function.
template <std::size_t N>
bool action_listed(const std::array<std::string_view, N>& names, std::string_view action) {
    return std::find(names.begin(), names.end(), action) != names.end();
}

// Actions whose `id` names the window they act on.
constexpr std::array<std::string_view, 14> kTargeted = {
    "stack",       "unstack",     "resize",         "center",         "minimize",        "exit-focus",
    "full-width",  "cycle-width", "toggle-tabs",    "toggle-focus",   "resize-taller",   "resize-shorter",
    "toggle-floating", "toggle-native-fullscreen"};

// Actions that edit a scrolling strip's arrangement.
constexpr std::array<std::string_view, 11> kScrollOnly = {
    "stack",       "unstack",     "resize",        "center",         "move-to",        "equalize",
    "cycle-width", "toggle-tabs", "resize-cross",  "resize-taller",  "resize-shorter"};

// Dereferences the resource unchecked, so a ServiceState must be in the world before a request is
// dispatched.
bool management_paused(const ecs::World& world) { return world.resource<ServiceState>()->paused; }

korvix::Status refuse_while_paused() { return korvix::fail(std::string(kPaused)); }

// The strip the fixed-layout guard looks at: the target's, else the active one.
bool in_fixed_layout(ecs::World& world) {
    // A target that sits in no strip leaves this empty and the answer is false; the active strip
    // is consulted only when there is no target at all.
    std::optional<Entity> strip;
    if (const auto* target = world.resource<model::CommandTarget>(); target && target->window)
        strip = model::strip_holding(world, *target->window);
    else
        strip = model::active_strip(world);
    const model::LayoutStrip* layout = strip ? world.get<model::LayoutStrip>(*strip) : nullptr;
    // A strip in Strip mode still counts as fixed while its layout focus is set.
    return layout && (layout->layout_mode != core::LayoutMode::Strip || (layout->fixed && layout->fixed->focus));
}

// Only queues the command. ProcessRequests compares the queue's end id before and after a
// dispatch, so a write here makes the remaining requests wait for the next frame.
void write_window_command(ecs::World& world, Operation operation) {
    world.write_message(platform::Event(platform::events::Command{types::Command(types::Command::Window{operation})}));
}

// Handed to the arrange functions as a callback: the snapshot is taken when they call it, not when
// it is passed.
const arrange::UndoSnapshot kPushSnapshot = [](ecs::World& w) { push_undo_snapshot(w); };

// An edited configuration committed, with the arrangement before it in the
// undo history once the commit succeeded.
korvix::Status commit_with_snapshot(ecs::World& world, korvix::Result<core::Config> edited) {
    // Callers pass the edit's result unchecked; a failed edit ends here, before any snapshot is
    // taken or configuration applied.
    if (!edited) return korvix::fail(std::move(edited).error());
    // Must be taken before apply_configuration, or undo would return to the state the commit has
    // just produced. It is held locally until the commit has succeeded, so a refused configuration
    // leaves no step in the history.
    UndoSnapshot before = take_undo_snapshot(world);
    if (auto committed = apply_configuration(world, std::move(*edited)); !committed) return committed;
    world.resource_mut<ServiceState>()->undo_history.push(std::move(before));
    return {};
}

// Arguments are read first, so a malformed request leaves the stored profiles as they were.
korvix::Status save_profile(ecs::World& world, const korvix::json::Value& args) {
    auto saved = read_profile_to_save(args);
    if (!saved) return korvix::fail(std::move(saved).error());
    ServiceState& state = *world.resource_mut<ServiceState>();
    // The list is moved out and replaced by the returned one, which includes the current
    // configuration under the requested profile.
    state.stored_profiles = with_profile_saved(std::move(state.stored_profiles), *saved, state.configuration);
    // The engine keeps the profile even when its file cannot be written: the
    // requester hears why, and the next save writes the whole list again.
    return state.profiles_file ? state.profiles_file->save(state.stored_profiles)
                               : formats::write_atomically(formats::profiles_path_for(state.config_path),
                                                           formats::profiles_to_pretty_json(state.stored_profiles));
}

// Works up to the commit without changing the service state: an unknown id, a failed merge
// rendering or a refused commit each return early and leave the active profile as it was.
korvix::Status apply_profile(ecs::World& world, const korvix::json::Value& args) {
    auto id = read_profile_id(args);
    if (!id) return korvix::fail(std::move(id).error());
    const ServiceState& state = *world.resource<ServiceState>();
    auto profile = std::find_if(state.stored_profiles.begin(), state.stored_profiles.end(),
                                [&](const formats::StoredProfile& p) { return p.id == *id; });
    if (profile == state.stored_profiles.end()) return korvix::fail("Unknown profile");
    // The merge yields a separate configuration, so neither the stored profile nor the running
    // configuration is altered by it.
    core::Config merged = merge_profile_config(state.configuration, *profile);
    // Rendering serves as a check here, its output is not used: a merged configuration that cannot
    // be rendered is refused before the commit starts.
    if (auto rendered = render_configuration(world, merged); !rendered) return korvix::fail(std::move(rendered).error());
    if (auto committed = commit_with_snapshot(world, std::move(merged)); !committed) return committed;
    // Set only after the commit, so the active profile never names one whose configuration was
    // refused.
    world.resource_mut<ServiceState>()->active_profile = *id;
    spdlog::info("applied profile {}", *id);
    return {};
}

// Korvix says whether one of its chord fields records: while it does and an
// application the engine keeps no window of (Korvix) is in front, every key
// press goes to it, so the chord recorded can be one the engine binds.
korvix::Status set_chord_recording(const korvix::json::Value& args) {
    const korvix::json::Value* recording = args.find("recording");
    // A missing value and one of another type get the same refusal, and the gate keeps its earlier
    // setting.
    if (recording == nullptr || !recording->is_bool()) return korvix::fail("Recording must be true or false");
    // The release store makes what this thread wrote earlier visible to a thread that reads the
    // flag with acquire ordering.
    platform::input_gates().menu_bar_app_records.store(recording->as_bool(), std::memory_order_release);
    return {};
}

using NamedBranch = std::function<korvix::Status(ecs::World&, const korvix::json::Value&)>;

// The actions handled by name, each with its own checks; nullopt when the name is not one of them.
std::optional<korvix::Status> named_branch(ecs::World& world, const formats::Request& request, bool fixed) {
    const std::string& action = request.action;
    const korvix::json::Value& args = request.args;
    // Runs the branch at once or refuses, so capturing the locals by reference is fine; the branch
    // receives the same arguments as the request.
    auto unless_paused = [&](const NamedBranch& branch) -> korvix::Status {
        if (management_paused(world)) return refuse_while_paused();
        return branch(world, args);
    };

    // Nothing to do in the world: the ok status alone earns the requester a reply at the end of
    // the frame.
    if (action == "status" || action == "export-config") return korvix::Status{};
    if (action == "pause" || action == "restore") {
        pause_management(world);
        return korvix::Status{};
    }
    if (action == "resume") {
        resume_management(world);
        return korvix::Status{};
    }
    // Acts directly on the world, so the limit of one toggle per frame that HandleTogglePause
    // keeps does not apply here.
    if (action == "toggle-pause") {
        if (management_paused(world)) {
            resume_management(world);
        } else {
            pause_management(world);
        }
        return korvix::Status{};
    }
    if (action == "chord-recording") return set_chord_recording(args);
    if (action == "undo") return undo_last(world);
    if (action == "configure") return configure(world, args);
    if (action == "import-config") return import_config(world, args);
    if (action == "save-profile") return save_profile(world, args);
    if (action == "apply-profile") return apply_profile(world, args);
    // The edit starts from the configuration in force now, and an argument error inside it comes
    // back through commit_with_snapshot.
    if (action == "set-axis")
        return commit_with_snapshot(world, set_axis(world.resource<ServiceState>()->configuration, args));
    if (action == "set-layout" || action == "reset-layout")
        return commit_with_snapshot(world, set_layout(world.resource<ServiceState>()->configuration, args,
                                                  action == "set-layout" ? LayoutEdit::Set : LayoutEdit::Reset));
    if (action == "arrange-desk")
        return unless_paused([](ecs::World& w, const korvix::json::Value& a) { return arrange::arrange_desk(w, a, kPushSnapshot); });
    if (action == "focus-window") return unless_paused(focus_window_by_id);
    if (action == "move-to") return unless_paused(move_column_to);
    if (action == "minimize") return minimise_target(world);
    if (action == "toggle-native-fullscreen") return toggle_target_full_screen(world);
    // Only the mode "strip" is handled here, as it centres the whole strip. Any other mode, or
    // none, falls out of this block and reaches window_operation, which checks it and sends the
    // window command.
    if (action == "center") {
        const korvix::json::Value* mode = args.find("mode");
        if (mode && mode->is_string() && mode->as_string() == "strip")
            return unless_paused([](ecs::World& w, const korvix::json::Value&) { return centre_active_strip(w); });
    }
    // With a direction, the action is carried out here by stack_towards; without one it falls
    // through and becomes the plain Stack command, true for "stack" and false for "unstack".
    if ((action == "stack" || action == "unstack") && args.find("direction") != nullptr)
        return unless_paused(
            [&](ecs::World& w, const korvix::json::Value& a) { return stack_towards(w, a, action == "stack"); });
    if (action == "resize-cross")
        return unless_paused([](ecs::World& w, const korvix::json::Value& a) -> korvix::Status {
            auto grow = read_grow(a);
            if (!grow) return korvix::fail(std::move(grow).error());
            return resize_cross_axis(w, *grow);
        });
    if (action == "toggle-focus") return arrange::toggle_layout_focus(world, kPushSnapshot);
    // In a fixed layout, full-width means toggling the layout focus; in a scrolling strip it falls
    // through and becomes the FullWidth command.
    if (action == "full-width" && fixed) return arrange::toggle_layout_focus(world, kPushSnapshot);
    if (action == "exit-focus")
        return unless_paused([](ecs::World& w, const korvix::json::Value&) -> korvix::Status {
            // Pushed before the focus is cleared, so that the undo step holds the arrangement with
            // the focus still in it.
            push_undo_snapshot(w);
            arrange::clear_layout_focus(w, focus::focused_window(w));
            return {};
        });
    // No value means "not handled here" and sends the caller on to the default branch; a refusal
    // is a value too and ends the dispatch.
    return std::nullopt;
}

// The window operation an action of the default branch sends; none for a name it does not know.
std::optional<korvix::Result<Operation>> window_operation(const std::string& action, const korvix::json::Value& args) {
    // The two layers of the return type stay apart: an empty optional is an unknown action name, a
    // failed result is a known action with bad arguments. Both helpers turn a parsing error into
    // the second kind.
    auto with_direction = [&](auto make) -> korvix::Result<Operation> {
        auto direction = direction_from_args(args);
        if (!direction) return korvix::fail(std::move(direction).error());
        return Operation(make(*direction));
    };
    auto with_workspace = [&](auto make) -> korvix::Result<Operation> {
        auto row = parse_workspace_number(args);
        if (!row) return korvix::fail(std::move(row).error());
        return Operation(make(*row));
    };
    if (action == "focus") return with_direction([](types::Direction d) { return Operation::Focus{d}; });
    if (action == "move") return with_direction([](types::Direction d) { return Operation::Swap{d}; });
    if (action == "stack") return Operation(Operation::Stack{true});
    if (action == "unstack") return Operation(Operation::Stack{false});
    if (action == "center") {
        // The mode is checked for validity only; the Center operation carries no mode.
        if (auto mode = read_center_mode(args); !mode) return korvix::fail(std::move(mode).error());
        return Operation(Operation::Center{});
    }
    if (action == "resize") {
        auto resize = read_resize_args(args);
        if (!resize) return korvix::fail(std::move(resize).error());
        // A ratio takes precedence over the grow flag: a ratio of 0.5 sends SetWidth with 0.5, and
        // only without a ratio does the flag choose between Grow and Shrink.
        if (resize->ratio) return Operation(Operation::SetWidth{*resize->ratio});
        return Operation(Operation::Resize{resize->grow ? ResizeDirection::Grow : ResizeDirection::Shrink});
    }
    if (action == "cycle-width") return Operation(Operation::Resize{ResizeDirection::Cycle});
    if (action == "resize-taller") return Operation(Operation::ResizeVertical{ResizeDirection::Grow});
    if (action == "resize-shorter") return Operation(Operation::ResizeVertical{ResizeDirection::Shrink});
    if (action == "full-width") return Operation(Operation::FullWidth{});
    if (action == "equalize") return Operation(Operation::Equalize{});
    if (action == "toggle-tabs") return Operation(Operation::ToggleTabbedDisplay{});
    if (action == "toggle-floating") return Operation(Operation::Manage{});
    if (action == "next-display") return Operation(Operation::ToNextDisplay{types::FollowMode::Follow});
    if (action == "workspace") return with_workspace([](std::uint32_t n) { return Operation::VirtualNumber{n}; });
    // Moves the window and follows it to the row, whereas "workspace" above only switches rows.
    if (action == "move-to-workspace")
        return with_workspace(
            [](std::uint32_t n) { return Operation::VirtualMoveNumber{n, types::FollowMode::Follow}; });
    return std::nullopt;
}

}  // namespace

// Order matters throughout: the target is settled before the layout guard, which looks at the
// target's strip, and the named actions come before the pause check, since "resume" and "status"
// have to work while paused.
korvix::Status dispatch_request(ecs::World& world, const formats::Request& request) {
    const std::string& action = request.action;
    const korvix::json::Value& args = request.args;

    // Each request names its own target: one left by an earlier request of the
    // frame never carries over.
    if (auto target = world.resource_mut<model::CommandTarget>(); target && target.get().window) target->window.reset();
    // Without an id the target stays empty and the action falls to the focused window. An id sent
    // with an action outside the list is not resolved here; the action's own branch may still read
    // it from the arguments.
    if (action_listed(kTargeted, action) && args.find("id") != nullptr) {
        auto window = resolve_command_target(world, args);
        if (!window) return korvix::fail(std::move(window).error());
        if (auto target = world.resource_mut<model::CommandTarget>()) target->window = *window;
    }

    const bool fixed = in_fixed_layout(world);
    // This comes before the named branches, so centring with mode "strip" is refused in a fixed
    // layout too. "full-width" is not in the list and goes on with fixed set to true.
    if (fixed && action_listed(kScrollOnly, action)) return korvix::fail(std::string(kScrollLayoutOnly));

    if (auto handled = named_branch(world, request, fixed)) return std::move(*handled);

    if (management_paused(world)) return refuse_while_paused();
    // On a vertical axis the resize is carried out directly and no window command is written, so
    // it has to be caught before window_operation would turn it into one.
    if (action == "resize" && active_axis_is_vertical(world)) {
        auto resize = read_resize_args(args);
        if (!resize) return korvix::fail(std::move(resize).error());
        return resize_in_vertical_strip(world, *resize);
    }
    // Peeled in two steps below: the first dereference opens the optional, the second the result,
    // and each is checked before the operation is used.
    auto operation = window_operation(action, args);
    if (!operation) return korvix::fail("Unknown action: " + action);
    if (!*operation) return korvix::fail(std::move(*operation).error());
    // A command its handler would drop is refused here rather than answered ok.
    if (const std::optional<Entity> window = focus::focused_window(world))
        if (auto refusal = target_refusal(world, *window, **operation)) return korvix::fail(std::move(*refusal));
    // Reached also when no window has focus, since the refusal check above needs a window to test;
    // the command is then queued unchecked.
    write_window_command(world, std::move(**operation));
    return {};
}

}  // namespace korvix_engine::service
