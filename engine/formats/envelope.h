#pragma once
// The socket envelopes: one request line from a client, one reply line from the
// engine, then the connection closes.
//   request: {"version":1,"id":"4242","action":"status","args":{}}\n
//   reply:   {"version":1,"id":"4242","ok":true,"state":{...}}
// Both are written compactly with their keys in declaration order; a reply
// leaves out an absent `state` or `error`. Readers accept the keys in any order
// and also a JSON array of the field values in declaration order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/core/config_enums.h"
#include "base/json/node.h"
#include "base/json/value.h"

namespace korvix::json {
class Sink;
}

namespace korvix_engine::formats {

inline constexpr std::uint32_t kProtocolVersion = 1;
// A request line, line feed included, is at most this long.
inline constexpr std::size_t kMaxRequestLineBytes = 262'144;
// The engine's own client reads at most this much of a reply.
inline constexpr std::size_t kMaxReplyLineBytes = 1'048'576;
inline constexpr std::size_t kMaxIdBytes = 128;
inline constexpr std::size_t kMaxActionBytes = 64;

inline constexpr std::string_view kInvalidEnvelope = "Invalid request envelope";
inline constexpr std::string_view kUnsupportedVersion =
    "Unsupported protocol version; upgrade app and engine together";

struct Request {
    std::uint32_t version = kProtocolVersion;
    std::string id;
    std::string action;
    korvix::json::Value args = korvix::json::Object{};  // must be an object to be served
    friend bool operator==(const Request&, const Request&) = default;
};

struct Response {
    std::uint32_t version = kProtocolVersion;
    std::string id;
    bool ok = false;
    std::optional<korvix::json::Value> state;
    std::optional<std::string> error;
    friend bool operator==(const Response&, const Response&) = default;

    static Response success(std::string id, korvix::json::Value state);
    static Response failure(std::string id, std::string error);
};

// Decoding; a failure's text() reads "<message> at line <l> column <c>".
korvix::Result<Request, korvix::json::Error> parse_request(std::string_view line);
korvix::Result<Response, korvix::json::Error> parse_response(std::string_view line);

// The envelope's own limits, checked by the server after decoding and by the
// client before it connects: id at most 128 bytes, action at most 64 bytes,
// args an object.
bool within_envelope_limits(std::string_view id, std::string_view action, const korvix::json::Value& args);

// Compact text of one message, token by token into the sink, without the line
// feed that ends it on the wire (socket_io.h sends messages whole).
void write_request_object(korvix::json::Sink& sink, const Request& request);
void write_response(korvix::json::Sink& sink, const Response& response);
// The same with the state already written as compact JSON (shared by many
// replies), spliced in as it is in place of response.state.
void write_response(korvix::json::Sink& sink, const Response& response, std::string_view state_json);
// The request line, line feed included, and the reply text without it.
std::string request_line(const Request& request);
std::string response_text(const Response& response);

// One request argument naming a layout mode or an axis: the word as a string,
// or an object whose only key is the word and whose value is null.
korvix::Result<core::LayoutMode, korvix::json::Error> layout_mode_from_value(const korvix::json::Value& value);
korvix::Result<core::LayoutAxis, korvix::json::Error> axis_from_value(const korvix::json::Value& value);

}  // namespace korvix_engine::formats
