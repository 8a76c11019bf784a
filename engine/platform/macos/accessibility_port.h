#pragma once
// Accessibility: elements, attributes, actions, observers, trust, remote-token
// elements and window numbers (AXUIElement*, AXObserver*, AXIsProcessTrusted*,
// _AXUIElementGetWindow, _AXUIElementCreateWithRemoteToken).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// An accessibility element. Copying it is the retain, dropping it the release.
// A default-constructed element is the null element a callback may pass.
struct AxElement {
    enum class Kind : std::uint8_t { None, SystemWide, Application, Window, Other };
    Kind kind = Kind::None;
    Pid pid = 0;                   // owning process (0 for the system-wide element)
    std::uint64_t element_id = 0;  // per-process element number, as a remote token names it

    explicit operator bool() const { return kind != Kind::None; }
    friend bool operator==(const AxElement&, const AxElement&) = default;

    // Stable address-like number for log lines ("0x…"); 0 for the null element.
    std::uintptr_t address() const {
        if (kind == Kind::None) return 0;
        return 0x600000000000ull | (std::uintptr_t(std::uint32_t(pid)) << 20) |
               (std::uintptr_t(kind) << 16) | std::uintptr_t(element_id & 0xffff);
    }
};

// A value read from or written to an attribute (the CFTypeRef of AXUIElement*AttributeValue).
// std::monostate is "no value".
using AxValue = std::variant<std::monostate, bool, std::int64_t, double, std::string, Point, Size,
                             AxElement, std::vector<AxElement>>;

struct AxAttributeResult {
    AxError error = ax_error::success;
    AxValue value;
};

// AXUIElementCopyMultipleAttributeValues without the stop-on-error option: one
// answer per attribute asked, in that order, each with its own error. `error`
// is the call's own; when it is not success there are no answers.
struct AxAttributeValues {
    AxError error = ax_error::success;
    std::vector<AxAttributeResult> values;
};

struct AxSettableResult {
    AxError error = ax_error::success;
    bool settable = false;
};

struct AxWindowIdResult {
    AxError error = ax_error::success;
    WindowId window_id = 0;
};

struct AxPidResult {
    AxError error = ax_error::success;
    Pid pid = 0;
};

struct AxObserverResult {
    AxError error = ax_error::success;
    ObserverRef observer;  // none when creation failed
};

// AXObserverCallback: observer, element (null when the notification has none),
// notification name, the refcon given when the notification was added.
using AxObserverCallback = void (*)(ObserverRef observer, const AxElement* element,
                                    std::string_view notification, void* refcon);

// Length of the remote token: pid (i32), 0 (i32), 0x636f636f (u32), element id (u64).
inline constexpr std::size_t remote_token_size = 20;
inline constexpr std::uint32_t remote_token_magic = 0x636f636f;

class AccessibilityPort {
public:
    virtual ~AccessibilityPort() = default;

    virtual bool is_process_trusted() = 0;
    // With prompt true the system shows its permission prompt; answers trust as now.
    virtual bool is_process_trusted_with_options(bool prompt) = 0;

    virtual AxElement create_system_wide() = 0;
    virtual std::optional<AxElement> create_application(Pid pid) = 0;
    virtual AxError set_messaging_timeout(const AxElement& element, float seconds) = 0;

    virtual AxAttributeResult copy_attribute_value(const AxElement& element,
                                                   std::string_view attribute) = 0;
    // Several attributes of one element in one round trip to its application.
    virtual AxAttributeValues copy_multiple_attribute_values(const AxElement& element,
                                                             std::span<const std::string> attributes) = 0;
    virtual AxError set_attribute_value(const AxElement& element, std::string_view attribute,
                                        const AxValue& value) = 0;
    virtual AxSettableResult is_attribute_settable(const AxElement& element,
                                                   std::string_view attribute) = 0;
    virtual AxError perform_action(const AxElement& element, std::string_view action) = 0;

    // The pid carried by the element itself; no message to the application.
    virtual AxPidResult element_pid(const AxElement& element) = 0;
    // _AXUIElementGetWindow. Safe from any thread.
    virtual AxWindowIdResult window_id(const AxElement& element) = 0;
    // _AXUIElementCreateWithRemoteToken with the 20-byte token. Safe from any thread.
    virtual std::optional<AxElement> create_with_remote_token(
        std::span<const std::uint8_t> token) = 0;

    virtual AxObserverResult observer_create(Pid pid, AxObserverCallback callback) = 0;
    virtual AxError observer_add_notification(ObserverRef observer, const AxElement& element,
                                              std::string_view notification, void* refcon) = 0;
    virtual AxError observer_remove_notification(ObserverRef observer, const AxElement& element,
                                                 std::string_view notification) = 0;
    // AXObserverGetRunLoopSource: callbacks arrive only while the source is on the run loop.
    virtual std::optional<RunLoopSourceRef> observer_run_loop_source(ObserverRef observer) = 0;
    virtual void observer_release(ObserverRef observer) = 0;
};

}  // namespace korvix_engine::platform::macos
