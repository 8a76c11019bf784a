/*
 * Formats an engine error as a single line and writes it to a stream. report_error calls
 * debug_form, which joins the variant's name with the message, quoted and escaped so that line
 * breaks or control characters in it cannot split or disturb the line.
 */
#include "engine/main/error_report.h"

#include <ostream>

#include "base/utf8/utf8.h"

namespace korvix_engine::main {

namespace {

const char* variant_name(core::EngineError::Kind kind) {
    using Kind = core::EngineError::Kind;
    switch (kind) {
        case Kind::InvalidWindow: return "InvalidWindow";
        case Kind::InvalidConfig: return "InvalidConfig";
        case Kind::ConfigurationWatcher: return "ConfigurationWatcher";
        case Kind::NotFound: return "NotFound";
        case Kind::PermissionDenied: return "PermissionDenied";
        case Kind::InvalidInput: return "InvalidInput";
        case Kind::IO: return "IO";
        case Kind::Generic: return "Generic";
    }
    // Reached only by a value outside the enumeration.
    return "Generic";
}

// Characters that the debug form writes as \u{..}: controls, the line and
// paragraph separators, zero-width and direction marks, the byte-order mark.
bool shown_as_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || c == 0xFEFF;
}

void append_escape(std::string& out, char32_t c) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), hex[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    out += "\\u{" + digits + "}";
}

std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        auto decoded = korvix::utf8::decode(text);
        if (!decoded) {
            out += "\xEF\xBF\xBD";  // a byte that is not UTF-8 shows as U+FFFD
            // Dropping a single byte keeps the loop moving and lets decoding resume at the very
            // next one.
            text.remove_prefix(1);
            continue;
        }
        char32_t c = decoded->code_point;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                // Line feed, carriage return, tab and null are also controls, but the cases above
                // catch them first and give them their short forms.
                if (shown_as_escape(c)) {
                    append_escape(out, c);
                } else {
                    out.append(text.substr(0, decoded->length));
                }
        }
        text.remove_prefix(decoded->length);
    }
    return out + "\"";
}

}  // namespace

std::string debug_form(const core::EngineError& error) {
    std::string form = variant_name(error.kind());
    // This variant is shown by name alone, without parentheses or message.
    if (error.kind() == core::EngineError::Kind::InvalidWindow) return form;
    return form + "(" + debug_quoted(error.message()) + ")";
}

void report_error(const core::EngineError& error, std::ostream& err) {
    err << "Error: " << debug_form(error) << "\n";
    // Pushes the line out now, since the process is about to end.
    err.flush();
}

}  // namespace korvix_engine::main
