/*
 * Converts between raw bytes and Base64 text through QByteArray, passing explicit lengths so zero
 * bytes survive.
 */
#include "app/core/coding/base64.h"

#include <QByteArray>

namespace korvix_app::coding {

std::string base64Encoded(std::string_view bytes) {
    // Wraps the caller's bytes without copying, which is fine because the encoding finishes within
    // this statement.
    const QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}

std::optional<std::string> base64Decoded(std::string_view text) {
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    // A single invalid character rejects the whole text.
    if (!result) return std::nullopt;
    return std::string(result.decoded.constData(), static_cast<std::size_t>(result.decoded.size()));
}

}  // namespace korvix_app::coding
