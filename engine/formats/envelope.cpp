/*
 * Converts requests and replies between their JSON text and the Request and Response structs.
 * Parsing builds a document, then hands each field by its index to a switch that stores it, so the
 * field lists, the required masks and the switch cases must stay in step. Writing streams tokens
 * into a sink, with string helpers on top for callers that want whole text. Parsing checks shape
 * and types only; size limits are a separate call. Two small readers turn argument values into
 * layout enums.
 */
#include "engine/formats/envelope.h"

#include <array>

#include "base/json/decode.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "engine/formats/record_fields.h"

namespace korvix_engine::formats {

namespace {

using korvix::json::Decoded;
using korvix::json::DecodeStatus;
using korvix::json::Node;

// The order matters twice: the position is the index the switch in parse_request sees, and it is
// the place of the value in the array form.
constexpr std::array<std::string_view, 4> kRequestFields = {"version", "id", "action", "args"};
// The mask has one bit per field, lowest first: 0b0111 requires version, id and action and leaves
// args optional. An array of three values is therefore enough, and args then stays an empty
// object. An unknown key fails the request.
constexpr korvix::json::RecordShape kRequestShape = {
    .name = "Request",
    .fields = kRequestFields,
    .required = 0b0111,
    .min_array_length = 3,
    .unknown = korvix::json::UnknownFields::Refuse,
};

constexpr std::array<std::string_view, 5> kResponseFields = {"version", "id", "ok", "state", "error"};
// Here 0b00111 requires version, id and ok when the reply is an object, while the array form needs
// all five places, with null for an absent state or error. Unknown keys are skipped, so a reply
// with extra fields still reads.
constexpr korvix::json::RecordShape kResponseShape = {
    .name = "Response",
    .fields = kResponseFields,
    .required = 0b00111,
    .min_array_length = 5,
    .unknown = korvix::json::UnknownFields::Skip,
};

}  // namespace

// Sets no error, and failure sets no state, so a reply built by either one carries at most one of
// the two. The version stays at its default.
Response Response::success(std::string id, korvix::json::Value state) {
    return Response{.id = std::move(id), .ok = true, .state = std::move(state)};
}

Response Response::failure(std::string id, std::string error) {
    return Response{.id = std::move(id), .ok = false, .error = std::move(error)};
}

// The version is stored without being compared to kProtocolVersion, and the lengths of id and
// action are not checked; a caller does both after a successful parse.
korvix::Result<Request, korvix::json::Error> parse_request(std::string_view line) {
    auto document = korvix::json::parse_document(line);
    if (!document) return korvix::fail(std::move(document).error());
    Request request;
    auto status = korvix::json::read_record(*document, kRequestShape, [&](std::size_t field, const Node& value) {
        switch (field) {
            case 0: return store(request.version, korvix::json::read_u32(value));
            case 1: return store(request.id, korvix::json::read_string(value));
            case 2: return store(request.action, korvix::json::read_string(value));
            default:
                // Any value, null included: the server refuses what is not an object.
                request.args = korvix::json::to_value(value);
                return DecodeStatus{};
        }
    });
    if (!status) return korvix::fail(std::move(status).error());
    return request;
}

korvix::Result<Response, korvix::json::Error> parse_response(std::string_view line) {
    auto document = korvix::json::parse_document(line);
    if (!document) return korvix::fail(std::move(document).error());
    Response response;
    auto status = korvix::json::read_record(*document, kResponseShape, [&](std::size_t field, const Node& value) {
        switch (field) {
            case 0: return store(response.version, korvix::json::read_u32(value));
            case 1: return store(response.id, korvix::json::read_string(value));
            case 2: return store(response.ok, korvix::json::read_bool(value));
            case 3:
                // Null reads the same as a missing key. A Response holding a JSON null as its
                // state is written as "state":null and comes back with no state, so that one case
                // does not survive a round trip.
                if (value.is_null()) {
                    response.state.reset();
                } else {
                    response.state = korvix::json::to_value(value);
                }
                return DecodeStatus{};
            default: return store(response.error, korvix::json::read_optional(value, korvix::json::read_string));
        }
    });
    if (!status) return korvix::fail(std::move(status).error());
    return response;
}

// Lengths are counted in bytes, not characters, and the limits are inclusive: an id of 128 bytes
// passes and one of 129 does not.
bool within_envelope_limits(std::string_view id, std::string_view action, const korvix::json::Value& args) {
    return id.size() <= kMaxIdBytes && action.size() <= kMaxActionBytes && args.is_object();
}

void write_request_object(korvix::json::Sink& sink, const Request& request) {
    korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
    writer.begin_object();
    writer.key("version");
    writer.number(std::uint64_t{request.version});
    writer.key("id");
    writer.string(request.id);
    writer.key("action");
    writer.string(request.action);
    writer.key("args");
    // args is written even when it is an empty object, although the reader would accept a request
    // without it.
    writer.value(request.args);
    writer.end_object();
}

namespace {

// `state_json`, when given, is written as it is in place of response.state.
void write_response_object(korvix::json::Sink& sink, const Response& response,
                           std::optional<std::string_view> state_json) {
    korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
    writer.begin_object();
    writer.key("version");
    writer.number(std::uint64_t{response.version});
    writer.key("id");
    writer.string(response.id);
    writer.key("ok");
    writer.boolean(response.ok);
    // The given text wins over response.state even when both are there. It goes in unparsed, so it
    // has to be exactly one complete JSON value or the whole reply is malformed.
    if (state_json) {
        writer.key("state");
        writer.preformatted(*state_json);
    } else if (response.state) {
        writer.key("state");
        writer.value(*response.state);
    }
    if (response.error) {
        writer.key("error");
        writer.string(*response.error);
    }
    writer.end_object();
}

}  // namespace

void write_response(korvix::json::Sink& sink, const Response& response) {
    write_response_object(sink, response, std::nullopt);
}

// Lets a caller serialise a state once and reuse the text; response.state can stay empty.
void write_response(korvix::json::Sink& sink, const Response& response, std::string_view state_json) {
    write_response_object(sink, response, state_json);
}

std::string request_line(const Request& request) {
    std::string out;
    korvix::json::StringSink sink(out);
    write_request_object(sink, request);
    // Added after the object is complete. Compact layout puts no line breaks between tokens, so
    // this one ends the request.
    out += '\n';
    return out;
}

std::string response_text(const Response& response) {
    std::string out;
    korvix::json::StringSink sink(out);
    write_response(sink, response);
    return out;
}

korvix::Result<core::LayoutMode, korvix::json::Error> layout_mode_from_value(const korvix::json::Value& value) {
    // The two arrays are matched by index and must be changed together. "scroll" and "strip" are
    // both accepted for Strip, while "grid" at index 2 picks modes[2], Grid.
    static constexpr std::array<std::string_view, 4> words = {"scroll", "strip", "grid", "columns"};
    static constexpr std::array<core::LayoutMode, 4> modes = {core::LayoutMode::Strip, core::LayoutMode::Strip,
                                                              core::LayoutMode::Grid, core::LayoutMode::Columns};
    auto index = korvix::json::read_word(korvix::json::to_node(value), words);
    if (!index) return korvix::fail(std::move(index).error());
    return modes[*index];
}

korvix::Result<core::LayoutAxis, korvix::json::Error> axis_from_value(const korvix::json::Value& value) {
    static constexpr std::array<std::string_view, 2> words = {"horizontal", "vertical"};
    auto index = korvix::json::read_word(korvix::json::to_node(value), words);
    if (!index) return korvix::fail(std::move(index).error());
    // read_word gives an index into words, so with two entries anything other than 0 is
    // "vertical". A third word would need its own case here.
    return *index == 0 ? core::LayoutAxis::Horizontal : core::LayoutAxis::Vertical;
}

}  // namespace korvix_engine::formats
