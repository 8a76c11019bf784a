#pragma once
// The one way to include spdlog (in .cpp files only).
//
// Every log call formats through fmt's formatting engine. fmt 9 compiles that
// engine into its library but does not say so in its headers, so each file
// that logs would instantiate the whole engine again: in a debug build that was
// most of such a file's compile time. The declaration below makes the compiler
// use the library's copy (fmt 10 declares it itself). Clang spells the copy's
// linker name differently from the GCC that built the library, so clang builds
// keep their own.

#include <fmt/format.h>

#if FMT_VERSION < 100000 && defined(__GNUC__) && !defined(__clang__)
FMT_BEGIN_NAMESPACE
namespace detail {
extern template FMT_API void vformat_to<char>(buffer<char>&, string_view, basic_format_args<buffer_context<char>>,
                                              locale_ref);
}  // namespace detail
FMT_END_NAMESPACE
#endif

#include <spdlog/spdlog.h>
