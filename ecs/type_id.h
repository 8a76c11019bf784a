#pragma once
// Type identity for the world's tables: a dense number per C++ type, handed out on
// first use, and a readable name for messages and schedule dumps.

#include <cstddef>
#include <string_view>

namespace ecs {

namespace detail {
std::size_t next_type_index();
}

// The same type always gets the same number within one process; numbers are small
// and dense, so the world indexes plain vectors with them.
template <class T>
std::size_t type_index() {
    static const std::size_t index = detail::next_type_index();
    return index;
}

namespace detail {
template <class T>
constexpr std::string_view parse_type_name() {
    std::string_view signature = __PRETTY_FUNCTION__;
    const auto start = signature.find("T = ") + 4;
    const auto end = signature.find_first_of(";]", start);
    return signature.substr(start, end - start);
}
// Worked out by the compiler, so asking for a name costs nothing at run time.
template <class T>
inline constexpr std::string_view type_name_of = parse_type_name<T>();
}  // namespace detail

template <class T>
constexpr std::string_view type_name() {
    return detail::type_name_of<T>;
}

}  // namespace ecs
