#pragma once
// What a fuzz target asserts: a broken property stops the run like a crash.

#include <cstdlib>

#define KORVIX_FUZZ_CHECK(condition) \
    do {                             \
        if (!(condition)) std::abort(); \
    } while (false)
