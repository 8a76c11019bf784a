/*
 * Turns JSON values into XML property lists and back, in both directions by recursion through
 * arrays and dictionaries. The writer appends to one string and gives up at the first null,
 * whereupon xmlPropertyList drops the partial text. The reader moves a single QXmlStreamReader
 * forward, and each value must leave it on its own end tag, or the loop over the siblings one
 * level up would lose its place. A value element it does not know, a malformed number or a
 * misplaced key makes the whole document read as nothing.
 */
#include "app/core/dock/property_list.h"

#include <QXmlStreamReader>

#include <charconv>

#include "base/json/writer.h"

namespace korvix_app::dock {

namespace json = korvix::json;

namespace {

// Quotes can stay as they are, since the text goes only between tags and never into an attribute.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
}

// After false, the string may already hold opening tags without their ends, so it is usable only
// after true. The depth serves only the indentation.
bool appendPlistValue(std::string& out, const json::Value& value, int depth) {
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (value.kind()) {
        case json::Value::Kind::Null: return false;
        case json::Value::Kind::Bool: out += indent + (value.as_bool() ? "<true/>\n" : "<false/>\n"); return true;
        case json::Value::Kind::Unsigned: out += indent + "<integer>" + std::to_string(value.as_unsigned()) + "</integer>\n"; return true;
        case json::Value::Kind::Signed: out += indent + "<integer>" + std::to_string(value.as_signed()) + "</integer>\n"; return true;
        case json::Value::Kind::Float: out += indent + "<real>" + json::format_number(value.as_float()) + "</real>\n"; return true;
        case json::Value::Kind::String:
            out += indent + "<string>";
            appendEscaped(out, value.as_string());
            out += "</string>\n";
            return true;
        case json::Value::Kind::Array:
            if (value.as_array().empty()) {
                out += indent + "<array/>\n";
                return true;
            }
            out += indent + "<array>\n";
            for (const json::Value& item : value.as_array()) {
                if (!appendPlistValue(out, item, depth + 1)) return false;
            }
            out += indent + "</array>\n";
            return true;
        case json::Value::Kind::Object:
            if (value.as_object().empty()) {
                out += indent + "<dict/>\n";
                return true;
            }
            out += indent + "<dict>\n";
            for (const auto& [key, item] : value.as_object()) {
                // The extra tab puts the key level with its value, which is written at depth + 1.
                out += indent + "\t<key>";
                appendEscaped(out, key);
                out += "</key>\n";
                if (!appendPlistValue(out, item, depth + 1)) return false;
            }
            out += indent + "</dict>\n";
            return true;
    }
    return false;
}

// Bounds the reader's recursion, and so its use of the stack. The outermost value has depth 0, so
// depth 64 is still read and depth 65 refused.
constexpr int kDeepestPlist = 64;

std::optional<json::Value> readPlistElement(QXmlStreamReader& reader, int depth);

std::optional<json::Value> readPlistChildren(QXmlStreamReader& reader, int depth, bool dictionary) {
    json::Array items;
    json::Object object;
    // Holds a key that still waits for its value. In a dictionary, keys and values must alternate:
    // a second key in a row, a value without a key, or a key left over at the end each refuse the
    // document.
    std::optional<std::string> key;
    // The loop stops both at the container's end tag and at an XML error, which is why hasError is
    // asked after it.
    while (reader.readNextStartElement()) {
        if (dictionary && reader.name() == QLatin1String("key")) {
            if (key) return std::nullopt;
            key = reader.readElementText().toStdString();
            if (reader.hasError()) return std::nullopt;
            continue;
        }
        if (dictionary && !key) return std::nullopt;
        auto item = readPlistElement(reader, depth + 1);
        if (!item) return std::nullopt;
        if (dictionary) {
            object.set(std::move(*key), std::move(*item));
            // An optional that was moved from still counts as filled; without the reset, the next
            // key would look like a second one in a row.
            key.reset();
        } else {
            items.push_back(std::move(*item));
        }
    }
    if (reader.hasError() || key) return std::nullopt;
    if (dictionary) return json::Value(std::move(object));
    return json::Value(std::move(items));
}

// The reader stands on the value's start element; it leaves it on its end.
std::optional<json::Value> readPlistElement(QXmlStreamReader& reader, int depth) {
    if (depth > kDeepestPlist) return std::nullopt;
    const QStringView name = reader.name();
    if (name == QLatin1String("dict")) return readPlistChildren(reader, depth, true);
    if (name == QLatin1String("array")) return readPlistChildren(reader, depth, false);
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        // The name is a view into the reader's own data, so it is compared before the reader moves
        // on.
        const bool truth = name == QLatin1String("true");
        reader.skipCurrentElement();
        return json::Value(truth);
    }
    if (name == QLatin1String("string")) {
        // Unlike the numbers below, text is not trimmed, as its white space belongs to the value.
        std::string text = reader.readElementText().toStdString();
        if (reader.hasError()) return std::nullopt;
        return json::Value(std::move(text));
    }
    if (name == QLatin1String("integer")) {
        const std::string text = reader.readElementText().trimmed().toStdString();
        if (reader.hasError() || text.empty()) return std::nullopt;
        // Negative numbers are read as signed and the others as unsigned, so the range runs from
        // -2^63 to 2^64 - 1. 18446744073709551615 is still read, while one more is out of range
        // and gives nothing.
        if (text.front() == '-') {
            std::int64_t n = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
            return json::Value(n);
        }
        std::uint64_t n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The end must be reached too: for "12x" from_chars succeeds with 12 but stops at the x.
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return json::Value(n);
    }
    if (name == QLatin1String("real")) {
        bool ok = false;
        const double d = reader.readElementText().trimmed().toDouble(&ok);
        if (reader.hasError() || !ok) return std::nullopt;
        return json::Value(d);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> xmlPropertyList(const json::Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    if (!appendPlistValue(out, value, 0)) return std::nullopt;
    out += "</plist>\n";
    return out;
}

std::optional<json::Value> readXmlPropertyList(std::string_view bytes) {
    QXmlStreamReader reader(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("plist")) return std::nullopt;
    // A plist element without a value inside reads as nothing.
    if (!reader.readNextStartElement()) return std::nullopt;
    auto value = readPlistElement(reader, 0);
    if (!value) return std::nullopt;
    // Nothing but the end of the document may follow the one value.
    if (reader.readNextStartElement() || reader.hasError()) return std::nullopt;
    // The reader now stands on the end tag of plist; reading on to the end brings out errors in
    // whatever follows it.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) return std::nullopt;
    }
    if (reader.hasError()) return std::nullopt;
    return value;
}

}  // namespace korvix_app::dock
