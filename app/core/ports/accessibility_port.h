#pragma once
// The application's own use of Accessibility: whether macOS trusts it (with
// or without the system's prompt), reading other applications' window titles
// (AXUIElement attribute reads and the private window-number lookup), and the
// announcements it asks a screen reader to speak.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

// AXError.
using AxError = std::int32_t;
namespace ax_error {
inline constexpr AxError success = 0;
inline constexpr AxError failure = -25200;
inline constexpr AxError illegalArgument = -25201;
inline constexpr AxError invalidElement = -25202;
inline constexpr AxError cannotComplete = -25204;
inline constexpr AxError attributeUnsupported = -25205;
inline constexpr AxError apiDisabled = -25211;
inline constexpr AxError noValue = -25212;
}  // namespace ax_error

// An AXUIElement: an application (element 0) or an element inside it.
struct AxElement {
    Pid pid = 0;
    std::uint64_t element = 0;
    friend bool operator==(const AxElement&, const AxElement&) = default;
};

// A copied attribute: nothing, a text, a list of elements, or a value of
// some other kind, named by its type ("CFNumber").
struct AxOtherValue {
    std::string type;
    friend bool operator==(const AxOtherValue&, const AxOtherValue&) = default;
};
using AxValue = std::variant<std::monostate, std::string, std::vector<AxElement>, AxOtherValue>;

struct AxCopyResult {
    AxError error = ax_error::success;
    AxValue value;
    friend bool operator==(const AxCopyResult&, const AxCopyResult&) = default;
};

struct AxWindowNumber {
    AxError error = ax_error::success;
    std::uint32_t windowID = 0;
    friend bool operator==(const AxWindowNumber&, const AxWindowNumber&) = default;
};

namespace ax_attribute {
inline constexpr std::string_view windows = "AXWindows";
inline constexpr std::string_view title = "AXTitle";
}  // namespace ax_attribute

class AccessibilityPort {
public:
    virtual ~AccessibilityPort() = default;
    // AXIsProcessTrusted.
    virtual bool isProcessTrusted() = 0;
    // AXIsProcessTrustedWithOptions({kAXTrustedCheckOptionPrompt: prompt}).
    virtual bool isProcessTrustedWithOptions(bool prompt) = 0;

    virtual AxElement createApplication(Pid pid) = 0;
    virtual AxError setMessagingTimeout(const AxElement& element, float seconds) = 0;
    virtual AxCopyResult copyAttributeValue(const AxElement& element, std::string_view attribute) = 0;
    // Whether _AXUIElementGetWindow can be found (dlsym); windowNumber fails without it.
    virtual bool windowNumberLookupAvailable() = 0;
    // _AXUIElementGetWindow.
    virtual AxWindowNumber windowNumber(const AxElement& element) = 0;

    // NSAccessibilityPostNotification with an announcement request: what a
    // screen reader speaks, at a priority (NSAccessibilityPriorityLevel: 10
    // low, 50 medium, 90 high).
    virtual void postAnnouncement(std::string_view text, std::int32_t priority) = 0;
};

}  // namespace korvix_app::ports
