/*
 * Turns C++ values into JSON and back by two routes: encode and decode go through a json::Value
 * tree, while write_json and read_json work directly on text. Each of the four is a chain of `if
 * constexpr` tests that picks a form from the type and calls itself for the parts, so a change to
 * one form has to be made in all four to keep them in step. Records take their fields from
 * constant wire_record tables, and wire_type_t names the owning type an argument is read into.
 * Reading stops at the first misfit and may leave the target partly filled, so callers must check
 * the result before using it.
 */
#pragma once
// JSON forms of every value that crosses the daemon's socket: the ports' types,
// the callback records and the generic wrappers.
//   encode(value)          the value as JSON
//   decode(json, value)    fills the value, or says what does not fit
// A record is an object of its fields by name (KORVIX_SIM_WIRE_RECORD below), a
// variant is [index, value], an optional is null or its value, a handle is its
// number, an enumeration its number, a pair [first, second], a sequence an array.
// Heavy header: include it only from the wire's .cpp files.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/core/ports/app_ports.h"
#include "base/json/pull_reader.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "base/result.h"
#include "engine/platform/macos/ports.h"
#include "sim/callback_record.h"
#include "sim/wire/base64.h"
#include "sim/sim_processes.h"

namespace korvix::sim::wire {

namespace json = korvix::json;

// ---- records ---------------------------------------------------------------------------

template <class T, class M>
struct WireField {
    // Views the string literal made from the member's own spelling, so it stays valid for the
    // whole program. It is also the JSON key, which means renaming a member in C++ changes the
    // wire.
    std::string_view name;
    M T::*member;
};

// The fields of a record, in order; specialised by KORVIX_SIM_WIRE_RECORD.
template <class T>
struct wire_record;

// The primary wire_record is declared but never defined, so naming its fields fails for a type
// without a table and the concept is simply false. A type's table must come before the first use
// of the concept or a codec on that type, because the answer may not change later in a translation
// unit.
template <class T>
concept WireRecord = requires {
    wire_record<T>::fields;
};

// KORVIX_SIM_WIRE_RECORD(Type, field, field, …): Type crosses as an object of these fields.
#define KORVIX_SIM_WIRE_PARENS ()
// A macro cannot expand itself within one scan, so the field list is unrolled by scanning it again
// and again. The nesting gives 2 * 3 * 3 = 18 innermost calls, and a scan turns one pending step
// into one field. A record that needs more scans than the nesting gives would leave
// KORVIX_SIM_WIRE_FIELDS_AGAIN in the output and not compile; the longest list below has 15
// fields.
#define KORVIX_SIM_WIRE_EXPAND(...) \
    KORVIX_SIM_WIRE_EXPAND3(KORVIX_SIM_WIRE_EXPAND3(__VA_ARGS__))
#define KORVIX_SIM_WIRE_EXPAND3(...) \
    KORVIX_SIM_WIRE_EXPAND2(KORVIX_SIM_WIRE_EXPAND2(KORVIX_SIM_WIRE_EXPAND2(__VA_ARGS__)))
#define KORVIX_SIM_WIRE_EXPAND2(...) \
    KORVIX_SIM_WIRE_EXPAND1(KORVIX_SIM_WIRE_EXPAND1(KORVIX_SIM_WIRE_EXPAND1(__VA_ARGS__)))
#define KORVIX_SIM_WIRE_EXPAND1(...) __VA_ARGS__
// Emits the entry for the first field, then leaves a postponed call for the rest.
// KORVIX_SIM_WIRE_PARENS stands between the helper's name and its parentheses so that the helper
// is not called in this scan, only in the next one. __VA_OPT__ drops the comma and the call once
// no fields remain, which ends the recursion.
#define KORVIX_SIM_WIRE_FIELDS(Type, first, ...)                             \
    WireField<Type, decltype(Type::first)>{#first, &Type::first} __VA_OPT__( \
        , KORVIX_SIM_WIRE_FIELDS_AGAIN KORVIX_SIM_WIRE_PARENS(Type, __VA_ARGS__))
// Gives back the name of the field macro one scan later, when the preprocessor no longer blocks it
// as already being expanded.
#define KORVIX_SIM_WIRE_FIELDS_AGAIN() KORVIX_SIM_WIRE_FIELDS
// Must be used in the namespace where wire_record is declared, since it writes a specialisation of
// it. The tuple deduces its own type, because every entry is a WireField with its own member type.
#define KORVIX_SIM_WIRE_RECORD(Type, ...)                                                  \
    template <>                                                                            \
    struct wire_record<Type> {                                                             \
        static constexpr auto fields =                                                     \
            std::tuple{KORVIX_SIM_WIRE_EXPAND(KORVIX_SIM_WIRE_FIELDS(Type, __VA_ARGS__))}; \
    };

// The listing order here decides which misfit or missing field is reported first, not the order of
// the keys in the text, which is by name. A member left out of a list is not sent, and reading
// leaves it as it was in the target. A listed member must itself have a form below, or the
// static_assert at the end of the chain stops the build.
KORVIX_SIM_WIRE_RECORD(macos::Psn, high, low)
KORVIX_SIM_WIRE_RECORD(macos::Point, x, y)
KORVIX_SIM_WIRE_RECORD(macos::Size, width, height)
KORVIX_SIM_WIRE_RECORD(macos::Rect, origin, size)
KORVIX_SIM_WIRE_RECORD(macos::Rgba, red, green, blue, alpha)
KORVIX_SIM_WIRE_RECORD(macos::AxElement, kind, pid, element_id)
KORVIX_SIM_WIRE_RECORD(macos::AxAttributeResult, error, value)
KORVIX_SIM_WIRE_RECORD(macos::AxAttributeValues, error, values)
KORVIX_SIM_WIRE_RECORD(macos::AxSettableResult, error, settable)
KORVIX_SIM_WIRE_RECORD(macos::AxWindowIdResult, error, window_id)
KORVIX_SIM_WIRE_RECORD(macos::AxPidResult, error, pid)
KORVIX_SIM_WIRE_RECORD(macos::AxObserverResult, error, observer)
KORVIX_SIM_WIRE_RECORD(macos::ManagedSpace, id64)
KORVIX_SIM_WIRE_RECORD(macos::ManagedDisplay, display_identifier, spaces)
KORVIX_SIM_WIRE_RECORD(macos::WindowQueryRecord, window_id, parent_id, tags, attributes)
KORVIX_SIM_WIRE_RECORD(macos::FindWindowResult, status, local_point, window_id, owner)
KORVIX_SIM_WIRE_RECORD(macos::OrderedInResult, status, ordered_in)
KORVIX_SIM_WIRE_RECORD(macos::CursorResult, status, location)
KORVIX_SIM_WIRE_RECORD(macos::FrontProcessResult, status, psn)
KORVIX_SIM_WIRE_RECORD(macos::ConnectionForPsnResult, status, connection)
KORVIX_SIM_WIRE_RECORD(macos::MenubarHeightResult, status, height)
KORVIX_SIM_WIRE_RECORD(macos::WindowInfo, window_number, owner_pid, bounds, layer)
KORVIX_SIM_WIRE_RECORD(macos::ActiveDisplaysResult, status, displays)
KORVIX_SIM_WIRE_RECORD(macos::ScreenInfo, number, frame, visible_frame, safe_area_top,
                       backing_scale)
KORVIX_SIM_WIRE_RECORD(macos::Touch, identity, x, y, began)
KORVIX_SIM_WIRE_RECORD(macos::GestureEvent, type, phase, touches)
KORVIX_SIM_WIRE_RECORD(macos::CgEvent, type, location, flags, integer_fields, double_fields,
                       gesture)
KORVIX_SIM_WIRE_RECORD(macos::EventTypeSpec, event_class, kind)
KORVIX_SIM_WIRE_RECORD(macos::CarbonEvent, event_class, kind, psn)
KORVIX_SIM_WIRE_RECORD(macos::NextProcessResult, status, psn)
KORVIX_SIM_WIRE_RECORD(macos::ProcessPidResult, status, pid)
KORVIX_SIM_WIRE_RECORD(macos::InstallHandlerResult, status, handler)
KORVIX_SIM_WIRE_RECORD(macos::EventPsnResult, status, psn)
KORVIX_SIM_WIRE_RECORD(macos::RunningApplication, pid, bundle_identifier, activation_policy,
                       finished_launching)
KORVIX_SIM_WIRE_RECORD(macos::KvoChange, new_value)
KORVIX_SIM_WIRE_RECORD(macos::Notification, name, application_pid, description)
KORVIX_SIM_WIRE_RECORD(macos::OsVersion, major, minor, patch)
KORVIX_SIM_WIRE_RECORD(macos::AppEvent, type, location, modifier_flags, timestamp, window_number,
                       subtype, data1, data2)
KORVIX_SIM_WIRE_RECORD(macos::Font, size, bold, menu_bar)
KORVIX_SIM_WIRE_RECORD(macos::LabelElement, kind, content, font, frame, tint_white)
KORVIX_SIM_WIRE_RECORD(macos::LabelImage, size, pixel_width, pixel_height, is_template, elements,
                       fill_colors, fill_angle)
KORVIX_SIM_WIRE_RECORD(macos::DimBorder, color, line_width, corner_radius)
KORVIX_SIM_WIRE_RECORD(macos::DimViewSpec, frame, color, opacity, cutout, border)
KORVIX_SIM_WIRE_RECORD(macos::FlashMessageViewSpec, frame, text, opacity, emphasized)
KORVIX_SIM_WIRE_RECORD(macos::AlertSpec, message, informative, buttons)
KORVIX_SIM_WIRE_RECORD(macos::ToolResult, started, exit_status, standard_error, error)
KORVIX_SIM_WIRE_RECORD(macos::KeyTranslateResult, status, dead_key_state, characters)
// The item's callback stays with the client; only the description crosses.
KORVIX_SIM_WIRE_RECORD(macos::MenuItemSpec, title, action, key_equivalent, tag, separator)

KORVIX_SIM_WIRE_RECORD(KvoAddResult, added, initial)
KORVIX_SIM_WIRE_RECORD(AxNotificationRecord, source, callback, observer, element, notification,
                       refcon)
KORVIX_SIM_WIRE_RECORD(ConnectionNotifyRecord, callback, type, data)
KORVIX_SIM_WIRE_RECORD(DisplayReconfigurationRecord, callback, display, flags)
KORVIX_SIM_WIRE_RECORD(CarbonEventRecord, callback, handler, event)
KORVIX_SIM_WIRE_RECORD(KvoRecord, callback, key_path, pid, change)
KORVIX_SIM_WIRE_RECORD(NotificationRecord, callback, center, notification)
KORVIX_SIM_WIRE_RECORD(TapEventRecord, source, callback, tap, sequence, event)
KORVIX_SIM_WIRE_RECORD(MenuActionRecord, callback, selector, tag)

// The menu-bar application's ports and callbacks.
KORVIX_SIM_WIRE_RECORD(korvix_app::geometry::Rect, x, y, width, height)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::Screen, displayID, localizedName, frame, visibleFrame,
                       backingScaleFactor, builtIn)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::OnlineDisplays, status, displays)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::HotKeyID, signature, id)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::HotKeyRegistration, status, ref)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AxElement, pid, element)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AxOtherValue, type)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AxCopyResult, error, value)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AxWindowNumber, error, windowID)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::RunningApplication, pid, bundleIdentifier, localizedName,
                       bundleURL, activationPolicy, finishedLaunching, active, terminated)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::OpenApplicationResult, pid, error)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::DisplayOptions, reduceMotion, increaseContrast,
                       reduceTransparency, darkAppearance)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::ApplicationIcon, pixelWidth, pixelHeight, rgba)
