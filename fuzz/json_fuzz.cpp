// The JSON readers: no input may crash them; a value that reads must be
// written, compactly and indented, into text that reads back as that value;
// and the pull reader must take what the tree reader takes, read it as the
// same value, and refuse the rest with the same fault at the same place.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/pull_reader.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "fuzz/fuzz_check.h"

namespace json = korvix::json;

namespace {

// Any value, through the pull reader's typed calls.
bool pull(json::PullReader& in, json::Value& out) {
    switch (in.peek()) {
        case '{': {
            if (!in.begin_object()) return false;
            json::Object object;
            while (auto key = in.next_key()) {
                std::string name(*key);
                json::Value member;
                if (!pull(in, member)) return false;
                object.set(std::move(name), std::move(member));
            }
            out = std::move(object);
            return !in.failed();
        }
        case '[': {
            if (!in.begin_array()) return false;
            json::Array items;
            while (in.next_item())
                if (!pull(in, items.emplace_back())) return false;
            out = std::move(items);
            return !in.failed();
        }
        case '"': {
            std::string text;
            if (!in.string(text)) return false;
            out = std::move(text);
            return true;
        }
        case 't':
        case 'f': {
            bool b = false;
            if (!in.boolean(b)) return false;
            out = b;
            return true;
        }
        case 'n':
            out = nullptr;
            return in.null();
        default: {
            json::Number n;
            if (!in.number(n)) return false;
            switch (n.kind) {
                case json::Number::Kind::Unsigned: out = n.unsigned_number; break;
                case json::Number::Kind::Signed: out = n.signed_number; break;
                case json::Number::Kind::Float: out = n.float_number; break;
            }
            return true;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto document = json::parse_document(text);
    auto value = json::parse_value(text);
    KORVIX_FUZZ_CHECK(document.ok() == value.ok());

    json::PullReader skipping(text);
    const auto skipped = skipping.skip_value();
    const bool skipped_all = skipped && skipping.finish();
    KORVIX_FUZZ_CHECK(skipped_all == document.ok());
    // What was skipped is the whole text but the white space around it.
    if (skipped_all) {
        const auto first = text.find_first_not_of(" \t\n\r");
        const auto last = text.find_last_not_of(" \t\n\r");
        KORVIX_FUZZ_CHECK(*skipped == text.substr(first, last - first + 1));
    }
    json::PullReader typed(text);
    json::Value pulled;
    const bool pulled_all = pull(typed, pulled) && typed.finish();
    KORVIX_FUZZ_CHECK(pulled_all == document.ok());
    if (!document) {
        KORVIX_FUZZ_CHECK(skipping.error().text() == document.error().text());
        KORVIX_FUZZ_CHECK(typed.error().text() == document.error().text());
        return 0;
    }
    KORVIX_FUZZ_CHECK(pulled == *value);

    auto compact = json::parse_value(json::to_compact(*value));
    KORVIX_FUZZ_CHECK(compact && *compact == *value);
    auto indented = json::parse_value(json::to_indented(*value));
    KORVIX_FUZZ_CHECK(indented && *indented == *value);
    return 0;
}
