#pragma once
// An English text of the interface in the application's language, as Qt text.

#include <QString>
#include <string_view>

#include "app/core/localization/localizer.h"

namespace korvix_ui::controls {

inline QString localized(std::string_view key) { return QString::fromStdString(korvix_app::localization::L(key)); }

}  // namespace korvix_ui::controls
