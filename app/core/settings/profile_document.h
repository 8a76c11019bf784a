#pragma once
// The profile file ("<name>.korvix.json"): one profile with a format
// version, for moving a profile between Macs and people. Every import goes
// through decode() with all its checks, every export through encoded().

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app/core/coding/decoding.h"
#include "app/core/settings/configuration_error.h"
#include "app/core/settings/layout_profile.h"
#include "base/result.h"

namespace korvix_app::settings {

// Why a profile file was refused: one of the configuration errors, or the
// JSON reader's own error for text of the wrong shape.
struct ProfileFileError {
    std::variant<ConfigurationError, coding::DecodeError> reason;
    // The text shown to the user.
    std::string localizedDescription() const;
    friend bool operator==(const ProfileFileError&, const ProfileFileError&) = default;
};

struct ProfileDocument {
    // Files must be smaller than this many bytes.
    static constexpr std::size_t sizeLimit = 1'048'576;

    std::int64_t version = 1;
    LayoutProfile profile;

    explicit ProfileDocument(LayoutProfile p) : profile(std::move(p)) {}

    // Pretty-printed JSON with the keys sorted at every level, no line break
    // at the end. Fails only for a number JSON cannot hold.
    korvix::Result<std::string> encoded() const;

    // Reads and checks an imported file: the size first (without parsing),
    // then the shape, the version, the name, the configuration, the Dock and
    // the desk. The imported profile brings no hot key and no display set, its
    // desk asks for confirmation again, and it gets a fresh id when its id is
    // already one of `existing` (importing a file twice gives two profiles).
    static korvix::Result<ProfileDocument, ProfileFileError> decode(std::string_view bytes,
                                                                    std::span<const LayoutProfile> existing);

    friend bool operator==(const ProfileDocument&, const ProfileDocument&) = default;
};

}  // namespace korvix_app::settings