KORVIX_SIM_WIRE_RECORD(korvix_app::geometry::Point, x, y)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::WindowElement, identifier, role, label, value, frame, enabled,
                       checked, selected, actions, hittable, scrollViewport)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AppWindowRecord, id, identifier, label, title, level, frame, alpha,
                       visible, key, canBecomeKey, popUp, clickThrough, titled, parent, elements)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AppWindowImage, pixelWidth, pixelHeight, png)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AppWindowEvent, window, kind, location, button, modifierFlags,
                       timestampMs, keyCode, characters, isRepeat, scrollX, scrollY)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::FilePanelRequest, kind, message, prompt, directory, proposedName,
                       allowedContentTypes, allowsMultipleSelection)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::ToolOutcome, exitStatus, launchFailure, stoppedAtTimeout)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::OsVersion, major, minor, patch)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::StatusItemImage, width, height, pixelWidth, pixelHeight,
                       isTemplate, alpha)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::Notification, name, applicationPid,
                       applicationBundleIdentifier)
KORVIX_SIM_WIRE_RECORD(HotKeyPressRecord, callback, identity)
KORVIX_SIM_WIRE_RECORD(AppNotificationRecord, callback, center, notification)
KORVIX_SIM_WIRE_RECORD(StatusItemClickRecord, callback)
KORVIX_SIM_WIRE_RECORD(AppWindowEventRecord, callback, event)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::MenuItem, tag, title, separator, enabled, checked, keyEquivalent,
                       keyEquivalentModifierMask, submenu)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::Menu, title, items)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::MenuChoice, tag, key)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::AppleEvent, eventClass, eventID, propertyData)
