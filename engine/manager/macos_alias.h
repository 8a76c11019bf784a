#pragma once
// The ports' namespace under its short name, as the platform layer writes it.

namespace korvix_engine::platform::macos {}

namespace korvix_engine::manager {
namespace macos = korvix_engine::platform::macos;
}
