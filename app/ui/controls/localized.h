#pragma once
// An English text of the interface in the application's language, as Qt
// text; and the locale of that language, for numbers and dates.

#include <QLocale>
#include <QString>
#include <string_view>

#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"

namespace korvix_ui::controls {

inline QString localized(std::string_view key) { return QString::fromStdString(korvix_app::localization::L(key)); }

inline QLocale applicationLocale() {
    return QLocale(QString::fromStdString(korvix_app::localization::AppLanguages::currentLocale()).replace('-', '_'));
}

}  // namespace korvix_ui::controls
