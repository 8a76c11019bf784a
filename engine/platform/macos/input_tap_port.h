#pragma once
// The HID event tap: creation, enable, validity, run-loop source, the callback that
// passes or consumes an event, and the AppKit view of trackpad gestures.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// CGEventType values the engine sees.
namespace event_type {
inline constexpr std::uint32_t left_mouse_down = 1;
inline constexpr std::uint32_t left_mouse_up = 2;
inline constexpr std::uint32_t right_mouse_down = 3;
inline constexpr std::uint32_t right_mouse_up = 4;
inline constexpr std::uint32_t mouse_moved = 5;
inline constexpr std::uint32_t left_mouse_dragged = 6;
inline constexpr std::uint32_t right_mouse_dragged = 7;
inline constexpr std::uint32_t key_down = 10;
inline constexpr std::uint32_t key_up = 11;
inline constexpr std::uint32_t flags_changed = 12;
inline constexpr std::uint32_t scroll_wheel = 22;
inline constexpr std::uint32_t gesture = 29;
inline constexpr std::uint32_t tap_disabled_by_timeout = 0xFFFFFFFE;
inline constexpr std::uint32_t tap_disabled_by_user_input = 0xFFFFFFFF;
}  // namespace event_type

// CGEventField numbers the engine reads.
namespace event_field {
inline constexpr int keycode = 9;
inline constexpr int scroll_is_continuous = 88;
inline constexpr int scroll_delta_axis1 = 93;        // fixed point, vertical
inline constexpr int scroll_delta_axis2 = 94;        // fixed point, horizontal
inline constexpr int scroll_point_delta_axis1 = 96;  // vertical
inline constexpr int scroll_point_delta_axis2 = 97;  // horizontal
inline constexpr int scroll_phase = 99;
inline constexpr int scroll_momentum_phase = 123;
}  // namespace event_field

// CGEventFlags bits.
namespace event_flag {
inline constexpr std::uint64_t left_control = 0x0001;
inline constexpr std::uint64_t left_shift = 0x0002;
inline constexpr std::uint64_t right_shift = 0x0004;
inline constexpr std::uint64_t left_command = 0x0008;
inline constexpr std::uint64_t right_command = 0x0010;
inline constexpr std::uint64_t left_option = 0x0020;
inline constexpr std::uint64_t right_option = 0x0040;
inline constexpr std::uint64_t non_coalesced = 0x0100;
inline constexpr std::uint64_t right_control = 0x2000;
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
inline constexpr std::uint64_t secondary_fn = 0x800000;
}  // namespace event_flag

// The event mask the engine's tap asks for.
inline constexpr std::uint64_t engine_tap_mask = 0x204004FE;

// One trackpad touch as NSTouch shows it.
struct Touch {
    std::uint64_t identity = 0;  // equal identities are the same finger
    double x = 0;                // normalised position, 0..1
    double y = 0;
    bool began = false;
};

// The AppKit event made from a gesture CGEvent (NSEvent eventWithCGEvent:).
struct GestureEvent {
    std::uint32_t type = 0;  // NSEventType; 29 for gestures
    std::uint32_t phase =
        0;  // NSEventPhase bits: 1 began, 2 stationary, 4 changed, 8 ended, 16 cancelled
    std::vector<Touch> touches;
};

// A CGEvent: type, location (global, top-left origin), flags and the numbered fields.
struct CgEvent {
    std::uint32_t type = 0;
    Point location;
    std::uint64_t flags = 0;
    std::vector<std::pair<int, std::int64_t>> integer_fields;
    std::vector<std::pair<int, double>> double_fields;
    std::optional<GestureEvent> gesture;  // what the AppKit conversion yields, when it can

    // CGEventGetIntegerValueField: 0 for a field the event does not carry.
    std::int64_t integer_field(int field) const {
        for (const auto& [f, v] : integer_fields)
            if (f == field) return v;
        for (const auto& [f, v] : double_fields)
            if (f == field) return static_cast<std::int64_t>(v);
        return 0;
    }
    // CGEventGetDoubleValueField.
    double double_field(int field) const {
        for (const auto& [f, v] : double_fields)
            if (f == field) return v;
        for (const auto& [f, v] : integer_fields)
            if (f == field) return static_cast<double>(v);
        return 0;
    }
    void set_integer_field(int field, std::int64_t value) { set(integer_fields, field, value); }
    void set_double_field(int field, double value) { set(double_fields, field, value); }

private:
    template <class V>
    static void set(std::vector<std::pair<int, V>>& fields, int field, V value) {
        auto it = std::find_if(fields.begin(), fields.end(),
                               [&](const auto& p) { return p.first == field; });
        if (it == fields.end())
            fields.emplace_back(field, value);
        else
            it->second = value;
    }
};

// Tap callback: return `event` to let it pass, nullptr to consume it.
using TapCallback = const CgEvent* (*)(std::uint32_t type, const CgEvent& event, void* user);

enum class TapLocation : std::uint8_t { Hid, Session, AnnotatedSession };
enum class TapPlacement : std::uint8_t { HeadInsert, TailAppend };
enum class TapOptions : std::uint8_t { Default, ListenOnly };

class InputTapPort {
public:
    virtual ~InputTapPort() = default;

    // CGEventTapCreate; none when the tap cannot be made (for instance without trust).
    virtual std::optional<TapRef> tap_create(TapLocation location, TapPlacement placement,
                                             TapOptions options, std::uint64_t mask,
                                             TapCallback callback, void* user) = 0;
    virtual void tap_enable(TapRef tap, bool enable) = 0;
    virtual bool tap_is_enabled(TapRef tap) = 0;
    virtual bool port_is_valid(TapRef tap) = 0;  // CFMachPortIsValid
    virtual void port_invalidate(TapRef tap) = 0;
    virtual std::optional<RunLoopSourceRef> create_run_loop_source(TapRef tap) = 0;
    virtual void tap_release(TapRef tap) = 0;

    // NSEvent eventWithCGEvent: for gestures; none when the conversion fails.
    virtual std::optional<GestureEvent> convert_to_gesture(const CgEvent& event) = 0;
};

}  // namespace korvix_engine::platform::macos
