/*
 * Checks the URL reader and writer that work on plain text, with no knowledge of verbs or
 * profiles. Parsing splits the text and refuses characters that do not belong in a URL, queryItems
 * then decodes the query as a separate step that can fail by itself, and makeUrl builds text that
 * parse can read back. The tests pay most attention to parts that are present but empty, since a
 * caller may need to refuse them.
 */
#include "app/core/automation/url_components.h"

#include <gtest/gtest.h>

namespace korvix_app::automation {
namespace {

TEST(UrlComponentsParse, SplitsTheParts) {
    auto url = UrlComponents::parse("Korvix://Settings/?pane=a%20b&x#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "Korvix");  // letter case is kept for exact comparison
    EXPECT_EQ(url->host, "Settings");
    EXPECT_EQ(url->path, "/");
    // The query stays encoded here. Decoding it before the split would turn an escaped "&" or "="
    // into a separator.
    EXPECT_EQ(url->query, "pane=a%20b&x");
    EXPECT_TRUE(url->hasFragment);
    EXPECT_FALSE(url->hasUserInfo);
    EXPECT_FALSE(url->hasPort);
    auto items = url->queryItems();
    ASSERT_TRUE(items);
    // An item without "=" has no value, which is different from an empty value.
    EXPECT_EQ(*items, (std::vector<QueryItem>{{"pane", "a b"}, {"x", std::nullopt}}));
}

TEST(UrlComponentsParse, PresentButEmptyPartsAreSeen) {
    struct Case {
        const char* text;
        bool userInfo, port, fragment, hasQuery, hasHost;
    };
    const Case cases[] = {
        {"k://@h", true, false, false, false, true},
        {"k://u:p@h", true, false, false, false, true},
        {"k://h:", false, true, false, false, true},
        {"k://h:80", false, true, false, false, true},
        {"k://h#", false, false, true, false, true},
        {"k://h?", false, false, false, true, true},
        {"k:h", false, false, false, false, false},
        {"k:/h", false, false, false, false, false},
        {"k://", false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = UrlComponents::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->hasUserInfo, c.userInfo);
        EXPECT_EQ(url->hasPort, c.port);
        EXPECT_EQ(url->hasFragment, c.fragment);
        EXPECT_EQ(url->query.has_value(), c.hasQuery);
        EXPECT_EQ(url->host.has_value(), c.hasHost);
    }
    EXPECT_EQ(UrlComponents::parse("k://")->host, "");
    // An empty query still yields one item, with an empty name and no value. It is not the same as
    // having no query.
    EXPECT_EQ(UrlComponents::parse("k://h?")->queryItems(), (std::vector<QueryItem>{{"", std::nullopt}}));
}

TEST(UrlComponentsParse, RefusesTextThatIsNoUrl) {
    // The entry with a null byte passes its length, 15, because a plain C string would end before
    // that byte and leave a valid link. Unescaped UTF-8, incomplete escapes and a port with a
    // letter are refused as well.
    const std::string refused[] = {
        "",
        "korvix",
        "://pause",
        "1korvix://pause",
        "kor vix://pause",
        "korvix://pa use",
        "korvix://pause\n",
        "korvix://pause\t",
        std::string("korvix://pause\0", 15),
        "korvix://caf\xc3\xa9",
        "korvix://pause?name=caf\xc3\xa9",
        "korvix://pause?name=%",
        "korvix://pause?name=%4",
        "korvix://pause?name=%G0",
        "korvix://[::1]/",
        "korvix://pause?a=[1]",
        "korvix://pause#a#b",
        "korvix://h:8x",
        "korvix://pause\\x",
        "korvix://pause?a=\"b\"",
        "korvix://pause?a=<b>",
    };
    for (const auto& text : refused) EXPECT_FALSE(UrlComponents::parse(text)) << text;
}

TEST(UrlComponentsQuery, DecodesStrictly) {
    // Dereferences the parsed URL without a check, so use it only with text that parse accepts. A
    // false result below then means that decoding the query failed.
    auto items = [](const char* text) { return UrlComponents::parse(text)->queryItems(); };
    EXPECT_EQ(items("k://h?a+b=c+d"), (std::vector<QueryItem>{{"a+b", "c+d"}}));  // "+" is no blank
    EXPECT_EQ(items("k://h?%70ane=x%26y%3Dz"), (std::vector<QueryItem>{{"pane", "x&y=z"}}));
    EXPECT_EQ(items("k://h?a=b=c"), (std::vector<QueryItem>{{"a", "b=c"}}));
    // Empty stretches between separators are kept as items, so "a=&&b" gives three and a caller
    // can notice the gap.
    EXPECT_EQ(items("k://h?a=&&b"),
              (std::vector<QueryItem>{{"a", ""}, {"", std::nullopt}, {"b", std::nullopt}}));
    EXPECT_EQ(items("k://h?n=caf%C3%A9"), (std::vector<QueryItem>{{"n", "caf\xc3\xa9"}}));
    // "%25" becomes "%", and the "%70" this leaves must not be decoded again to "p".
    EXPECT_EQ(items("k://h?n=%2570"), (std::vector<QueryItem>{{"n", "%70"}}));  // decoded once only
    EXPECT_FALSE(items("k://h?n=%FF"));        // not UTF-8
    EXPECT_FALSE(items("k://h?n=%C0%AF"));     // overlong "/"
    EXPECT_FALSE(items("k://h?n=%ED%A0%80"));  // a surrogate
    EXPECT_FALSE(items("k://h?%C3=1"));        // cut short
    // With no query there is no list at all, not an empty one.
    EXPECT_FALSE(UrlComponents::parse("k://h")->queryItems());
}

TEST(UrlComponentsMake, EncodesEverythingButUnreservedAndReadsBack) {
    EXPECT_EQ(percentEncode("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(percentEncode("a b+c&d=e/f?g#h%"), "a%20b%2Bc%26d%3De%2Ff%3Fg%23h%25");
    EXPECT_EQ(percentEncode("\xc3\xa9"), "%C3%A9");

    const std::string value = "Work & Play = 100% +fun/#?";
    // The value contains each of the characters that separate parts of a URL, so it comes back
    // whole only if makeUrl escapes them.
    auto url = makeUrl("korvix", "profile", {{"name", value}});
    ASSERT_TRUE(url);
    auto parsed = UrlComponents::parse(*url);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->queryItems(), (std::vector<QueryItem>{{"name", value}}));

    // With no items the "?" is left out. A host that is empty or contains a slash gives no URL,
    // nor does a scheme that is empty or starts with a digit.
    EXPECT_EQ(makeUrl("korvix", "undo", {}), "korvix://undo");
    EXPECT_FALSE(makeUrl("korvix", "", {}));
    EXPECT_FALSE(makeUrl("korvix", "a/b", {}));
    EXPECT_FALSE(makeUrl("1x", "undo", {}));
    EXPECT_FALSE(makeUrl("", "undo", {}));
}

}  // namespace
}  // namespace korvix_app::automation
