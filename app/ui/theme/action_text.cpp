/*
 * Doubles ampersands for Qt's labels and takes the marks out again.
 */
#include "app/ui/theme/action_text.h"

namespace korvix_ui::theme {

QString actionText(std::string_view text) { return actionText(QString::fromUtf8(text.data(), qsizetype(text.size()))); }

QString actionText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

QString withoutMnemonics(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The mark is dropped and the next character taken as it is, so "&&" gives "&"; a lone "&"
        // at the end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace korvix_ui::theme
