#pragma once
// Small helpers shared by the typed readers of the engine's files and messages.

#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/decode.h"

namespace korvix_engine::formats {

// Puts a decoded field in place, or passes its fault on.
template <class T, class U>
korvix::json::DecodeStatus store(T& field, korvix::json::Decoded<U> decoded) {
    if (!decoded) return korvix::fail(std::move(decoded).error());
    field = std::move(*decoded);
    return {};
}

// A JSON array read item by item; the first faulty item fails the whole list.
template <class ReadItem>
auto read_list(const korvix::json::Node& node, ReadItem&& read_item)
    -> korvix::json::Decoded<std::vector<std::remove_cvref_t<decltype(*read_item(node))>>> {
    using T = std::remove_cvref_t<decltype(*read_item(node))>;
    if (!node.is_array()) return korvix::fail(korvix::json::invalid_type(node, "a sequence"));
    std::vector<T> items;
    items.reserve(node.items.size());
    for (const korvix::json::Node& item : node.items) {
        auto value = read_item(item);
        if (!value) return korvix::fail(std::move(value).error());
        items.push_back(std::move(*value));
    }
    return items;
}

}  // namespace korvix_engine::formats
