// Configuration document reading: no input may crash the reader, and a
// configuration that reads must be written into a document that reads back as
// the same configuration.

#include <cstdint>
#include <string_view>

#include "engine/core/config.h"
#include "engine/core/config_json.h"
#include "fuzz/fuzz_check.h"

using namespace korvix_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = core::Config::parse(text);
    if (!config) return 0;
    auto again = core::Config::parse(core::config_to_pretty_json(*config));
    KORVIX_FUZZ_CHECK(again && *again == *config);
    return 0;
}
