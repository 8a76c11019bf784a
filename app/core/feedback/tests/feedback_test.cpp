/*
 * Exercises the reply address rule, the message length limits, the mailto: link and the JSON form
 * of the diagnostics report. Drafts come from a small helper that leaves the other fields at their
 * defaults. Links are mostly checked by taking them apart again with decodedQuery and comparing
 * plain text, so a separator that escaped encoding shows up as an extra or changed field.
 */
#include "app/core/feedback/feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace korvix_app::feedback {
namespace {

// Kind stays problem and includeDiagnostics stays true, so tests that want anything else set it
// themselves.
FeedbackDraft draft(std::string message, std::string email = "") {
    FeedbackDraft d;
    d.message = std::move(message);
    d.email = std::move(email);
    return d;
}

TEST(FeedbackDraft, ReplyAddressRule) {
    struct Case {
        std::string email;
        bool valid;
    };
    const std::string local(64, 'a');
    // Blank input is valid because the address is optional. The last two rows stand on either side
    // of the limit: "@example.com" has 12 characters, so 242 letters before it make 254.
    const Case cases[] = {
        {"", true},
        {"   \n", true},
        {"  me@example.com ", true},
        {"a@b.c", true},
        {"me@exam..ple.com", true},  // only the last dot counts
        {"me@.example.com", true},
        {"me@example", false},
        {"me@example.", false},
        {"me@.com", false},
        {"@example.com", false},
        {"me@@example.com", false},
        {"me@ex@ample.com", false},
        {"m e@example.com", false},
        {"me@exa\nmple.com", false},
        {std::string(242, 'a') + "@example.com", true},   // 254 characters
        {std::string(243, 'a') + "@example.com", false},  // 255
    };
    // The quotes in the failure text make blanks at either end of an address visible.
    for (const Case& c : cases) EXPECT_EQ(draft("Hello", c.email).emailIsValid(), c.valid) << "'" << c.email << "'";
}

TEST(FeedbackDraft, MessagesOfThreeToFourThousandCharacters) {
    EXPECT_FALSE(draft("ab").canSend());
    // Trimming leaves exactly three characters, the minimum; the next line trims to nothing.
    EXPECT_TRUE(draft("  abc \n").canSend());
    EXPECT_FALSE(draft(" \n \t \n  ").canSend());
    EXPECT_TRUE(draft(std::string(4000, 'x')).canSend());
    EXPECT_FALSE(draft(std::string(4001, 'x')).canSend());
    // Counted as the user sees them: each flag is one character.
    std::string flags;
    // A flag is two code points of four bytes each, so this message has 8000 code points and
    // 32,000 bytes. Counting either of those would refuse it.
    for (int i = 0; i < 4000; ++i) flags += "\U0001F1EB\U0001F1F7";
    EXPECT_TRUE(draft(flags).canSend());
    EXPECT_TRUE(draft("\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7").canSend());
    // Two flags are four code points, which would pass the minimum of three if code points were
    // counted.
    EXPECT_FALSE(draft("\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7").canSend());
    // The message is long enough, so the address alone decides.
    EXPECT_FALSE(draft("Hello", "not an address").canSend());
}

// Reads a query back as a mailto: reader does (RFC 6068): split at "&" and
// "=", then percent-decode.
std::map<std::string, std::string> decodedQuery(const std::string& url) {
    std::map<std::string, std::string> items;
    const std::string query = url.substr(url.find('?') + 1);
    auto decode = [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Both digits must lie within the string: "%41" at index 0 needs index 2, and the size
            // is 3. A cut-off escape is copied as it stands.
            if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                // A "+" stays a plus sign, unlike in form encoding, where it means a space; the
                // message below contains one.
                out += s[i];
            }
        }
        return out;
    };
    std::size_t start = 0;
    // After the last item start is one past the size, which ends the loop. Equality still runs, so
    // an empty query gives one empty item.
    while (start <= query.size()) {
        // Without a further "&", find returns npos, and the minimum turns that into the end of the
        // query.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view item = std::string_view(query).substr(start, end - start);
        const std::size_t eq = item.find('=');
        items[decode(item.substr(0, eq))] = decode(item.substr(eq + 1));
        start = end + 1;
    }
    return items;
}

