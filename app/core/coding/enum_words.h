#pragma once
// Enumerations written as words. An enumeration declares its words once,
//
//   template <> struct EnumWords<LayoutAxis> {
//       static constexpr std::array<std::string_view, 2> words = {"horizontal", "vertical"};
//   };
//
// with the cases in the same order, and gets its raw value, its cases, the
// exact (case-sensitive) lookup of a word and the strict JSON reader.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/coding/decoding.h"
#include "base/json/messages.h"

namespace korvix_app::coding {

template <class E>
struct EnumWords;

template <class E>
constexpr std::string_view rawValue(E value) {
    return EnumWords<E>::words[static_cast<std::size_t>(value)];
}

template <class E>
constexpr auto allCases() {
    constexpr std::size_t n = EnumWords<E>::words.size();
    std::array<E, n> cases{};
    for (std::size_t i = 0; i < n; ++i) cases[i] = static_cast<E>(i);
    return cases;
}

// The case whose word equals `word` exactly; none for any other text.
template <class E>
constexpr std::optional<E> fromRawValue(std::string_view word) {
    const auto& words = EnumWords<E>::words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == word) return static_cast<E>(i);
    }
    return std::nullopt;
}

// A JSON string holding one of the words; anything else fails.
template <class E>
Decoded<E> readEnum(const json::Node& node) {
    if (!node.is_string()) return korvix::fail(typeError(node, "a string"));
    if (auto value = fromRawValue<E>(node.text)) return *value;
    return korvix::fail(DecodeError{{}, json::unknown_variant(node.text, EnumWords<E>::words), node.position});
}

}  // namespace korvix_app::coding
