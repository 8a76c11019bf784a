#pragma once
// How every engine problem reaches the user: six cases, each with one sentence.
// A rejection carries the sentence it shows (the engine's own, or one of ours).

#include <cstdint>
#include <string>
#include <string_view>

namespace korvix_app::engine_link {

class EngineFailure {
public:
    enum class Kind : std::uint8_t { rejected, unavailable, notRunning, timedOut, incompatible, permissionDenied };

    // The engine's exit status when it lacks the Accessibility permission.
    static constexpr std::int32_t permissionExitStatus = 77;

    static EngineFailure rejected(std::string sentence) { return {Kind::rejected, std::move(sentence)}; }
    static EngineFailure unavailable() { return {Kind::unavailable, {}}; }
    static EngineFailure notRunning() { return {Kind::notRunning, {}}; }
    static EngineFailure timedOut() { return {Kind::timedOut, {}}; }
    static EngineFailure incompatible() { return {Kind::incompatible, {}}; }
    static EngineFailure permissionDenied() { return {Kind::permissionDenied, {}}; }

    Kind kind() const { return kind_; }
    // The engine turned the request away before reading it because it serves
    // as many requests as it may at once: asking again soon is worth it.
    bool isBusy() const;
    // The sentence of a rejection; empty for every other case.
    const std::string& sentence() const { return sentence_; }
    // The sentence shown to the user.
    std::string errorDescription() const;

    friend bool operator==(const EngineFailure&, const EngineFailure&) = default;

private:
    EngineFailure(Kind kind, std::string sentence) : kind_(kind), sentence_(std::move(sentence)) {}

    Kind kind_;
    std::string sentence_;
};

// The engine's own sentence when it serves as many requests as it may at once.
inline constexpr std::string_view kEngineBusy = "Too many open connections";

// The rejections the application itself raises.
inline constexpr std::string_view kRequestTooLarge = "This configuration is too large for the window engine.";
inline constexpr std::string_view kReplyTooLarge = "The window engine response exceeded its size limit.";
inline constexpr std::string_view kActionFailed = "The engine could not complete this action.";
inline constexpr std::string_view kStoppedDuringStartup =
    "The window engine stopped during startup. Check Accessibility access and the engine configuration.";
inline constexpr std::string_view kAnotherCopyManages = "Another copy of Korvix is managing windows. Quit it first.";

}  // namespace korvix_app::engine_link
