/*
 * Checks a feedback draft, writes the diagnostics report as JSON and reads it back, and joins both
 * into a mailto: link. Validation and link use the same trimmed texts, so surrounding white space
 * neither counts nor gets sent. Building the link checks the recipient alone; whether the draft
 * may be sent has to be settled through canSend beforehand.
 */
#include "app/core/feedback/feedback.h"

#include "app/core/text/text.h"
#include "base/json/value.h"
#include "base/json/writer.h"

namespace korvix_app::feedback {

namespace {

// Percent-encodes every byte outside `keep` and the unreserved characters.
std::string percentEncoded(std::string_view s, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each input byte becomes at most three, so the string does not have to grow again.
    out.reserve(s.size() * 3);
    for (char c : s) {
        // Where char is signed, a byte above 0x7F would be negative and index outside kHex. As
        // unsigned bytes, the two of "é" become %C3%A9.
        const auto b = static_cast<unsigned char>(c);
        const bool unreserved = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                                b == '-' || b == '.' || b == '_' || b == '~';
        if (unreserved || (b < 0x80 && keep.find(c) != std::string_view::npos)) {
            out += c;
        } else {
            // The high four bits give the first digit and the low four the second: "&" is 0x26 and
            // becomes %26.
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string_view title(FeedbackKind kind) {
    switch (kind) {
        case FeedbackKind::problem: return "Problem";
        case FeedbackKind::idea: return "Idea";
        case FeedbackKind::other: return "Other";
    }
    // Reached only by a value outside the enumeration; the switch covers the named ones.
    return {};
}

std::string FeedbackDraft::trimmedMessage() const { return text::trimmed(message); }
std::string FeedbackDraft::trimmedEmail() const { return text::trimmed(email); }

bool FeedbackDraft::emailIsValid() const {
    const std::string e = trimmedEmail();
    if (e.empty()) return true;
    // Counts user-perceived characters, so an address may hold more than 254 bytes.
    if (text::graphemeCount(e) > emailLimit) return false;
    if (text::hasWhiteSpace(e)) return false;
    const std::size_t at = e.find('@');
    if (at == std::string::npos || e.find('@', at + 1) != std::string::npos) return false;
    if (at == 0) return false;
    const std::string_view domain = std::string_view(e).substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    // The npos test has to come first: npos + 1 wraps to 0 and would pass the last one. In ".com"
    // the dot is at 0 and in "example." nothing follows it, so both fail; "exam..ple.com" passes
    // because only its last dot is looked at.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size();
}

bool FeedbackDraft::canSend() const {
    const std::size_t length = text::graphemeCount(trimmedMessage());
    return length >= messageMinimum && length <= messageLimit && emailIsValid();
}

std::string DiagnosticsReport::plainVersion(std::int64_t major, std::int64_t minor, std::int64_t patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string DiagnosticsReport::json() const {
    korvix::json::Object o;
    // These keys must match the ones decode asks for. The order of the calls does not carry over
    // to the text: version is set first, yet comes out after managedWindowCount.
    o.set("version", version);
    o.set("macOS", macOS);
    o.set("accessibilityGranted", accessibilityGranted);
    o.set("engineRunning", engineRunning);
    o.set("managedWindowCount", managedWindowCount);
    o.set("displayCount", displayCount);
    o.set("axis", axis);
    return korvix::json::to_indented(o);
}

coding::Decoded<DiagnosticsReport> DiagnosticsReport::decode(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    const coding::json::Node& node = *document;
    if (auto status = coding::expectObject(node); !status) return korvix::fail(std::move(status).error());
    DiagnosticsReport r;
    // Reads the other way round from its name: it is true while all is well and false once a field
    // has failed. From then on take skips the remaining fields, so the caller gets the first error
    // in the order below.
    coding::DecodeStatus failure;
    // The generic target and reader let one lambda serve strings, booleans and integers. A target
    // is assigned only after its value was read.
    auto take = [&](auto& target, std::string_view key, auto read) {
        if (!failure) return;
        auto value = coding::readRequiredField(node, key, read);
        if (!value) {
            failure = korvix::fail(std::move(value).error());
            return;
        }
        target = std::move(*value);
    };
    take(r.version, "version", coding::readString);
    take(r.macOS, "macOS", coding::readString);
    take(r.accessibilityGranted, "accessibilityGranted", coding::readBool);
    take(r.engineRunning, "engineRunning", coding::readBool);
    take(r.managedWindowCount, "managedWindowCount", coding::readInteger);
    take(r.displayCount, "displayCount", coding::readInteger);
    take(r.axis, "axis", coding::readString);
    // Has to precede the return of r, whose fields after a failed one still hold their defaults.
    if (!failure) return korvix::fail(std::move(failure).error());
    return r;
}

std::optional<std::string> FeedbackRequest::mailURL(std::optional<std::string_view> recipient,
                                                    const FeedbackDraft& draft, const DiagnosticsReport* diagnostics) {
    if (!recipient || recipient->empty() || recipient->find('@') == std::string_view::npos) return std::nullopt;
    // These would end the address and start the query or fragment: headers of the sender's choosing.
    if (recipient->find_first_of("?&#") != std::string_view::npos) return std::nullopt;
    if (text::hasWhiteSpace(*recipient)) return std::nullopt;

    // Put together as plain text and encoded once at the end, so an "&" the user typed becomes %26
    // and cannot begin another field.
    std::string body = draft.trimmedMessage();
    if (const std::string email = draft.trimmedEmail(); !email.empty()) body += "\n\nReply to: " + email;
    // The report needs both the user's consent in the draft and a report to add; a null pointer
    // just leaves the section out.
    if (draft.includeDiagnostics && diagnostics) body += "\n\n--\n" + diagnostics->json();
    const std::string subject = "Korvix feedback: " + std::string(title(draft.kind));

    // The address keeps the characters a mailto: address may hold as they are.
    return "mailto:" + percentEncoded(*recipient, "!$'()*+,;:@") + "?subject=" + percentEncoded(subject, "") +
           "&body=" + percentEncoded(body, "");
}

}  // namespace korvix_app::feedback
