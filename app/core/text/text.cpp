/*
 * Turns UTF-8 into answers about characters by two routes. Normalisation, grapheme, folding,
 * collation and case work goes through QString, so ill-formed bytes come back as U+FFFD. Functions
 * that must copy or report positions in the caller's own bytes walk them with forEachScalar
 * instead, which leaves ill-formed bytes as they are in what it copies. Several functions return
 * the input untouched when there is nothing to change. The one object kept between calls is
 * naturalCompare's collator, held per thread.
 */
#include "app/core/text/text.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <QTextBoundaryFinder>

namespace korvix_app::text {

namespace {

// The explicit size keeps embedded NULs and lets the view lack a terminator. Qt's decoder puts
// U+FFFD in place of ill-formed input, which is all that validUtf8 relies on.
QString utf8ToQt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string qtToUtf8(const QString& s) {
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Calls `visit(codePoint)` for each scalar; stops early when it returns true.
template <class Visit>
bool anyTextScalar(const QString& s, Visit&& visit) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s.at(i).unicode();
        // QString holds UTF-16, so U+1F600 arrives as D83D DE00 and is joined into one visit. A
        // surrogate without its partner is visited as it stands.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s.at(i), s.at(i + 1));
            ++i;
        }
        if (visit(c)) return true;
    }
    return false;
}

bool isTextLineBreak(char32_t c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

}  // namespace

std::string validUtf8(std::string_view bytes) { return qtToUtf8(utf8ToQt(bytes)); }

std::string nfc(std::string_view s) { return qtToUtf8(utf8ToQt(s).normalized(QString::NormalizationForm_C)); }

std::string nfkc(std::string_view s) {
    return qtToUtf8(utf8ToQt(s).normalized(QString::NormalizationForm_KC));
}

// Byte-equal text skips the conversion; otherwise both sides are composed, so "e" + U+0301 meets
// "é". Case still counts.
bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    return utf8ToQt(a).normalized(QString::NormalizationForm_C) ==
           utf8ToQt(b).normalized(QString::NormalizationForm_C);
}

std::size_t graphemeCount(std::string_view s) {
    const QString q = utf8ToQt(s);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    // The finder starts at 0 and each step ends one cluster, so "abc" stops at 1, 2 and 3 before
    // -1. Empty text gives -1 at once and counts 0.
    std::size_t count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

std::string truncateGraphemes(std::string_view s, std::size_t limit) {
    const QString q = utf8ToQt(s);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    std::size_t count = 0;
    qsizetype end = 0;
    // `end` trails the last boundary passed, in UTF-16 units. For "x", a flag and "y" with limit 2
    // the boundaries are 1 and 5, since the flag takes four units, and left(5) keeps the flag
    // whole. Running out of boundaries first means the text is shorter than the limit, so the
    // original bytes go back.
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) return std::string(s);
        end = next;
        ++count;
    }
    return qtToUtf8(q.left(end));
}

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass as
// ASCII.
bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void appendScalar(QString& out, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(static_cast<char16_t>(c));
    }
}

}  // namespace

