// Session file decoding: no input may crash the reader, and a document that
// reads must be written into a file that reads back as the same document.

#include <cstdint>
#include <string_view>

#include "engine/formats/session_file.h"
#include "fuzz/fuzz_check.h"

using namespace korvix_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto state = formats::decode_session(text);
    if (!state) return 0;
    auto again = formats::decode_session(formats::session_to_pretty_json(*state));
    KORVIX_FUZZ_CHECK(again && *again == *state);
    return 0;
}
