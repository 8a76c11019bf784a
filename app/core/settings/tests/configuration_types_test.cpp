/*
 * Checks the small types a configuration is built from: the stored words of the enumerations, the
 * labels and key names of the drag modifiers, and the JSON form of LayoutPolicy. Words match
 * exactly and may differ from the enumerator names. Ranges play no part here; they belong to the
 * validation of a whole configuration.
 */
#include "app/core/settings/configuration_types.h"

#include <gtest/gtest.h>

#include "base/json/writer.h"

namespace korvix_app::settings {
namespace {

using coding::allCases;
using coding::fromRawValue;
using coding::rawValue;

TEST(ConfigurationTypes, EnumerationsReadOnlyTheirExactWords) {
    EXPECT_EQ(fromRawValue<DragModifier>("ctrlCmd"), DragModifier::controlCommand);
    // The enumerator's name is not its stored word, so it reads as nothing.
    EXPECT_EQ(fromRawValue<DragModifier>("controlCommand"), std::nullopt);
    EXPECT_EQ(rawValue(DragModifier::controlCommand), "ctrlCmd");
    EXPECT_EQ(rawValue(DragModifier::optionCommand), "altCmd");
    EXPECT_EQ(rawValue(DragModifier::controlOption), "ctrlAlt");
    EXPECT_EQ(fromRawValue<LayoutMode>("Strip"), std::nullopt);
    EXPECT_EQ(fromRawValue<LayoutMode>("scroll"), std::nullopt);
    EXPECT_EQ(fromRawValue<LayoutMode>("columns"), LayoutMode::columns);
    EXPECT_EQ(fromRawValue<CenterMode>("overflow"), CenterMode::overflow);
    EXPECT_EQ(fromRawValue<MinimapMode>("navigating"), MinimapMode::navigating);
    EXPECT_EQ(fromRawValue<LayoutAxis>("vertical"), LayoutAxis::vertical);
    // constexpr keeps allCases() usable in constant expressions; the order of its values is
    // checked too.
    constexpr auto modes = allCases<MinimapMode>();
    EXPECT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0], MinimapMode::always);
    EXPECT_EQ(modes[2], MinimapMode::off);
}

TEST(ConfigurationTypes, DragModifierKeycapsAndKeyNames) {
    EXPECT_EQ(keycaps(DragModifier::off), "");
    EXPECT_TRUE(keyNames(DragModifier::off).empty());
    EXPECT_EQ(keycaps(DragModifier::controlCommand), "\u2303\u2318");
    EXPECT_EQ(keycaps(DragModifier::optionCommand), "\u2325\u2318");
    EXPECT_EQ(keycaps(DragModifier::controlOption), "\u2303\u2325");
    ASSERT_EQ(keyNames(DragModifier::optionCommand).size(), 2u);
    EXPECT_EQ(keyNames(DragModifier::optionCommand)[0], "Option");
    EXPECT_EQ(keyNames(DragModifier::controlOption)[1], "Option");
}

TEST(ConfigurationTypes, LayoutPolicyNeedsBothKeysButNoRange) {
    auto read = [](std::string_view text) {
        // The parse result is dereferenced unchecked, so each text must be well-formed JSON; only
        // the decoding may fail.
        return LayoutPolicy::decode(*coding::parseDocument(text));
    };
    auto policy = read(R"({"mode": "grid", "slots": 9, "extra": true})");
    ASSERT_TRUE(policy);
    // Nine slots decode, though validation refuses a policy that has them.
    EXPECT_EQ(*policy, (LayoutPolicy{LayoutMode::grid, 9}));
    for (std::string_view bad : {R"({"mode": "grid"})", R"({"slots": 2})", R"({"mode": "Grid", "slots": 2})",
                                 R"({"mode": "grid", "slots": "2"})", R"({"mode": "grid", "slots": 2.5})",
                                 R"({"mode": null, "slots": 2})", R"(["grid", 2])"}) {
        EXPECT_FALSE(read(bad)) << bad;
    }
    // The text is compared whole, so the order of the keys counts too.
    EXPECT_EQ(korvix::json::to_compact(LayoutPolicy{LayoutMode::columns, 3}.encode()),
              R"({"mode":"columns","slots":3})");
}

}  // namespace
}  // namespace korvix_app::settings
