/*
 * Turns a finished validator run into a verdict with a short, displayable reason. parse tries its
 * sources in order and passes each through clean, where an empty result sends it on to the next.
 */
#include "app/core/engine_link/engine_validation.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "app/core/localization/localizer.h"
#include "app/core/text/text.h"
#include "base/json/reader.h"

namespace korvix_app::engine_link {

namespace {

constexpr std::size_t maxMessageCharacters = 400;

}  // namespace

std::string EngineValidation::clean(std::string_view raw) {
    // A "\r\n" pair splits twice; SkipEmptyParts drops the empty piece between.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    const QString whole = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
    QStringList kept;
    for (const QString& piece : whole.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = QString::fromStdString(text::trimmed(piece.toStdString()));
        if (line.isEmpty() || line.toLower().startsWith(QStringLiteral("stack backtrace"))) continue;
        kept.append(line);
        // Only kept lines count, so blank ones take no place.
        if (kept.size() == 3) break;
    }
    QString joined = kept.join(QLatin1Char(' '));
    // Done after joining, so every occurrence goes: "Error: a" and "Error: b" become "a b".
    joined.remove(QStringLiteral("Error: "));
    // Counts graphemes, so no composed character is cut apart.
    return text::truncateGraphemes(joined.toStdString(), maxMessageCharacters);
}

EngineValidation EngineValidation::parse(std::int32_t exitCode, std::string_view standardOutput,
                                         std::string_view standardError) {
    if (exitCode == 0) return valid();
    // Output that is not JSON is no failure here; standard error is tried next.
    if (auto document = korvix::json::parse_value(standardOutput); document.ok()) {
        if (const auto* error = document->find("error"); error != nullptr && error->is_string() &&
                                                          !error->as_string().empty()) {
            if (std::string message = clean(error->as_string()); !message.empty()) return invalid(std::move(message));
        }
    }
    if (std::string message = clean(standardError); !message.empty()) return invalid(std::move(message));
    return invalid(localization::L(kEngineRejectedConfiguration));
}

}  // namespace korvix_app::engine_link