// Both paths must give the same key for the same word, because the key of "cafe" from the short
// path is compared with that of "Café" from the long one.
std::string fold(std::string_view s) {
    // ASCII has no width forms and no marks, and its folding is lower-casing.
    if (isAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    // Width: fullwidth and halfwidth forms become their ordinary characters.
    const QString q = utf8ToQt(s);
    // Width has to come before the marks: the halfwidth voiced sound mark U+FF9E becomes the
    // combining U+3099, which the next step can then drop.
    QString narrowed;
    narrowed.reserve(q.size());
    anyTextScalar(q, [&](char32_t c) {
        const QChar::Decomposition tag = QChar::decompositionTag(c);
        // Only these two tags are undone here, so other compatibility characters, such as a
        // superscript two, are kept.
        if (tag == QChar::Wide || tag == QChar::Narrow) {
            narrowed += QChar::decomposition(c);
        } else {
            appendScalar(narrowed, c);
        }
        return false;
    });
    // Diacritics: decompose, then drop the combining marks.
    auto withoutMarks = [](const QString& text) {
        const QString decomposed = text.normalized(QString::NormalizationForm_D);
        QString bare;
        bare.reserve(decomposed.size());
        anyTextScalar(decomposed, [&](char32_t c) {
            // Only nonspacing marks go. Spacing marks, as many Indic vowel signs are, stay in the
            // key.
            if (QChar::category(c) != QChar::Mark_NonSpacing) appendScalar(bare, c);
            return false;
        });
        return bare;
    };
    // Case: upper-casing first applies the full mappings ("ß" → "SS") that
    // Qt's case folding leaves out; folding then gives one lower-case form.
    // Some full mappings bring marks back, so they are dropped once more.
    const QString caseless = withoutMarks(narrowed).toUpper().toCaseFolded();
    // Decomposing also splits Hangul syllables into jamo, which are not marks; composing at the
    // end joins them again.
    return qtToUtf8(withoutMarks(caseless).normalized(QString::NormalizationForm_C));
}

int naturalCompare(std::string_view a, std::string_view b) {
    // One collator per thread: building one is not cheap, and it is not thread-safe.
    thread_local const QCollator collator = [] {
        // A fixed locale keeps the order the same whatever the user's system language is.
        QCollator c{QLocale(QLocale::English)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int order = collator.compare(utf8ToQt(a), utf8ToQt(b));
    // Zero does not mean equal bytes: "safari" and "Safari" give 0, so a caller that needs a
    // strict total order has to break ties itself.
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string trimmed(std::string_view s) {
    if (isAscii(s)) {
        auto isAsciiSpace = [](char c) { return (c >= 0x09 && c <= 0x0D) || c == ' '; };
        std::size_t begin = 0, end = s.size();
        while (begin < end && isAsciiSpace(s[begin])) ++begin;
        while (end > begin && isAsciiSpace(s[end - 1])) --end;
        return std::string(s.substr(begin, end - begin));
    }
    // QString::trimmed knows only part of White_Space; this list is the property.
    auto isSpace = [](char32_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 ||
               c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
               c == 0x202F || c == 0x205F || c == 0x3000;
    };
    // In UTF-32 each element is one scalar, so both ends can be tested by index without cutting a
    // character.
    const std::u32string scalars = utf8ToQt(s).toStdU32String();
    std::size_t begin = 0, end = scalars.size();
    while (begin < end && isSpace(scalars[begin])) ++begin;
    while (end > begin && isSpace(scalars[end - 1])) --end;
    // With nothing to trim the bytes go back as given. Otherwise they pass through Qt, and text of
    // white space alone ends as an empty string.
    if (begin == 0 && end == scalars.size()) return std::string(s);
    return qtToUtf8(QString::fromStdU32String(scalars.substr(begin, end - begin)));
}

std::string lineBreaksToSpaces(std::string_view s) {
    const std::u32string scalars = utf8ToQt(s).toStdU32String();
    std::u32string out;
    out.reserve(scalars.size());
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        if (!isTextLineBreak(scalars[i])) {
            out += scalars[i];
            continue;
        }
        // Skipping the LF makes the pair one break: "b\r\nc" gives "b c", while "b\n\rc" gives two
        // spaces.
        if (scalars[i] == '\r' && i + 1 < scalars.size() && scalars[i + 1] == '\n') ++i;
        out += U' ';
    }
    return qtToUtf8(QString::fromStdU32String(out));
}

bool hasControlCharacter(std::string_view s) {
    return anyTextScalar(utf8ToQt(s), [](char32_t c) { return QChar::category(c) == QChar::Other_Control; });
}

// Format characters include the zero-width joiner, so a family emoji joined by U+200D answers
// true.
bool hasControlOrFormatCharacter(std::string_view s) {
    return anyTextScalar(utf8ToQt(s), [](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_Control || category == QChar::Other_Format;
    });
}

// Neither side is normalised, so a composed "é" is not found in text that spells it "e" + U+0301.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    return utf8ToQt(haystack).contains(utf8ToQt(needle), Qt::CaseInsensitive);
}

std::string lowercased(std::string_view s) {
    std::string out(s);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // The half-lowered copy is dropped here, and Qt starts again from the untouched input.
            ascii = false;
            break;
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return ascii ? out : qtToUtf8(utf8ToQt(s).toLower());
}

std::string capitalizedFirst(std::string_view s) {
    const QString q = utf8ToQt(s);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    const qsizetype first = finder.toNextBoundary();
    if (first <= 0) return std::string(s);
    // The whole first cluster is upper-cased, so a base letter keeps its combining marks. The
    // result may grow: "ßa" becomes "SSa".
    return qtToUtf8(q.left(first).toUpper() + q.mid(first));
}

std::string isolatedLeftToRight(std::string_view s) {
    std::string out;
    // Each isolate character takes three bytes in UTF-8, hence six for the pair.
    out.reserve(s.size() + 6);
    out.append(kLeftToRightIsolate).append(s).append(kPopDirectionalIsolate);
    return out;
}

// The text goes in as it is, so a U+2069 inside it would close the isolate early. composable()
// removes such controls before it calls this.
std::string isolated(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 6);
    out.append(kFirstStrongIsolate).append(s).append(kPopDirectionalIsolate);
    return out;
}

namespace {

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The same set as in trimmed(); the two have to change together, or words and trimmed ends would
// disagree about what a space is.
bool isWhiteSpaceScalar(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

bool isAlphanumericScalar(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Marks count so that "e" + U+0301 does not break a word in two.
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Calls `visit(scalar, byteOffset, byteLength)` for each scalar of well-formed
// UTF-8; an ill-formed byte counts as one scalar U+FFFD.
template <class Visit>
void forEachScalar(std::string_view s, Visit&& visit) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length. A stray continuation byte or one from 0xF8 up
        // gives 0, meaning ill-formed.
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        char32_t c = 0xFFFD;
        if (length == 1) {
            c = b;
        } else if (length > 1 && i + length <= s.size()) {
            // The mask strips the length bits. For "é", C3 A9: 0x7F >> 2 is 0x1F, C3 leaves 3, and
            // 3 << 6 joined with 0x29 is 0xE9.
            c = b & (0x7F >> length);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(s[i + k]);
                if ((next & 0xC0) != 0x80) {
                    length = 0;
                    break;
                }
                c = (c << 6) | (next & 0x3F);
            }
        } else {
            length = 0;
        }
        if (length == 0) {
            // Stepping a single byte keeps the loop moving and rereads what follows as a new
            // start: C3 then "a" visits U+FFFD, then "a".
            c = 0xFFFD;
            length = 1;
        }
        visit(c, i, length);
        i += length;
    }
}

}  // namespace

