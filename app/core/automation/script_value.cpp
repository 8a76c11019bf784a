#include "app/core/automation/script_value.h"

#include <cmath>

#include "base/json/writer.h"

namespace korvix_app::automation {

std::optional<std::string> ScriptValue::numberText() const {
    if (const auto* integer = std::get_if<std::int64_t>(&data)) return std::to_string(*integer);
    const auto* real = std::get_if<double>(&data);
    if (!real) return std::nullopt;
    // A whole number reads as one ("3", not "3.0"), as a script shows it.
    if (std::isfinite(*real) && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18)
        return std::to_string(static_cast<std::int64_t>(*real));
    if (!std::isfinite(*real)) return std::isnan(*real) ? "nan" : (*real > 0 ? "inf" : "-inf");
    return korvix::json::format_number(*real);
}

}  // namespace korvix_app::automation
