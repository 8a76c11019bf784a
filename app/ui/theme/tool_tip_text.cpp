#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::theme {

QString toolTipText(std::string_view text) {
    // No text, no tooltip: "<qt></qt>" would show an empty box.
    if (text.empty()) return {};
    QString escaped = QString::fromUtf8(text.data(), qsizetype(text.size())).toHtmlEscaped();
    escaped.replace('\n', "<br>");
    return "<qt>" + escaped + "</qt>";
}

}  // namespace korvix_ui::theme