std::string composable(std::string_view s) {
    bool hasControls = false;
    // forEachScalar cannot stop early, so the answer is gathered across the whole walk.
    forEachScalar(s, [&](char32_t c, std::size_t, std::size_t) { hasControls = hasControls || isBidiControl(c); });
    if (!hasControls) return std::string(s);
    std::string bare;
    bare.reserve(s.size());
    forEachScalar(s, [&](char32_t c, std::size_t at, std::size_t length) {
        if (!isBidiControl(c)) bare.append(s.substr(at, length));
    });
    return isolated(bare);
}

std::string cleanedName(std::string_view s) {
    // Breaks must become spaces first: LF and CR are control characters too, and the filter below
    // would turn "a\nb" into "ab". A tab is no line break, so it is simply removed.
    const std::string spaced = lineBreaksToSpaces(s);
    std::string kept;
    kept.reserve(spaced.size());
    forEachScalar(spaced, [&](char32_t c, std::size_t at, std::size_t length) {
        if (isBidiControl(c) || QChar::category(c) == QChar::Other_Control) return;
        kept.append(spaced.substr(at, length));
    });
    // Trimming comes last because dropping a control can bare a space at either end. The result
    // may be empty.
    return trimmed(kept);
}

bool hasWhiteSpace(std::string_view s) {
    bool found = false;
    forEachScalar(s, [&](char32_t c, std::size_t, std::size_t) { found = found || isWhiteSpaceScalar(c); });
    return found;
}

std::vector<std::string> whitespaceWords(std::string_view s) {
    std::vector<std::string> words;
    // npos means no word is open. In "a  b" the first space closes "a", the second finds nothing
    // open, and "b" is added after the walk, as no space follows it.
    std::size_t start = std::string_view::npos;
    forEachScalar(s, [&](char32_t c, std::size_t at, std::size_t) {
        if (isWhiteSpaceScalar(c)) {
            if (start != std::string_view::npos) words.emplace_back(s.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    });
    if (start != std::string_view::npos) words.emplace_back(s.substr(start));
    return words;
}

std::vector<std::size_t> alphanumericRunStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    bool inRun = false;
    forEachScalar(s, [&](char32_t c, std::size_t at, std::size_t) {
        const bool alphanumeric = isAlphanumericScalar(c);
        // Only the step from outside a run to inside records an offset, counted in bytes:
        // "my-document.pages" gives 0, 3 and 12.
        if (alphanumeric && !inRun) starts.push_back(at);
        inRun = alphanumeric;
    });
    return starts;
}

bool isAlphanumeric(std::string_view s) {
    // An empty string is never visited, so it has to start out false.
    bool all = !s.empty();
    forEachScalar(s, [&](char32_t c, std::size_t, std::size_t) { all = all && isAlphanumericScalar(c); });
    return all;
}

}  // namespace korvix_app::text
