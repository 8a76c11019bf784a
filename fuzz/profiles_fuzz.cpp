// Profiles file decoding: no input may crash the reader, and a list that reads
// must be written into a file that reads back as the same list.

#include <cstdint>
#include <string_view>

#include "engine/formats/profiles_file.h"
#include "fuzz/fuzz_check.h"

using namespace korvix_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto profiles = formats::read_profiles(bytes);
    if (!profiles) return 0;
    auto again = formats::read_profiles(formats::profiles_to_pretty_json(*profiles));
    KORVIX_FUZZ_CHECK(again && *again == *profiles);
    return 0;
}