KORVIX_SIM_WIRE_RECORD(AppMenuChoiceRecord, callback, choice)
KORVIX_SIM_WIRE_RECORD(korvix_app::ports::UpdaterHost, name, version, build, feedURL, publicKey)
KORVIX_SIM_WIRE_RECORD(UpdaterCanCheckRecord, callback, can_check)

// ---- the generic forms -----------------------------------------------------------------

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_variant : std::false_type {};
template <class... Ts>
struct is_variant<std::variant<Ts...>> : std::true_type {};
template <class T>
struct is_handle : std::false_type {};
// Handles of both port families are matched here and just below, and both cross by their `id`
// member alone. The tag is not sent, so the receiving type decides what kind of handle the number
// becomes.
template <class Tag>
struct is_handle<macos::Handle<Tag>> : std::true_type {};
template <class Tag>
struct is_handle<korvix_app::ports::Handle<Tag>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};
template <class T>
struct is_std_array : std::false_type {};
template <class T, std::size_t N>
struct is_std_array<std::array<T, N>> : std::true_type {};
template <class T>
struct is_span : std::false_type {};
// Matches spans of dynamic extent, with const or mutable elements. A span with its length in the
// type is not matched and has no form.
template <class T>
struct is_span<std::span<T>> : std::true_type {};
// Depends on a template parameter so that the static_assert using it fires only when a type really
// reaches the last branch. A plain false could be rejected even if that branch were never
// instantiated.
template <class>
inline constexpr bool no_wire_form = false;
// Byte strings (pictures, event records) cross as base64 text, whether a
// vector or a span on the sending side.
template <class T>
inline constexpr bool is_bytes = std::is_same_v<T, std::vector<std::uint8_t>> ||
                                 std::is_same_v<T, std::span<const std::uint8_t>> ||
                                 std::is_same_v<T, std::span<std::uint8_t>>;

