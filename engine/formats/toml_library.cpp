// The one translation unit that compiles toml++; every other file here sees only
// its declarations (TOML_HEADER_ONLY=0 is set for the whole library).
#define TOML_IMPLEMENTATION
#include "engine/formats/toml_library.h"
