/*
 * Checks how link text becomes a KorvixDeepLink value and how a profile selector becomes link text
 * again. Tables of accepted and refused links run through a small parse helper that fixes the
 * scheme, and the accepted ones are compared with values built directly from selectors and
 * commands. The later tests cover the length limit, the round trip through profileURL, and the
 * gate in Command::make that decides which verbs and arguments become commands. Expected values
 * pass through the same factories as parsed ones, so both sides are normalized alike.
 */
#include "app/core/automation/deep_link.h"

#include <gtest/gtest.h>

namespace korvix_app::automation {
namespace {

using Link = KorvixDeepLink;
using settings::ProfileSelector;
using settings_index::SettingsSectionID;

// Handed to the parser explicitly, so these tests do not rest on its default scheme. That default
// is checked once, at the end of the refusal test.
constexpr std::string_view kScheme = "korvix";
// Upper case on purpose. The lower-case spelling of the same UUID must compare equal to it, and
// profileURL must write this form.
constexpr const char* kUuid = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// Gives an empty optional for a refused link, so callers must check the result before they
// dereference it.
std::optional<Link> parse(std::string_view text) { return Link::parse(text, kScheme); }

// Dereferences the optional from make without a check, so pass only names that make accepts. A
// blank name has no selector to return. The same holds for byId and malformed IDs.
ProfileSelector byName(std::string name) { return *ProfileSelector::make(std::nullopt, name); }
ProfileSelector byId(const char* text) { return *ProfileSelector::make(text, std::nullopt); }

// Builds the expected value for a verb link through Command::make, which also normalizes
// arguments: mode "scroll" would come out as "strip". The tables below write the normalized form,
// which is what the parser must arrive at.
Link automation(std::string verb, std::map<std::string, std::string> arguments) {
    auto command = Link::Command::make(verb, std::move(arguments));
    // Throwing makes a wrong expectation fail the test by itself, instead of dereferencing an
    // empty optional on the next line.
    if (!command) throw std::runtime_error("invalid command " + verb);
    return Link{Link::Automation{*command}};
}

// Covers aliases and normalization as well as plain forms. One slash after the host is allowed,
// pane names ignore letter case, and "rules" and "displays" lead to the apps and layout sections.
// Escapes are decoded in names and values before matching, so "%64irection=lef%74" reads as
// direction=left. 4294967295 is the largest unsigned 32-bit number and must still pass as a window
// ID.
TEST(DeepLinkParse, EveryFormOfLink) {
    const std::pair<std::string, Link> accepted[] = {
        {"korvix://settings", {Link::Navigate{Link::Destination::settings}}},
        {"korvix://settings/", {Link::Navigate{Link::Destination::settings}}},
        {"korvix://profiles", {Link::Navigate{Link::Destination::profiles}}},
        {"korvix://settings?pane=rules", {Link::SettingsPane{SettingsSectionID::apps}}},
        {"korvix://settings/?pane=Rules", {Link::SettingsPane{SettingsSectionID::apps}}},
        {"korvix://settings?pane=DISPLAYS", {Link::SettingsPane{SettingsSectionID::layout}}},
        {"korvix://pause", {Link::Pause{}}},
        {"korvix://restore-desk", {Link::RestoreDesk{std::nullopt}}},
        {"korvix://restore-desk?name=Deep%20Work", {Link::RestoreDesk{byName("Deep Work")}}},
        {std::string("korvix://restore-desk?id=") + kUuid, {Link::RestoreDesk{byId(kUuid)}}},
        {"korvix://profile?name=%20Writing%20", {Link::Profile{byName("Writing")}}},
        {"korvix://profile?name=Caf%C3%A9", {Link::Profile{byName("Caf\xc3\xa9")}}},
        {"korvix://profile?name=a+b", {Link::Profile{byName("a+b")}}},  // "+" is no blank
        {"korvix://profile?id=e621e1f8-c36c-495a-93fc-0c247a3e6e5f", {Link::Profile{byId(kUuid)}}},
        {"korvix://layout?mode=grid&slots=3&displayId=1",
         automation("layout", {{"mode", "grid"}, {"slots", "3"}, {"displayId", "1"}})},
        {"korvix://layout?mode=scroll", automation("layout", {{"mode", "strip"}})},
        {"korvix://focus?direction=left", automation("focus", {{"direction", "left"}})},
        {"korvix://focus?%64irection=lef%74", automation("focus", {{"direction", "left"}})},
        {"korvix://undo/", automation("undo", {})},
        {"korvix://focus-window?id=4294967295", automation("focus-window", {{"id", "4294967295"}})},
    };
    for (const auto& [text, expected] : accepted) {
        // The assertion must come before the comparison, because a refused link leaves nothing to
        // dereference. It ends the test at the first refusal, while a mere mismatch lets the loop
        // go on.
        auto link = parse(text);
        ASSERT_TRUE(link) << text;
        EXPECT_EQ(*link, expected) << text;
    }
}

TEST(DeepLinkParse, RefusesEverythingElse) {
    // Several entries look valid once decoded and are refused for that reason. "pa%75se" would
    // spell pause, but escapes do not count in the host. "%70ane" is a second pane after decoding,
    // so it is a duplicate. "grid%26slots=3" is one mode value that contains "&", not two
    // arguments. Both "%2B1" and "+1" give the text "+1", which is no slot count. A blank before
    // an ID is refused, although blanks around a name are trimmed.
    const std::string refused[] = {
        // scheme
        "Korvix://pause", "KORVIX://pause", "korvix2://pause", "other://pause", "korvix:pause", "korvix:/pause",
        "korvix:///pause", " korvix://pause", "korvix://pause ",
        // host
        "korvix://", "korvix://Pause", "korvix://PAUSE", "korvix://pa%75se", "korvix://Settings",
        "korvix://pause.", "korvix://resize-cross?direction=grow", "korvix://set-layout?mode=grid",
        "korvix://quit", "korvix://[::1]", "korvix://caf\xc3\xa9",
        // user information, port, fragment, path
        "korvix://@settings", "korvix://user@settings", "korvix://user:pw@settings", "korvix://settings:",
        "korvix://settings:80", "korvix://settings#", "korvix://settings#general", "korvix://settings?pane=apps#x",
        "korvix://settings//", "korvix://settings/general", "korvix://settings/.", "korvix://settings/%2F",
        "korvix://settings%2F",
        // query shape
        "korvix://settings?", "korvix://settings?pane=", "korvix://settings?pane", "korvix://settings?pane=general&",
        "korvix://settings?&pane=general", "korvix://settings?pane=general&pane=layout",
        "korvix://settings?pane=general&%70ane=layout", "korvix://settings?tab=general",
        "korvix://settings?pane=general&tab=x", "korvix://settings?pane=%20general", "korvix://settings?pane=gen%00eral",
        "korvix://settings?pane=g%C3%A9n%C3%A9ral", "korvix://settings?Pane=general", "korvix://profiles?x=1",
        "korvix://pause?now=1", "korvix://settings?=general",
        // profiles and desks
        "korvix://profile", "korvix://profile?name=Work&id=E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "korvix://profile?id=not-a-uuid", "korvix://profile?id=%20E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "korvix://profile?name=%20%20%20", "korvix://profile?name=a%09b", "korvix://profile?name=a%0Ab",
        "korvix://profile?name=%FF", "korvix://profile?name=%C0%AF", "korvix://profile?name=W%", "korvix://profile?title=Work",
        "korvix://profile?name=Work&name=Play", "korvix://restore-desk?profile=Work", "korvix://restore-desk?name=",
        // verbs and their arguments
        "korvix://layout", "korvix://layout?mode=Grid", "korvix://layout?mode=grid&spaceId=3",
        "korvix://layout?mode=grid&slots=5", "korvix://layout?mode=grid&slots=%2B1", "korvix://layout?mode=grid&slots=+1",
        "korvix://layout?mode=grid&Slots=2", "korvix://layout?mode=grid&mode=strip", "korvix://focus?direction=left%20",
        "korvix://focus?direction=left&x=1", "korvix://workspace?number=0", "korvix://focus-window?id=0",
        "korvix://focus-window?windowId=3", "korvix://center?mode=", "korvix://layout?mode=grid%26slots=3",
        // characters that are no URL
        "korvix://pause\n", "korvix://pau se", "korvix://profile?name=a b", "korvix://profile?name=caf\xc3\xa9",
        "korvix://profile?name=%", "korvix://profile?name=%zz",
    };
    for (const auto& text : refused) EXPECT_FALSE(parse(text)) << text;
    // The scheme is compared letter by letter with the one passed in, so a caller can choose
    // another scheme and the usual one is then refused.
    EXPECT_FALSE(Link::parse("KORVIX://pause", "korvix"));
    EXPECT_TRUE(Link::parse("kx://pause", "kx"));
    EXPECT_FALSE(Link::parse("korvix://pause", "kx"));
    // Without a second argument the parser expects "korvix".
    EXPECT_EQ(Link::parse("korvix://pause"), (Link{Link::Pause{}}));
}

// The limit counts the bytes of the raw link, not of the decoded name. Both links would give a
// very short name after trimming, so length alone separates them.
TEST(DeepLinkParse, LengthLimitInBytes) {
    // A valid link padded with escaped blanks, which the name loses to trimming.
    auto padded = [](std::string name) {
        std::string link = "korvix://profile?name=" + name;
        // The prefix has 22 bytes and 163 escapes of three bytes add 489, which makes 511. A
        // one-letter name then gives 512 and a two-letter name 513. If the prefix changes, this
        // count must change with it.
        for (int i = 0; i < 163; ++i) link += "%20";
        return link;
    };
    const std::string atLimit = padded("W");
    const std::string overLimit = padded("Wo");
    // Checks the arithmetic of the padding first, so that a wrong test link is not mistaken for a
    // parser that moved its limit.
    ASSERT_EQ(atLimit.size(), 512u);
    ASSERT_EQ(overLimit.size(), 513u);
    EXPECT_EQ(parse(atLimit), (Link{Link::Profile{byName("W")}}));
    EXPECT_FALSE(parse(overLimit));
    EXPECT_FALSE(parse(std::string(100000, 'k')));
}

// Whatever profileURL writes, parse must read back as the same selector. The second name holds
// characters that would otherwise split the query or start a fragment, and the third holds
// characters of two, three and four UTF-8 bytes.
TEST(DeepLinkProfileUrl, RoundTripsThroughTheParser) {
    const ProfileSelector selectors[] = {
        byName("Work"), byName("Deep Work & Play = 100% +fun/#?"), byName("Caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x9a\x80"),
        byId(kUuid)};
    for (const auto& selector : selectors) {
        auto url = Link::profileURL(selector, kScheme);
        ASSERT_TRUE(url);
        EXPECT_EQ(parse(*url), (Link{Link::Profile{selector}})) << *url;
    }
    // A lower-case ID is written in upper case, so two spellings of one profile give the same
    // link.
    EXPECT_EQ(Link::profileURL(byId("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), kScheme),
              std::string("korvix://profile?id=") + kUuid);
    EXPECT_EQ(Link::profileURL(byName("Deep Work"), kScheme), "korvix://profile?name=Deep%20Work");
}

TEST(DeepLinkCommand, OnlyValidTableVerbsBecomeCommands) {
    // Three things are converted here: the verb "layout" becomes the action "set-layout", the
    // alias "scroll" becomes "strip", and the text "2" becomes the number 2 in the engine
    // arguments.
    auto layout = Link::Command::make("layout", {{"mode", "scroll"}, {"slots", "2"}});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->verb(), "layout");
    EXPECT_EQ(layout->action(), "set-layout");
    EXPECT_EQ(layout->arguments().at("mode"), "strip");
    EXPECT_EQ(layout->engineArguments().find("slots")->as_unsigned(), 2u);

    // An Invocation built by hand gets no shortcut: an unknown verb and an out-of-range number
    // both give no command.
    EXPECT_FALSE(Link::Command::make(AutomationTable::Invocation{"quit", {}}));
    EXPECT_FALSE(Link::Command::make(AutomationTable::Invocation{"workspace", {{"number", "12"}}}));
    // "set-layout" is the name of the action, not of the verb. Only "layout" is accepted as input,
    // even with valid arguments.
    EXPECT_FALSE(Link::Command::make("set-layout", {{"mode", "grid"}}));
    // Scripts may use verbs that links may not.
    auto cross = Link::Command::make(AutomationTable::Invocation{"resize-cross", {}});
    ASSERT_TRUE(cross);
    EXPECT_EQ(cross->action(), "resize-cross");
}

}  // namespace
}  // namespace korvix_app::automation