// The order of the tests matters. Text is tested before the sequences and bytes before general
// vectors, otherwise a std::vector<std::uint8_t> would cross as an array of numbers and not as the
// base64 text the readers expect.
template <class T>
json::Value encode(const T& value) {
    if constexpr (std::is_same_v<T, json::Value>) {
        return value;  // a property-list value crosses as it is
    } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T>) {
        return json::Value(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return json::Value(double(value));
    } else if constexpr (std::is_enum_v<T>) {
        return json::Value(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        // Catches std::string, std::string_view and other types that convert to a view. Reading
        // back supports std::string alone, because a view would have nothing to own its
        // characters.
        return json::Value(std::string_view(value));
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return json::Value();
    } else if constexpr (is_optional<T>::value) {
        // Null is the mark for "no value", so an optional that holds something whose own form is
        // null reads back as empty.
        return value ? encode(*value) : json::Value();
    } else if constexpr (is_variant<T>::value) {
        return std::visit(
            [&](const auto& alternative) {
                // The index is what tells the reader which type to decode. A
                // std::variant<std::monostate, bool> holding true gives [1,true], and holding the
                // monostate gives [0,null]. Reordering the alternatives of a variant therefore
                // changes the wire.
                return json::Value(json::Array{json::Value(value.index()), encode(alternative)});
            },
            value);
    } else if constexpr (is_handle<T>::value) {
        return json::Value(value.id);
    } else if constexpr (is_pair<T>::value) {
        return json::Value(json::Array{encode(value.first), encode(value.second)});
    } else if constexpr (is_bytes<T>) {
        return json::Value(base64_encode(std::vector<std::uint8_t>(value.begin(), value.end())));
    } else if constexpr (is_vector<T>::value || is_std_array<T>::value || is_span<T>::value) {
        json::Array items;
        items.reserve(value.size());
        for (const auto& item : value) items.push_back(encode(item));
        return json::Value(std::move(items));
    } else if constexpr (WireRecord<T>) {
        json::Object object;
        std::apply(
            [&](const auto&... field) {
                (object.set(std::string(field.name), encode(value.*(field.member))), ...);
            },
            wire_record<T>::fields);
        return json::Value(std::move(object));
    } else {
        static_assert(no_wire_form<T>, "no JSON form for this type: add one in json_codec.h");
    }
}

// ---- writing straight to text -----------------------------------------------------------
// write_json(out, value) puts out the same text as to_compact(encode(value)) without
// building the value first: a window list of a thousand entries is then one pass
// over the entries instead of thousands of small allocations.

template <class T>
void write_json(json::Writer& out, const T& value);

namespace detail {

// A record's fields in the order an object keeps its keys (ascending bytes).
template <class T>
constexpr auto field_order() {
    // Works out a permutation of the field indices at compile time: names are copied out, the
    // indices start as 0, 1, 2, … and are sorted by the name they point to. For macos::Rgba,
    // listed as red, green, blue, alpha, the result is {3, 2, 1, 0}; for macos::Size, listed as
    // width, height, it is {1, 0}. Without this the direct text would differ from that of the tree
    // route.
    constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(wire_record<T>::fields)>>;
    std::array<std::string_view, count> names = std::apply(
        [](const auto&... field) { return std::array<std::string_view, count>{field.name...}; },
        wire_record<T>::fields);
    std::array<std::size_t, count> order{};
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    return order;
}

template <class T, std::size_t... I>
void write_fields(json::Writer& out, const T& value, std::index_sequence<I...>) {
    // Has to be a constant because order[I] is used as a template argument of std::get below. It
    // also means the sort costs nothing at run time.
    static constexpr auto order = field_order<T>();
    auto one = [&](const auto& field) {
        out.key(field.name);
        write_json(out, value.*(field.member));
    };
    (one(std::get<order[I]>(wire_record<T>::fields)), ...);
}

}  // namespace detail

// Has to make the same choices as encode, branch by branch, or the two routes would stop giving
// the same text.
template <class T>
void write_json(json::Writer& out, const T& value) {
    if constexpr (std::is_same_v<T, json::Value>) {
        out.value(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        out.boolean(value);
    } else if constexpr (std::is_integral_v<T>) {
        // Negative numbers go out as int64 and the rest as uint64, so -5 takes the first call and
        // 5 the second. Between them the two types hold any 64-bit value, including unsigned ones
        // above the int64 maximum.
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) return out.number(std::int64_t(value));
        }
        out.number(std::uint64_t(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        out.number(double(value));
    } else if constexpr (std::is_enum_v<T>) {
        write_json(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        out.string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        out.null();
    } else if constexpr (is_optional<T>::value) {
        if (value)
            write_json(out, *value);
        else
            out.null();
    } else if constexpr (is_variant<T>::value) {
        out.begin_array();
        out.number(std::uint64_t(value.index()));
        std::visit([&](const auto& alternative) { write_json(out, alternative); }, value);
        out.end_array();
    } else if constexpr (is_handle<T>::value) {
        write_json(out, value.id);
    } else if constexpr (is_pair<T>::value) {
        out.begin_array();
        write_json(out, value.first);
        write_json(out, value.second);
        out.end_array();
    } else if constexpr (is_bytes<T>) {
        // A vector is passed on as it is; a span is first copied, because the encoder is given a
        // vector.
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
            out.string(base64_encode(value));
        else
            out.string(base64_encode(std::vector<std::uint8_t>(value.begin(), value.end())));
    } else if constexpr (is_vector<T>::value || is_std_array<T>::value || is_span<T>::value) {
        out.begin_array();
        for (const auto& item : value) write_json(out, item);
        out.end_array();
    } else if constexpr (WireRecord<T>) {
        out.begin_object();
        detail::write_fields(
            out, value,
            std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(wire_record<T>::fields)>>>{});
        out.end_object();
    } else {
        static_assert(no_wire_form<T>, "no JSON form for this type: add one in json_codec.h");
    }
}

namespace detail {

// Accepts a number only if T can hold it, and leaves `out` alone otherwise. For std::uint8_t, 300
// is above 255 and fails, and -1 fails as negative; for std::int8_t, -200 is below -128 and fails.
// Numbers of any other kind, such as floating-point ones, are refused even when their value is
// whole.
template <class T>
korvix::Status decode_integer(const json::Value& json, T& out) {
    using Limits = std::numeric_limits<T>;
    if (json.kind() == json::Value::Kind::Unsigned) {
        std::uint64_t n = json.as_unsigned();
        // The comparison is made in uint64, before the cast, so a large number is refused and not
        // cut down to fit T. The maximum is never negative, so converting it is exact for signed
        // types too.
        if (n > std::uint64_t(Limits::max())) return korvix::fail("a number out of range");
        out = T(n);
        return {};
    }
    if (json.kind() == json::Value::Kind::Signed) {
        std::int64_t n = json.as_signed();
        if constexpr (std::is_unsigned_v<T>) {
            return korvix::fail("a negative number where none may be");
        } else {
            // Only the lower bound is checked, as this branch takes a Signed value to be negative.
            if (n < std::int64_t(Limits::min())) return korvix::fail("a number out of range");
            out = T(n);
            return {};
        }
    }
    return korvix::fail("expected a whole number");
}

// Puts the place in front of an error on the way out of nested values, so the message reads from
// the outside in. In a vector of vectors of integers, text in the third entry of the second vector
// gives "item 1: item 2: expected a whole number". A success passes through unchanged.
inline korvix::Status within(std::string_view where, korvix::Status status) {
    if (status) return status;
    return korvix::fail(std::string(where) + ": " + status.error().message);
}

}  // namespace detail

// Declared ahead because the helpers in detail and decode call each other. For arguments such as a
// json::Value and an int, argument-dependent lookup would not search this namespace, so the name
// must already be visible where the helpers are written.
template <class T>
korvix::Status decode(const json::Value& json, T& out);

namespace detail {

// Turns a run-time index into a compile-time one by trying I = 0, 1, 2, … until it matches. With
// three alternatives, index 2 matches on the third step, while index 3 runs past the end and
// fails. Alternatives must be default-constructible, since one is made first and then filled.
template <class Variant, std::size_t I = 0>
korvix::Status decode_alternative(std::size_t index, const json::Value& json, Variant& out) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index != I) return decode_alternative<Variant, I + 1>(index, json, out);
        std::variant_alternative_t<I, Variant> value{};
        if (auto decoded = decode(json, value); !decoded) return decoded;
        // Switches the variant only after the value has decoded, so a failure leaves the previous
        // alternative in place.
        out.template emplace<I>(std::move(value));
        return {};
    } else {
        return korvix::fail("an unknown variant index");
    }
}

template <class T>
korvix::Status decode_items(const json::Value& json, T& out) {
    if (!json.is_array()) return korvix::fail("expected an array");
    const json::Array& items = json.as_array();
    if constexpr (is_std_array<T>::value) {
        if (items.size() != out.size())
            return korvix::fail("expected " + std::to_string(out.size()) + " items");
    } else {
        // Clearing before resizing makes every element a fresh one, so nothing from an earlier
        // value of `out` survives in members that decoding does not set.
        out.clear();
        out.resize(items.size());
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto item = within("item " + std::to_string(i), decode(items[i], out[i])); !item)
            return item;
    return {};
}

}  // namespace detail

