// Link URLs: no input may crash the reader, whatever it accepts is plain URI
// text, and query items and automation invocations read from a link are
// written back into a link that reads as the same.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/automation/automation_table.h"
#include "app/core/automation/url_components.h"
#include "fuzz/fuzz_check.h"

using namespace korvix_app::automation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = UrlComponents::parse(text);
    if (!url) return 0;
    for (char c : text) KORVIX_FUZZ_CHECK(c > ' ' && c < 0x7F);

    auto items = url->queryItems();
    if (!items || !url->host) return 0;
    std::vector<std::pair<std::string, std::string>> pairs;
    std::map<std::string, std::string> query;
    for (const auto& item : *items) {
        if (!item.value) return 0;
        pairs.emplace_back(item.name, *item.value);
        query[item.name] = *item.value;
    }
    auto written = makeUrl(url->scheme, *url->host, pairs);
    if (!written) return 0;
    auto again = UrlComponents::parse(*written);
    KORVIX_FUZZ_CHECK(again && again->scheme == url->scheme && again->host == url->host);
    auto itemsAgain = again->queryItems();
    KORVIX_FUZZ_CHECK(itemsAgain && *itemsAgain == *items);

    if (auto invocation = AutomationTable::invocation(*url->host, query)) {
        KORVIX_FUZZ_CHECK(invocation->engineAction().has_value());
        auto link = AutomationTable::url(*invocation, url->scheme);
        KORVIX_FUZZ_CHECK(link.has_value());
        auto parsed = UrlComponents::parse(*link);
        KORVIX_FUZZ_CHECK(parsed && parsed->host == invocation->verb);
    }
    return 0;
}
