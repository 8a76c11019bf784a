// The JSON forms of what crosses the daemon's socket: values come back exactly
// as they left, whatever their range, and a message that does not fit says where.

#include <gmock/gmock.h>

#include <cstdint>
#include <limits>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "sim/wire/json_codec.h"

namespace korvix::sim::wire {
namespace {

using ::testing::HasSubstr;

// Through text, as on the socket.
template <class T>
T round_trip(const T& value) {
    auto text = json::to_compact(encode(value));
    auto parsed = json::parse_value(text);
    EXPECT_TRUE(parsed) << text;
    T back{};
    if (parsed) {
        auto decoded = decode(*parsed, back);
        EXPECT_TRUE(decoded) << text << ": " << decoded.error().message;
    }
    return back;
}

TEST(WireCodec, ValuesComeBackExactly) {
    macos::CgEvent event;
    event.type = macos::event_type::scroll_wheel;
    event.location = {-12.25, 1e-9};
    event.flags = std::numeric_limits<std::uint64_t>::max();  // beyond a double's 53 bits
    event.integer_fields = {
        {macos::event_field::scroll_delta_axis1, std::numeric_limits<std::int64_t>::min()}};
    event.double_fields = {{macos::event_field::scroll_point_delta_axis2, -0.1}};
    event.gesture = macos::GestureEvent{29, 4, {{0xFFFF'FFFF'FFFF'FFFEull, 0.5, 0.25, true}}};
    macos::CgEvent back = round_trip(event);
    EXPECT_EQ(back.flags, event.flags);
    EXPECT_EQ(back.integer_fields, event.integer_fields);
    EXPECT_EQ(back.double_fields, event.double_fields);
    EXPECT_EQ(back.location, event.location);
    ASSERT_TRUE(back.gesture);
    EXPECT_EQ(back.gesture->touches.at(0).identity, 0xFFFF'FFFF'FFFF'FFFEull);
    EXPECT_FALSE(round_trip(macos::CgEvent{}).gesture);

    // Every kind of attribute value keeps its kind.
    const macos::AxValue values[] = {
        std::monostate{},
        true,
        std::int64_t{-7},
        2.5,
        std::string("Zoë \"draft\"\n"),
        macos::Point{1, 2},
        macos::Size{3, 4},
        macos::AxElement{macos::AxElement::Kind::Window, 501, 9},
        std::vector<macos::AxElement>{{macos::AxElement::Kind::Application, 502, 0}},
    };
    for (const macos::AxValue& value : values) EXPECT_EQ(round_trip(value), value);

    macos::Uuid uuid{};
    uuid[0] = 0xFF;
    uuid[15] = 0x01;
    EXPECT_EQ(round_trip(uuid), uuid);
    macos::ManagedDisplay display{
        "Main", std::vector<macos::ManagedSpace>{{std::string("x")}, {std::int64_t{-1}}, {}}};
    macos::ManagedDisplay display_back = round_trip(display);
    EXPECT_EQ(display_back.display_identifier, display.display_identifier);
    ASSERT_TRUE(display_back.spaces);
    EXPECT_EQ((*display_back.spaces)[0].id64, (*display.spaces)[0].id64);
    EXPECT_EQ((*display_back.spaces)[1].id64, (*display.spaces)[1].id64);
    EXPECT_EQ((*display_back.spaces)[2].id64.index(), 0u);
}

template <class T>
korvix::Status decode_as(const json::Value& value) {
    T out{};
    return decode(value, out);
}

TEST(WireCodec, WhatDoesNotFitIsRefusedAndNamed) {
    struct Case {
        const char* text;
        const char* message;
        korvix::Status (*decode)(const json::Value&);
    };
    const Case cases[] = {
        {"-1", "negative", &decode_as<macos::WindowId>},
        {"4294967296", "out of range", &decode_as<macos::WindowId>},
        {"-2147483649", "out of range", &decode_as<macos::Pid>},
        {"1.5", "expected a whole number", &decode_as<int>},
        {"[9, null]", "unknown variant index", &decode_as<macos::AxValue>},
        {"[1, 2]", "expected 16 items", &decode_as<macos::Uuid>},
        {R"({"x": 1})", "missing field y", &decode_as<macos::Point>},
        {R"({"origin": {"x": "left", "y": 0}, "size": {"width": 1, "height": 1}})",
         "origin: x: expected a number", &decode_as<macos::Rect>},
        {R"([[0, {"callback": 1}]])", "item 0", &decode_as<std::vector<CallbackRecord>>},
    };
    for (const Case& c : cases) {
        auto parsed = json::parse_value(c.text);
        ASSERT_TRUE(parsed) << c.text;
        auto decoded = c.decode(*parsed);
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_THAT(decoded.error().message, HasSubstr(c.message)) << c.text;
    }
}

}  // namespace
}  // namespace korvix::sim::wire