// The target must be a type that owns its data: views and spans can be encoded but have no branch
// here. Optionals and variants are replaced only on success, while records, pairs and sequences
// are filled in place and may keep the parts decoded before a failure.
template <class T>
korvix::Status decode(const json::Value& json, T& out) {
    if constexpr (std::is_same_v<T, json::Value>) {
        out = json;
        return {};
    } else if constexpr (std::is_same_v<T, bool>) {
        // Tested ahead of the integers because bool counts as an integral type in C++. The match
        // is strict: 0 and 1 are not taken for false and true.
        if (!json.is_bool()) return korvix::fail("expected true or false");
        out = json.as_bool();
        return {};
    } else if constexpr (std::is_integral_v<T>) {
        return detail::decode_integer(json, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Whole numbers are accepted too, so 3 fits a double.
        if (!json.is_number()) return korvix::fail("expected a number");
        out = T(json.as_double());
        return {};
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        // The range checked is that of the underlying type. A number that no enumerator names is
        // stored as it is, so code that switches on the result has to cope with one.
        if (auto decoded = detail::decode_integer(json, n); !decoded) return decoded;
        out = T(n);
        return {};
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!json.is_string()) return korvix::fail("expected text");
        out = json.as_string();
        return {};
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        return {};
    } else if constexpr (is_optional<T>::value) {
        if (json.is_null()) {
            out.reset();
            return {};
        }
        typename T::value_type value{};
        if (auto decoded = decode(json, value); !decoded) return decoded;
        out = std::move(value);
        return {};
    } else if constexpr (is_variant<T>::value) {
        if (!json.is_array() || json.as_array().size() != 2)
            return korvix::fail("expected [index, value]");
        // An unsigned index makes decode_integer refuse negative numbers, which leaves only the
        // upper end for decode_alternative to check.
        std::size_t index = 0;
        if (auto decoded = detail::decode_integer(json.as_array()[0], index); !decoded)
            return decoded;
        return detail::decode_alternative(index, json.as_array()[1], out);
    } else if constexpr (is_handle<T>::value) {
        return detail::decode_integer(json, out.id);
    } else if constexpr (is_pair<T>::value) {
        if (!json.is_array() || json.as_array().size() != 2) return korvix::fail("expected a pair");
        if (auto first = decode(json.as_array()[0], out.first); !first) return first;
        return decode(json.as_array()[1], out.second);
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        if (!json.is_string()) return korvix::fail("expected base64 text");
        auto bytes = base64_decode(json.as_string());
        if (!bytes) return korvix::fail(bytes.error().message);
        out = std::move(*bytes);
        return {};
    } else if constexpr (is_vector<T>::value || is_std_array<T>::value) {
        return detail::decode_items(json, out);
    } else if constexpr (WireRecord<T>) {
        if (!json.is_object()) return korvix::fail("expected an object");
        // Starts as a success and ends as the result of the last field tried.
        korvix::Status status;
        std::apply(
            [&](const auto&... field) {
                auto one = [&](const auto& f) -> korvix::Status {
                    // Looks up the listed names only, so extra keys are ignored. A missing key is
                    // an error even for an optional field: the sender must write null for an empty
                    // one. Adding a field to a record therefore breaks reading from a sender that
                    // does not yet write it.
                    const json::Value* member = json.find(f.name);
                    if (!member) return korvix::fail("missing field " + std::string(f.name));
                    return detail::within(f.name, decode(*member, out.*(f.member)));
                };
                // Stops at the first field that does not fit.
                ((status = one(field), status.ok()) && ...);
            },
            wire_record<T>::fields);
        return status;
    } else {
        static_assert(no_wire_form<T>, "no JSON form for this type: add one in json_codec.h");
    }
}

