/*
 * Reads profile arguments, stores a configuration in the profile list and merges a stored one back
 * into the current configuration. Saving marks the profile with the flags that merging later
 * checks, so a profile saved here restores every setting the merge copies.
 */
#include "engine/service/profile_operations.h"

#include <algorithm>

namespace korvix_engine::service {

namespace {

// A member of the wrong type gives null just like a missing one, so callers refuse both with one
// message. The pointer refers into `args`.
const std::string* text_member(const korvix::json::Value& args, std::string_view key) {
    const korvix::json::Value* value = args.find(key);
    return value && value->is_string() ? &value->as_string() : nullptr;
}

// Counts bytes, not characters: a name of 60 two-byte letters is 120 bytes and fails a limit of
// 100.
bool length_within(const std::string* text, std::size_t longest) {
    return text != nullptr && !text->empty() && text->size() <= longest;
}

}  // namespace

korvix::Result<ProfileToSave> read_profile_to_save(const korvix::json::Value& args) {
    const std::string* id = text_member(args, "id");
    if (!length_within(id, 64)) return korvix::fail("Invalid profile ID");
    const std::string* name = text_member(args, "name");
    if (!length_within(name, 100)) return korvix::fail("Invalid profile name");
    return ProfileToSave{*id, *name};
}

korvix::Result<std::string> read_profile_id(const korvix::json::Value& args) {
    const std::string* id = text_member(args, "id");
    if (id == nullptr) return korvix::fail("Missing profile ID");
    return *id;
}

std::vector<formats::StoredProfile> with_profile_saved(std::vector<formats::StoredProfile> profiles,
                                                       const ProfileToSave& saved, const core::Config& config) {
    // Removing before appending keeps one profile per id, even if the list held duplicates.
    std::erase_if(profiles, [&](const formats::StoredProfile& profile) { return profile.id == saved.id; });
    profiles.push_back(formats::StoredProfile{saved.id, saved.name, config, true, true});
    return profiles;
}

core::Config merge_profile_config(const core::Config& current, const formats::StoredProfile& profile) {
    // Starts from the current configuration, so a field not copied below keeps its present value.
    // A new setting that profiles should carry needs a line here.
    core::Config merged = current;
    const core::Config& stored = profile.config;
    merged.gap = stored.gap;
    merged.axis = stored.axis;
    // For a profile that is not full, the other stored values are ignored.
    if (!profile.full) return merged;
    merged.animation_ms = stored.animation_ms;
    merged.edge_padding = stored.edge_padding;
    merged.center_mode = stored.center_mode;
    merged.drag_modifier = stored.drag_modifier;
    merged.gesture_fingers = stored.gesture_fingers;
    merged.focus_follows_mouse = stored.focus_follows_mouse;
    merged.border_enabled = stored.border_enabled;
    merged.dim_inactive = stored.dim_inactive;
    merged.reduced_motion = stored.reduced_motion;
    merged.trackpad_gestures = stored.trackpad_gestures;
    merged.modifier_scroll = stored.modifier_scroll;
    merged.mouse_follows_focus = stored.mouse_follows_focus;
    merged.snap_to_windows = stored.snap_to_windows;
    merged.new_window_width = stored.new_window_width;
    merged.border_color = stored.border_color;
    merged.shortcuts = stored.shortcuts;
    merged.rules = stored.rules;
    // Without this flag the current mode and slot count stay, even for a full profile.
    if (profile.layouts) {
        merged.layout_mode = stored.layout_mode;
        merged.layout_slots = stored.layout_slots;
    }
    return merged;
}

}  // namespace korvix_engine::service
