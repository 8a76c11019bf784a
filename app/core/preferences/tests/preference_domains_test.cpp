/*
 * Checks how preference values convert to whole numbers and booleans, and how the in-memory
 * domains store, remove and log. The conversions run from one table, the store through a single
 * sequence in which each step relies on the state left by the one before.
 */
#include "app/core/preferences/preference_domains.h"

#include <gtest/gtest.h>

namespace korvix_app::preferences {
namespace {

TEST(PreferenceValues, NumbersAndBooleansReadAsTheSystemBridgesThem) {
    struct Case {
        PreferenceValue value;
        std::optional<std::int64_t> integer;
        std::optional<bool> boolean;
    };
    // The edges matter most: 0.5 has no whole number yet is true, and 2^63 is one past the largest
    // signed value. The text "1" is not parsed, so it gives none for both.
    const Case cases[] = {
        {PreferenceValue(true), 1, true},
        {PreferenceValue(false), 0, false},
        {PreferenceValue(49), 49, true},
        {PreferenceValue(-3), -3, true},
        {PreferenceValue(0), 0, false},
        {PreferenceValue(2.0), 2, true},
        {PreferenceValue(0.5), std::nullopt, true},
        {PreferenceValue(1e300), std::nullopt, true},
        {PreferenceValue(std::uint64_t{1} << 63), std::nullopt, true},
        {PreferenceValue("1"), std::nullopt, std::nullopt},
        {PreferenceValue(korvix::json::Array{}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(integerValue(c.value), c.integer);
        EXPECT_EQ(booleanValue(c.value), c.boolean);
    }
}

TEST(MemoryPreferenceDomains, KeepsValuesPerDomainAndRecordsSynchronisation) {
    MemoryPreferenceDomains domains;
    domains.set("com.apple.spaces", "spans-displays", 1);
    EXPECT_EQ(domains.copyValue("spans-displays", "com.apple.spaces"), PreferenceValue(1));
    // The same key in another domain stays absent.
    EXPECT_EQ(domains.copyValue("spans-displays", "com.apple.dock"), std::nullopt);
    domains.remove("com.apple.spaces", "spans-displays");
    EXPECT_EQ(domains.copyValue("spans-displays", "com.apple.spaces"), std::nullopt);
    EXPECT_TRUE(domains.synchronize("com.apple.dock"));
    EXPECT_EQ(domains.synchronized(), (std::vector<std::string>{"com.apple.dock"}));
}

}  // namespace
}  // namespace korvix_app::preferences
