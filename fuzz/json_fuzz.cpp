// The strict JSON reader: no input may crash it, and a value that reads must
// be written, compactly and indented, into text that reads back as that value.

#include <cstdint>
#include <string_view>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "fuzz/fuzz_check.h"

namespace json = korvix::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = json::parse_document(text);
    auto value = json::parse_value(text);
    KORVIX_FUZZ_CHECK(document.ok() == value.ok());
    if (!value) return 0;
    auto compact = json::parse_value(json::to_compact(*value));
    KORVIX_FUZZ_CHECK(compact && *compact == *value);
    auto indented = json::parse_value(json::to_indented(*value));
    KORVIX_FUZZ_CHECK(indented && *indented == *value);
    return 0;
}
