#pragma once
// The verdict of one check of a configuration by the engine program
// (`korvix-engine validate-config`): accepted, refused with a short reason, or
// not checked at all (no engine program, or the check itself did not finish).

#include <cstdint>
#include <string>
#include <string_view>

namespace korvix_app::engine_link {

class EngineValidation {
public:
    enum class Kind : std::uint8_t { invalid, valid, unchecked };

    static EngineValidation invalid(std::string message) { return {Kind::invalid, std::move(message)}; }
    static EngineValidation valid() { return {Kind::valid, {}}; }
    static EngineValidation unchecked() { return {Kind::unchecked, {}}; }

    Kind kind() const { return kind_; }
    // The reason of a refusal, ready for a banner; empty otherwise.
    const std::string& message() const { return message_; }

    // Exit status 0 is valid; otherwise the reason comes from the "error" member
    // of a JSON object on standard output, else from standard error, else a
    // fixed sentence. A reason that cleans to nothing is passed over.
    static EngineValidation parse(std::int32_t exitCode, std::string_view standardOutput,
                                  std::string_view standardError);
    // The first three non-empty lines, trimmed, without backtrace headers,
    // joined by spaces, without "Error: ", at most 400 characters.
    static std::string clean(std::string_view text);

    friend bool operator==(const EngineValidation&, const EngineValidation&) = default;

private:
    EngineValidation(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

inline constexpr std::string_view kEngineRejectedConfiguration = "The window engine rejected this configuration.";

}  // namespace korvix_app::engine_link
