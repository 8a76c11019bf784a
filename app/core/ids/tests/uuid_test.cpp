/*
 * Checks that UUIDs survive the way from text to bytes and back, that malformed text is refused,
 * and that random ones carry the version and variant bits.
 */
#include "app/core/ids/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace korvix_app::ids {
namespace {

TEST(Uuid, ParsesEitherLetterCaseAndWritesUpperCase) {
    auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(lower->text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // Only the samples with "_" and "G" have 36 characters and so reach the checks of single
    // characters; the others already fail on length.
    for (std::string_view bad : {"", " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                 "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                                 "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                                 "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"}) {
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    }
    EXPECT_EQ(Uuid().text(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RandomIdsAreVersionFourAndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        Uuid id = Uuid::random();
        // Character 14 is the first digit of byte 6, which holds the version; character 19 is the
        // first digit of byte 8, where top bits of 10 allow only 8, 9, A or B.
        EXPECT_EQ(id.text()[14], '4');
        EXPECT_TRUE(std::string_view("89AB").find(id.text()[19]) != std::string_view::npos);
        EXPECT_EQ(Uuid::parse(id.text()), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
}  // namespace korvix_app::ids
