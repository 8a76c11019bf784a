#pragma once
// Engine profiles as values: what saving one does to the stored list and what
// applying one does to the configuration. The socket actions save-profile and
// apply-profile read their arguments here too.

#include <string>
#include <vector>

#include "base/result.h"
#include "engine/core/config.h"
#include "base/json/value.h"
#include "engine/formats/profiles_file.h"

namespace korvix_engine::service {

// save-profile: `id` a text of 1 to 64 bytes ("Invalid profile ID"), then
// `name` a text of 1 to 100 bytes ("Invalid profile name").
struct ProfileToSave {
    std::string id;
    std::string name;
};
korvix::Result<ProfileToSave> read_profile_to_save(const korvix::json::Value& args);

// apply-profile: `id` a text of any length ("Missing profile ID").
korvix::Result<std::string> read_profile_id(const korvix::json::Value& args);

// The list with the current configuration stored under the id, as a profile
// that carries everything: an earlier profile of that id goes, the new one
// comes last.
std::vector<formats::StoredProfile> with_profile_saved(std::vector<formats::StoredProfile> profiles,
                                                       const ProfileToSave& saved, const core::Config& config);

// The configuration with the profile applied: always its gap and axis; with
// `full` its portable settings, shortcuts and rules; with `full` and
// `layouts` also its layout mode and slot count. What belongs to this machine
// (enabled displays, per-display and per-Space choices) stays.
core::Config merge_profile_config(const core::Config& current, const formats::StoredProfile& profile);

}  // namespace korvix_engine::service
