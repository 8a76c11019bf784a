#pragma once
// The one way this library includes toml++ (only in .cpp files).
//
// The parser checks some of its own expectations with assertions that invalid
// text can break: a table header that begins with a character no key begins
// with ("[@a]") aborts a debug build, and where the compiler supports it the
// check becomes an assumption the optimiser may rely on. Past each check the
// parser reports the fault as an ordinary parse error, so the checks are off in
// every build, as they already are in a release build with GCC.

#include <toml++/impl/preprocessor.h>

#undef TOML_ASSERT
#define TOML_ASSERT(...) static_assert(true)
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(...) static_assert(true)

#include <toml++/toml.h>