// ---- reading straight from text ---------------------------------------------------------
// read_json(in, value) fills the value from the pull reader as decode does from
// a parsed value, without the tree in between; false when the text does not fit
// (in.error() says why).

template <class T>
bool read_json(json::PullReader& in, T& out);

namespace detail {

// Keeps the same bounds and messages as decode_integer, so a number accepted by one route is
// accepted by the other.
template <class T>
bool read_integer(json::PullReader& in, T& out) {
    using Limits = std::numeric_limits<T>;
    json::Number n;
    if (!in.number(n)) return false;
    switch (n.kind) {
        case json::Number::Kind::Unsigned:
            if (n.unsigned_number > std::uint64_t(Limits::max())) return in.fail("a number out of range");
            out = T(n.unsigned_number);
            return true;
        case json::Number::Kind::Signed:
            if constexpr (std::is_unsigned_v<T>) {
                return in.fail("a negative number where none may be");
            } else {
                if (n.signed_number < std::int64_t(Limits::min())) return in.fail("a number out of range");
                out = T(n.signed_number);
                return true;
            }
        case json::Number::Kind::Float: break;
    }
    return in.fail("expected a whole number");
}

// The streaming twin of decode_alternative. The index has already been taken from the text, so the
// reader stands at the value and the matching alternative must consume exactly that.
template <class Variant, std::size_t I = 0>
bool read_alternative(json::PullReader& in, std::size_t index, Variant& out) {
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index != I) return read_alternative<Variant, I + 1>(in, index, out);
        std::variant_alternative_t<I, Variant> value{};
        if (!read_json(in, value)) return false;
        out.template emplace<I>(std::move(value));
        return true;
    } else {
        return in.fail("an unknown variant index");
    }
}

