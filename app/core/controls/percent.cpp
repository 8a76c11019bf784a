#include "app/core/controls/percent.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "app/core/localization/app_languages.h"

namespace korvix_app::controls {

namespace {

constexpr long long mostPercent = std::numeric_limits<long long>::max();

// The space between the number and the sign where the language puts one
// (a space that never breaks; French's narrow one).
QString spaceBeforeSign(std::string_view language) {
    if (language == "fr") return QString(QChar(0x202f));
    for (std::string_view spaced : {"es", "de", "sv", "nb", "da", "fi", "cs", "ru"})
        if (language == spaced) return QString(QChar(0x00a0));
    return {};
}

}  // namespace

long long Percent::wholePercent(double fraction) {
    if (std::isnan(fraction)) return 0;
    if (std::isinf(fraction)) return fraction > 0 ? mostPercent : -mostPercent;
    // The shortest decimal that reads back as this double: "6.65e-01" for 0.665.
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, fraction, std::chars_format::scientific);
    std::string_view text(buffer, std::size_t(written.ptr - buffer));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Times 100 moves the point two places: the value is d0.d1d2... × 10^shifted.
    const int shifted = exponent + 2;
    std::string whole, rest;
    if (shifted >= 18) return negative ? -mostPercent : mostPercent;
    if (shifted >= 0) {
        const std::size_t integerDigits = std::size_t(shifted) + 1;
        if (integerDigits >= digits.size()) {
            whole = digits + std::string(integerDigits - digits.size(), '0');
        } else {
            whole = digits.substr(0, integerDigits);
            rest = digits.substr(integerDigits);
        }
    } else {
        rest = std::string(std::size_t(-shifted - 1), '0') + digits;
    }
    long long value = 0;
    for (char c : whole) value = value * 10 + (c - '0');
    // Above a half rounds up, below down, exactly a half to the even neighbour.
    if (!rest.empty()) {
        const int first = rest.front() - '0';
        const bool exactlyHalf = first == 5 && rest.find_first_not_of('0', 1) == std::string::npos;
        if (first > 5 || (first == 5 && !exactlyHalf) || (exactlyHalf && value % 2 == 1)) ++value;
    }
    return negative ? -value : value;
}

std::string Percent::text(double fraction) { return text(fraction, localization::AppLanguages::currentLocale()); }

std::string Percent::text(double fraction, std::string_view locale) {
    const std::string_view language = locale.substr(0, locale.find_first_of("-_"));
    QString name = QString::fromUtf8(locale.data(), qsizetype(locale.size()));
    const QLocale qtLocale(name.replace(QLatin1Char('-'), QLatin1Char('_')));
    const QString number = qtLocale.toString(wholePercent(fraction));
    const QString sign = qtLocale.percent();
    // Turkish writes the sign first; every other offered language after the number.
    const QString out = language == "tr" ? sign + number : number + spaceBeforeSign(language) + sign;
    return out.toStdString();
}

}  // namespace korvix_app::controls
