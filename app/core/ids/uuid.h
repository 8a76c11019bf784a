#pragma once
// A UUID as the application stores it: written as the 36-character hyphenated
// text in upper case, read in either letter case.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvix_app::ids {

class Uuid {
public:
    // The nil UUID (all zeros).
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A new random (version 4) UUID.
    static Uuid random();
    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" in either letter case, exactly
    // 36 characters with hyphens in place; none otherwise.
    static std::optional<Uuid> parse(std::string_view text);

    std::string text() const;  // upper case
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace korvix_app::ids
