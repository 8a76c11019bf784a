// Request and reply decoding: no input may crash the decoders, and whatever
// decodes must be written back into text that decodes to the same message.

#include <cstdint>
#include <string_view>

#include "engine/formats/envelope.h"
#include "fuzz/fuzz_check.h"

using namespace korvix_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);

    if (auto request = formats::parse_request(line)) {
        auto again = formats::parse_request(formats::request_line(*request));
        KORVIX_FUZZ_CHECK(again && *again == *request);
        (void)formats::within_envelope_limits(request->id, request->action, request->args);
        if (const korvix::json::Value* mode = request->args.find("mode")) (void)formats::layout_mode_from_value(*mode);
        if (const korvix::json::Value* axis = request->args.find("axis")) (void)formats::axis_from_value(*axis);
    }

    if (auto response = formats::parse_response(line)) {
        auto again = formats::parse_response(formats::response_text(*response));
        KORVIX_FUZZ_CHECK(again && *again == *response);
    }
    return 0;
}
