#pragma once
// The feedback form's model: what the user typed and whether it may be sent,
// the mailto: link their e-mail program opens as a ready-made message, and the
// small technical report that can go with it. Nothing is sent by the
// application itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/coding/decoding.h"
#include "app/core/coding/enum_words.h"

namespace korvix_app::feedback {

enum class FeedbackKind : std::uint8_t { problem, idea, other };

// English; the form shows it through the localiser, the mail subject never does.
std::string_view title(FeedbackKind kind);

struct FeedbackDraft {
    static constexpr std::size_t messageLimit = 4000;  // user-perceived characters
    static constexpr std::size_t messageMinimum = 3;
    static constexpr std::size_t emailLimit = 254;

    FeedbackKind kind = FeedbackKind::problem;
    std::string message;
    std::string email;  // optional reply address
    bool includeDiagnostics = true;

    std::string trimmedMessage() const;
    std::string trimmedEmail() const;
    // Empty, or one "@" between a local part and a domain whose last dot has
    // something on both sides; no white space, at most 254 characters.
    bool emailIsValid() const;
    // A message of 3 to 4000 characters once trimmed, and a valid address.
    bool canSend() const;

    friend bool operator==(const FeedbackDraft&, const FeedbackDraft&) = default;
};

// Carries nothing beyond these fields: no titles, names or accounts.
struct DiagnosticsReport {
    std::string version;
    std::string macOS;  // "15.0.0"
    bool accessibilityGranted = false;
    bool engineRunning = false;
    std::int64_t managedWindowCount = 0;
    std::int64_t displayCount = 0;
    std::string axis;

    // Always three numbers: 15.0 gives "15.0.0".
    static std::string plainVersion(std::int64_t major, std::int64_t minor, std::int64_t patch);
    // Sorted keys, one member per line, slashes as they are.
    std::string json() const;
    // Every key required, each of its own type.
    static coding::Decoded<DiagnosticsReport> decode(std::string_view text);

    friend bool operator==(const DiagnosticsReport&, const DiagnosticsReport&) = default;
};

// What sending feedback came to: the message went to the e-mail program, or
// nothing was handed over, for the reason given (shown to the user).
struct FeedbackResult {
    std::optional<std::string> failure;
    bool emailOpened() const { return !failure; }
    static FeedbackResult opened() { return {}; }
    static FeedbackResult failed(std::string message) { return {std::move(message)}; }
    friend bool operator==(const FeedbackResult&, const FeedbackResult&) = default;
};

struct FeedbackRequest {
    // mailto:<recipient>?subject=…&body=… with the trimmed message, the reply
    // address and the report. The subject and body are percent-encoded beyond
    // the characters a query leaves alone, so no text can add a header. None
    // for a recipient that is missing, empty, holds white space or "?", "&"
    // or "#", or lacks "@".
    static std::optional<std::string> mailURL(std::optional<std::string_view> recipient, const FeedbackDraft& draft,
                                              const DiagnosticsReport* diagnostics);
};

}  // namespace korvix_app::feedback

namespace korvix_app::coding {
template <>
struct EnumWords<feedback::FeedbackKind> {
    static constexpr std::array<std::string_view, 3> words = {"problem", "idea", "other"};
};
}  // namespace korvix_app::coding
