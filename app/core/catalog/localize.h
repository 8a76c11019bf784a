#pragma once
// How catalog texts reach the user: views pass the localiser, tests pass a
// function that returns its argument.

#include <functional>
#include <string>
#include <string_view>

namespace korvix_app::catalog {

using Localize = std::function<std::string(std::string_view key)>;

}  // namespace korvix_app::catalog
