/*
 * Reads the restore settings, a switch, a grace time and a policy word, through one constant
 * record shape.
 */
#include "engine/formats/toml_restore_table.h"

namespace korvix_engine::formats {
namespace {

using config::RestoreOptions;

// read_word casts a word's index to the enum, so this order must follow the enumerator values:
// "ignore" has index 0 and becomes the policy with value 0.
constexpr std::string_view kMissingWindowsWords[] = {"ignore"};

TomlRead<config::MissingWindowsPolicy> read_missing_windows(const TomlField& field) {
    return read_word<config::MissingWindowsPolicy>(field, kMissingWindowsWords);
}

constexpr TomlKey<RestoreOptions> kRestoreKeys[] = {
    {"enabled", read_into<&RestoreOptions::enabled, read_bool>},
    {"startup_grace_ms", read_into<&RestoreOptions::startup_grace_ms, read_u64>},
    {"missing_windows", read_into<&RestoreOptions::missing_windows, read_missing_windows>},
};
constexpr TomlRecord<RestoreOptions> kRestoreRecord{"RestoreOptions", kRestoreKeys, std::size(kRestoreKeys)};

}  // namespace

TomlRead<RestoreOptions> read_restore(const TomlField& field) { return read_record(field, kRestoreRecord); }

}  // namespace korvix_engine::formats
