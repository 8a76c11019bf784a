#include "app/ui/theme/action_text.h"

namespace korvix_ui::theme {

QString actionText(std::string_view text) { return actionText(QString::fromUtf8(text.data(), qsizetype(text.size()))); }

QString actionText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

}  // namespace korvix_ui::theme
