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

// Through text, as on the socket, both ways each side may take: a value tree
// (encode, to_compact, parse_value, decode) or straight to and from text
// (write_json, read_json). Both write the same bytes and read the same value.
class WireCodec : public ::testing::TestWithParam<bool> {
protected:
    bool straight() const { return GetParam(); }

    template <class T>
    T round_trip(const T& value) {
        auto text = json::to_compact(encode(value));
        std::string written;
        json::StringSink sink(written);
        json::Writer writer(sink, json::Layout::Compact);
        write_json(writer, value);
        EXPECT_EQ(written, text);
        T back{};
        if (straight()) {
            auto read = read_json(text, back);
            EXPECT_TRUE(read) << text << ": " << read.error().message;
            return back;
        }
        auto parsed = json::parse_value(text);
        EXPECT_TRUE(parsed) << text;
        if (parsed) {
            auto decoded = decode(*parsed, back);
            EXPECT_TRUE(decoded) << text << ": " << decoded.error().message;
        }
        return back;
    }
};

TEST_P(WireCodec, ValuesComeBackExactly) {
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
korvix::Status decode_as(std::string_view text, bool straight) {
    T out{};
    if (straight) return read_json(text, out);
    auto parsed = json::parse_value(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? decode(*parsed, out) : korvix::Status();
}

TEST_P(WireCodec, WhatDoesNotFitIsRefusedAndNamed) {
    struct Case {
        const char* text;
        const char* message;
        korvix::Status (*decode)(std::string_view, bool);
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
         "expected a number", &decode_as<macos::Rect>},
        {R"([[0, {"callback": 1}]])", "missing field", &decode_as<std::vector<CallbackRecord>>},
        {"[1, 2", "EOF while parsing a list at line 1 column 5", &decode_as<std::vector<int>>},
        {"[1, 2,]", "trailing comma at line 1 column 7", &decode_as<std::vector<int>>},
        {R"("\ud800")", "unexpected end of hex escape", &decode_as<std::string>},
        {R"({"x": 1, "y": 2} 3)", "", &decode_as<macos::Point>},
    };
    for (const Case& c : cases) {
        if (!straight() && !json::parse_value(c.text)) continue;  // the reader refuses it first
        auto decoded = c.decode(c.text, straight());
        ASSERT_FALSE(decoded) << c.text;
        EXPECT_THAT(decoded.error().message, HasSubstr(c.message)) << c.text;
    }
}

// The tree's messages also say where the fault is within the value.
TEST(WireCodecTree, AFaultIsNamedByItsPlace) {
    auto parsed = json::parse_value(R"({"origin": {"x": "left", "y": 0}, "size": {"width": 1, "height": 1}})");
    ASSERT_TRUE(parsed);
    macos::Rect rect;
    auto decoded = decode(*parsed, rect);
    ASSERT_FALSE(decoded);
    EXPECT_THAT(decoded.error().message, HasSubstr("origin: x: expected a number"));
}

// Text as another writer may send it: white space, keys in any order, members
// the reader does not know. (The pull reader's own cases are base/json's.)
TEST(WireCodecStraight, ReadsAnyWellFormedText) {
    macos::WindowInfo info;
    ASSERT_TRUE(read_json(R"( { "layer" : -3, "unknown": [1, {"a": [null, true]}, "x"],
        "bounds": {"size": {"width": 5e2, "height": 1.5}, "origin": {"y": -0.0, "x": 7}},
        "owner_pid": null, "window_number": 12 } )",
                          info));
    EXPECT_EQ(info.layer, -3);
    EXPECT_EQ(info.owner_pid, std::nullopt);
    EXPECT_EQ(info.window_number, 12);
    EXPECT_EQ(info.bounds, (macos::Rect{{7, 0}, {500, 1.5}}));
    std::string deep(200, '[');
    json::Value any;
    EXPECT_FALSE(read_json(deep, any));
}

INSTANTIATE_TEST_SUITE_P(BothWays, WireCodec, ::testing::Bool(),
                         [](const auto& instance) { return instance.param ? "Straight" : "Tree"; });

}  // namespace
}  // namespace korvix::sim::wire
