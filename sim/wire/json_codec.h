#pragma once
// JSON forms of every value that crosses the daemon's socket: the ports' types,
// the callback records and the generic wrappers (optional, variant, handles).
// Heavy header: include it only from the wire's .cpp files.

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "engine/platform/macos/ports.h"
#include "sim/callback_record.h"
#include "sim/sim_processes.h"

namespace nlohmann {

template <class T>
struct adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& v) {
        if (v)
            j = *v;
        else
            j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& v) {
        if (j.is_null())
            v.reset();
        else
            v = j.get<T>();
    }
};

template <>
struct adl_serializer<std::monostate> {
    static void to_json(json& j, const std::monostate&) { j = nullptr; }
    static void from_json(const json&, std::monostate&) {}
};

// A variant is [index, value].
template <class... Ts>
struct adl_serializer<std::variant<Ts...>> {
    static void to_json(json& j, const std::variant<Ts...>& v) {
        std::visit([&](const auto& value) { j = json::array({v.index(), value}); }, v);
    }
    static void from_json(const json& j, std::variant<Ts...>& v) {
        std::size_t index = j.at(0).get<std::size_t>();
        if (index >= sizeof...(Ts)) throw std::out_of_range("variant index");
        v = pick<0>(index, j.at(1));
    }

private:
    template <std::size_t I>
    static std::variant<Ts...> pick(std::size_t index, const json& value) {
        if constexpr (I < sizeof...(Ts)) {
            using T = std::variant_alternative_t<I, std::variant<Ts...>>;
            if (index == I) return std::variant<Ts...>(std::in_place_index<I>, value.get<T>());
            return pick<I + 1>(index, value);
        } else {
            throw std::out_of_range("variant index");
        }
    }
};

template <class Tag>
struct adl_serializer<korvix_engine::platform::macos::Handle<Tag>> {
    static void to_json(json& j, const korvix_engine::platform::macos::Handle<Tag>& h) { j = h.id; }
    static void from_json(const json& j, korvix_engine::platform::macos::Handle<Tag>& h) {
        h.id = j.get<std::uint64_t>();
    }
};

}  // namespace nlohmann

namespace korvix_engine::platform::macos {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Psn, high, low)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Point, x, y)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Size, width, height)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Rect, origin, size)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Rgba, red, green, blue, alpha)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxElement, kind, pid, element_id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxAttributeResult, error, value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxSettableResult, error, settable)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxWindowIdResult, error, window_id)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxPidResult, error, pid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxObserverResult, error, observer)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ManagedSpace, id64)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ManagedDisplay, display_identifier, spaces)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(WindowQueryRecord, window_id, parent_id, tags, attributes)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FindWindowResult, status, local_point, window_id, owner)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(OrderedInResult, status, ordered_in)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CursorResult, status, location)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FrontProcessResult, status, psn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ConnectionForPsnResult, status, connection)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MenubarHeightResult, status, height)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(WindowInfo, window_number, owner_pid, bounds, layer)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ActiveDisplaysResult, status, displays)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ScreenInfo, number, frame, visible_frame, safe_area_top,
                                   backing_scale)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Touch, identity, x, y, began)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(GestureEvent, type, phase, touches)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CgEvent, type, location, flags, integer_fields, double_fields,
                                   gesture)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(EventTypeSpec, event_class, kind)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CarbonEvent, event_class, kind, psn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(NextProcessResult, status, psn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ProcessPidResult, status, pid)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(InstallHandlerResult, status, handler)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(EventPsnResult, status, psn)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(RunningApplication, pid, bundle_identifier, activation_policy,
                                   finished_launching)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KvoChange, new_value)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Notification, name, application_pid, description)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(OsVersion, major, minor, patch)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AppEvent, type, location, modifier_flags, timestamp,
                                   window_number, subtype, data1, data2)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Font, size, bold, menu_bar)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LabelElement, kind, content, font, frame, tint_white)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(LabelImage, size, pixel_width, pixel_height, is_template,
                                   elements, fill_colors, fill_angle)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DimBorder, color, line_width, corner_radius)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DimViewSpec, frame, color, opacity, cutout, border)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FlashMessageViewSpec, frame, text, opacity, emphasized)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AlertSpec, message, informative, buttons)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ToolResult, started, exit_status, standard_error, error)

// The item's callback stays with the client; only the description crosses.
inline void to_json(nlohmann::json& j, const MenuItemSpec& s) {
    j = {{"title", s.title},
         {"action", s.action},
         {"key_equivalent", s.key_equivalent},
         {"tag", s.tag},
         {"separator", s.separator}};
}
inline void from_json(const nlohmann::json& j, MenuItemSpec& s) {
    j.at("title").get_to(s.title);
    j.at("action").get_to(s.action);
    j.at("key_equivalent").get_to(s.key_equivalent);
    j.at("tag").get_to(s.tag);
    j.at("separator").get_to(s.separator);
}

}  // namespace korvix_engine::platform::macos

namespace korvix::sim {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KvoAddResult, added, initial)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(AxNotificationRecord, source, callback, observer, element,
                                   notification, refcon)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(ConnectionNotifyRecord, callback, type, data)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(DisplayReconfigurationRecord, callback, display, flags)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CarbonEventRecord, callback, handler, event)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(KvoRecord, callback, key_path, pid, change)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(NotificationRecord, callback, center, notification)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(TapEventRecord, source, callback, tap, sequence, event)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(MenuActionRecord, callback, selector, tag)

// What an argument of a desktop call is sent and received as.
template <class P>
struct wire_type {
    using type = std::remove_cvref_t<P>;
};
template <>
struct wire_type<std::string_view> {
    using type = std::string;
};
template <class T>
struct wire_type<std::span<const T>> {
    using type = std::vector<T>;
};
template <class P>
using wire_type_t = typename wire_type<std::remove_cvref_t<P>>::type;

template <class A>
nlohmann::json encode_argument(const A& argument) {
    if constexpr (std::is_same_v<std::remove_cvref_t<A>, std::string_view>) {
        return std::string(argument);
    } else if constexpr (requires { typename std::remove_cvref_t<A>::element_type; } &&
                         !std::is_same_v<std::remove_cvref_t<A>, nlohmann::json>) {
        return nlohmann::json(std::vector<std::remove_cv_t<typename A::element_type>>(
            argument.begin(), argument.end()));
    } else {
        return argument;
    }
}

}  // namespace korvix::sim