TEST(FeedbackRequest, ComposesTheMailAndKeepsItsTextAsText) {
    // The values follow the declaration order of the fields, so reordering the structure changes
    // what each one means here.
    DiagnosticsReport report{"0.1.0", "15.0.0", true, false, 3, 2, "horizontal"};
    // Holds the characters that could break a link: "&", "?", "=", "#", "+", "%", a line feed and
    // non-ASCII letters. The outer blanks check that both texts are trimmed.
    FeedbackDraft d = draft("  Tabs & stacks?\ncc=me@x.y #1 + 50% \u00e9t\u00e9 ", " me@example.com ");
    d.kind = FeedbackKind::idea;

    const auto url = FeedbackRequest::mailURL("support@korvix.app", d, &report);
    ASSERT_TRUE(url);
    // The "@" stays as it is in the address, while the colon in the subject is encoded, since
    // nothing extra is kept there.
    EXPECT_TRUE(url->starts_with("mailto:support@korvix.app?subject=Korvix%20feedback%3A%20Idea&body="));
    // A bare "#" would start a fragment and cut the body short.
    EXPECT_EQ(url->find_first_of(" \n#"), std::string::npos);
    const auto query = decodedQuery(*url);
    ASSERT_EQ(query.size(), 2u);  // nothing in the text added a field
    EXPECT_EQ(query.at("subject"), "Korvix feedback: Idea");
    EXPECT_EQ(query.at("body"), "Tabs & stacks?\ncc=me@x.y #1 + 50% \u00e9t\u00e9\n\nReply to: me@example.com\n\n--\n" +
                                    report.json());

    // The report is still passed, so this shows that the flag alone leaves it out.
    d.includeDiagnostics = false;
    EXPECT_EQ(decodedQuery(*FeedbackRequest::mailURL("s@k.app", d, &report)).at("body"),
              "Tabs & stacks?\ncc=me@x.y #1 + 50% \u00e9t\u00e9\n\nReply to: me@example.com");
    FeedbackDraft plain = draft("Hello");
    // The opposite case: the flag is on but there is no report.
    EXPECT_EQ(decodedQuery(*FeedbackRequest::mailURL("s@k.app", plain, nullptr)).at("body"), "Hello");
    EXPECT_EQ(decodedQuery(*FeedbackRequest::mailURL("s@k.app", plain, nullptr)).at("subject"),
              "Korvix feedback: Problem");

    // The recipient is not trimmed as the reply address is, so a blank or line feed at its edge is
    // enough to refuse it.
    for (const char* bad : {"", "support", " s@k.app", "s@k.app\n", "s@k.app?cc=x@y.z", "s@k.app&bcc=x", "s@k.app#x"})
        EXPECT_FALSE(FeedbackRequest::mailURL(std::string_view(bad), plain, nullptr)) << bad;
    EXPECT_FALSE(FeedbackRequest::mailURL(std::nullopt, plain, nullptr));
    // In the address "+" may stay, but "%" must become %25 or a reader would take it for the start
    // of an escape.
    EXPECT_EQ(*FeedbackRequest::mailURL("a+b%@k.app", plain, nullptr), "mailto:a+b%25@k.app?subject=Korvix%20feedback%3A%20Problem&body=Hello");
}

TEST(DiagnosticsReport, SortedPrettyJsonThatReadsBack) {
    const DiagnosticsReport report{"1.0/beta", "14.5.0", true, true, 12, 2, "vertical"};
    const std::string json = report.json();
    EXPECT_TRUE(json.starts_with("{\n"));
    // These pairs follow alphabetical order; the third differs from the order in which json() sets
    // the keys, so it shows that sorting takes place.
    EXPECT_LT(json.find("\"accessibilityGranted\""), json.find("\"axis\""));
    EXPECT_LT(json.find("\"macOS\""), json.find("\"managedWindowCount\""));
    EXPECT_LT(json.find("\"managedWindowCount\""), json.find("\"version\""));
    EXPECT_NE(json.find("\"1.0/beta\""), std::string::npos);  // no escaped slash
    // One line feed follows the opening brace and one each of the seven members; the closing brace
    // has none.
    EXPECT_EQ(std::count(json.begin(), json.end(), '\n'), 8);
    EXPECT_EQ(DiagnosticsReport::decode(json).value(), report);

    // The axis key is absent, and one absent key fails the whole report.
    EXPECT_FALSE(DiagnosticsReport::decode(R"({"version":"1","macOS":"1","accessibilityGranted":true,)"
                                           R"("engineRunning":true,"managedWindowCount":1,"displayCount":1})"));
    // Here accessibilityGranted is the number 1, which is not accepted as a boolean.
    EXPECT_FALSE(DiagnosticsReport::decode(R"({"version":"1","macOS":"1","accessibilityGranted":1,)"
                                           R"("engineRunning":true,"managedWindowCount":1,"displayCount":1,"axis":"x"})"));
    EXPECT_EQ(DiagnosticsReport::plainVersion(15, 0, 0), "15.0.0");
    EXPECT_EQ(DiagnosticsReport::plainVersion(14, 5, 0), "14.5.0");
    EXPECT_EQ(title(FeedbackKind::other), "Other");
    EXPECT_EQ(coding::fromRawValue<FeedbackKind>("idea"), FeedbackKind::idea);
    // The stored words are matched with their case; "Idea" is the title, not the word.
    EXPECT_EQ(coding::fromRawValue<FeedbackKind>("Idea"), std::nullopt);
}

}  // namespace
}  // namespace korvix_app::feedback