// Takes the keys in whatever order the text has them and notes each one found as a bit in `seen`.
// For macos::Point, x is bit 0 and y is bit 1, so a text with y alone leaves seen = 2 and fails
// with "missing field x". A repeated key is read again into the same member.
template <class T, std::size_t... I>
bool read_fields(json::PullReader& in, T& out, std::index_sequence<I...>) {
    // One bit per field in a 64-bit mask; a longer record would shift past its end.
    static_assert(sizeof...(I) <= 64);
    std::uint64_t seen = 0;
    if (!in.begin_object()) return false;
    while (auto key = in.next_key()) {
        bool known = false;
        bool ok = true;
        auto one = [&](std::size_t index, const auto& field) {
            // Testing `known` first lets at most one field take the value, and keeps *key from
            // being looked at again after the reader has moved on.
            if (known || field.name != *key) return;
            known = true;
            seen |= std::uint64_t(1) << index;
            ok = read_json(in, out.*(field.member));
        };
        (one(I, std::get<I>(wire_record<T>::fields)), ...);
        // The value of an unknown key still has to be consumed, or the next key would be looked
        // for in the middle of it.
        if (!known) ok = in.skip_value().has_value();
        if (!ok) return false;
    }
    // The loop ends both at the closing brace and on bad text, so the two are told apart here
    // before any field is called missing.
    if (in.failed()) return false;
    // The fold keeps the first name whose bit is clear and passes over the rest, so the field
    // reported is the earliest in listing order.
    std::string_view missing;
    ((missing.empty() && !(seen & (std::uint64_t(1) << I)) ? (missing = std::get<I>(wire_record<T>::fields).name)
                                                            : missing),
     ...);
    if (!missing.empty()) return in.fail("missing field " + std::string(missing));
    return true;
}

}  // namespace detail

