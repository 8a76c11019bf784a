#pragma once
// Property lists in their XML form, for the Dock's tiles. Values are held in
// the project's JSON value type, as the preference domains hold them:
// dictionaries, arrays, texts, integers, reals and booleans. Null has no
// property-list form; data and dates are not read (the domains never hold
// them), so such a document reads as nothing.

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"

namespace korvix_app::dock {

// Nothing when the value (or anything inside it) is null.
std::optional<std::string> xmlPropertyList(const korvix::json::Value& value);
// Nothing for text that is not such a property list.
std::optional<korvix::json::Value> readXmlPropertyList(std::string_view bytes);

}  // namespace korvix_app::dock