// Reads exactly one value and must leave the reader just behind it, since the callers go straight
// on to the next item or key. As with decode, a false result may leave `out` partly filled.
template <class T>
bool read_json(json::PullReader& in, T& out) {
    if constexpr (std::is_same_v<T, json::Value>) {
        // Finds the extent of the value first, then parses that piece of text into a tree of its
        // own.
        auto text = in.skip_value();
        if (!text) return false;
        auto value = json::parse_value(*text);
        if (!value) return in.fail("a value that does not read back");
        out = std::move(*value);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        return in.boolean(out);
    } else if constexpr (std::is_integral_v<T>) {
        return detail::read_integer(in, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        json::Number n;
        if (!in.number(n)) return false;
        out = T(n.as_double());
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> n{};
        if (!detail::read_integer(in, n)) return false;
        out = T(n);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return in.string(out);
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        // Any value is accepted, but it must be consumed to keep the reader in step.
        return in.skip_value().has_value();
    } else if constexpr (is_optional<T>::value) {
        // When there is no null, the same position is read again as the contained type, so nothing
        // may have been consumed by the test.
        if (in.null()) {
            out.reset();
            return true;
        }
        typename T::value_type value{};
        if (!read_json(in, value)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (is_variant<T>::value) {
        std::size_t index = 0;
        if (!in.begin_array() || !in.next_item() || !detail::read_integer(in, index) || !in.next_item())
            return in.fail("expected [index, value]");
        if (!detail::read_alternative(in, index, out)) return false;
        // Asking for a third item is also what steps over the closing bracket. No item can mean
        // either the end or bad text, so failed() gives the final answer.
        if (in.next_item()) return in.fail("expected [index, value]");
        return !in.failed();
    } else if constexpr (is_handle<T>::value) {
        return detail::read_integer(in, out.id);
    } else if constexpr (is_pair<T>::value) {
        if (!in.begin_array() || !in.next_item() || !read_json(in, out.first) || !in.next_item() ||
            !read_json(in, out.second))
            return in.fail("expected a pair");
        if (in.next_item()) return in.fail("expected a pair");
        return !in.failed();
    } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        std::string text;
        if (!in.string(text)) return false;
        auto bytes = base64_decode(text);
        if (!bytes) return in.fail(bytes.error().message);
        out = std::move(*bytes);
        return true;
    } else if constexpr (is_vector<T>::value) {
        // The length is not known in advance, so elements are added one by one and read in place.
        // Clearing first keeps old elements from staying in front of the new ones.
        out.clear();
        if (!in.begin_array()) return false;
        while (in.next_item())
            if (!read_json(in, out.emplace_back())) return false;
        return !in.failed();
    } else if constexpr (is_std_array<T>::value) {
        if (!in.begin_array()) return false;
        std::size_t count = 0;
        while (in.next_item()) {
            // Checked before the element is written, so a text with too many items never indexes
            // past the array. With two elements, a third item fails here, and a single item is
            // caught by the count after the loop.
            if (count == out.size()) return in.fail("expected " + std::to_string(out.size()) + " items");
            if (!read_json(in, out[count++])) return false;
        }
        if (!in.failed() && count != out.size())
            return in.fail("expected " + std::to_string(out.size()) + " items");
        return !in.failed();
    } else if constexpr (WireRecord<T>) {
        return detail::read_fields(
            in, out,
            std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(wire_record<T>::fields)>>>{});
    } else {
        static_assert(no_wire_form<T>, "no JSON form for this type: add one in json_codec.h");
    }
}

// The whole text as one value of T.
template <class T>
korvix::Status read_json(std::string_view text, T& out) {
    // The value alone is not enough: finish() must succeed after it as well. `out` may already
    // have been changed when this fails.
    json::PullReader in(text);
    if (read_json(in, out) && in.finish()) return {};
    return korvix::fail(in.error().text());
}

// What an argument of a call is received as on the daemon's side.
template <class P>
struct wire_type {
    using type = std::remove_cvref_t<P>;
};
// A view received from the socket would have no characters to point at, so the daemon's side
// decodes into a string that lives as long as the argument is needed.
template <>
struct wire_type<std::string_view> {
    using type = std::string;
};
// Likewise, a read-only span is received as a vector, which the call can then view. A span of
// const bytes becomes a byte vector and so is read from base64 text.
template <class T>
struct wire_type<std::span<const T>> {
    using type = std::vector<T>;
};
// References and const are stripped before the lookup because the specialisations match bare types
// only: const std::string_view& has to reach the std::string_view one and give std::string.
template <class P>
using wire_type_t = typename wire_type<std::remove_cvref_t<P>>::type;

}  // namespace korvix::sim::wire
