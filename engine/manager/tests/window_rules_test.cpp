// Which windows the engine looks at: the window-server filter rules and the
// admission of accessibility windows; and the bytes of the focus event records.

#include <gtest/gtest.h>

#include "engine/manager/bruteforce_windows.h"
#include "engine/manager/event_record.h"
#include "engine/manager/window_admission.h"
#include "engine/manager/window_query.h"

namespace korvix_engine::manager {
namespace {

TEST(WindowQuery, RulesAAndBKeepDocumentLikeWindows) {
    const struct {
        macos::WindowId parent;
        std::uint64_t tags;
        std::uint64_t attributes;
        bool kept;
    } cases[] = {
        {0, 0x1, 0x2, true},                          // A: top level, visible, document
        {0, 0x80000002, 0x2, true},                   // A: the document pair of tags
        {0, 0x80000000, 0x2, false},                  // half the pair
        {0, 0x0400000000000001, 0x0, true},           // A by the on-Space tag (and B)
        {7, 0x1, 0x2, false},                         // A needs no parent; B needs few attributes
        {7, 0x1000000000000001, 0x1, true},           // B ignores the parent
        {7, 0x0200000000000001, 0x0, true},
        {0, 0x1000000000000000, 0x0, false},          // not document-like
        {0, 0x1, 0x4, false},                         // neither visible nor on a Space
        {0, 0x1000000000000001, 0x3, true},           // A (visible bit) though B fails
    };
    for (const auto& c : cases) {
        const macos::WindowQueryRecord record{1, c.parent, c.tags, c.attributes};
        EXPECT_EQ(keeps_window(record), c.kept) << std::hex << c.tags << " " << c.attributes << " " << c.parent;
    }
}

TEST(WindowAdmission, RulesAdmitWhatTheRealWindowTestRefuses) {
    using R = std::optional<std::string_view>;
    const struct {
        R role, subrole;
        bool managed_by_rule;
        Admission expected;
    } cases[] = {
        {"AXWindow", "AXStandardWindow", false, Admission::Accept},
        {"AXWindow", "AXFloatingWindow", false, Admission::Accept},
        {"AXPanel", "AXFloatingWindow", false, Admission::RefuseNotReal},
        {"AXWindow", "AXDialog", false, Admission::RefuseNotReal},
        {"AXWindow", "AXDialog", true, Admission::Accept},
        {"AXWindow", "AXUnknown", false, Admission::RefuseUnknown},
        {"AXWindow", "AXUnknown", true, Admission::Accept},
        {"AXWindow", std::nullopt, false, Admission::RefuseNotReal},
        {std::nullopt, "AXStandardWindow", false, Admission::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_admission(c.role, c.subrole, c.managed_by_rule), c.expected)
            << c.role.value_or("-") << " " << c.subrole.value_or("-") << " " << c.managed_by_rule;
}

TEST(EventRecords, KeyWindowAndFocusRecordsCarryTheirFixedBytes) {
    const EventRecord key = key_window_record(0x01020304, 2);
    EXPECT_EQ(key.size(), 248u);
    EXPECT_EQ(key[0x04], 0xf8);
    EXPECT_EQ(key[0x08], 0x02);
    for (int i = 0x20; i < 0x30; ++i) EXPECT_EQ(key[i], 0xff) << i;
    EXPECT_EQ(key[0x3a], 0x10);
    EXPECT_EQ(key[0x3c], 0x04);
    EXPECT_EQ(key[0x3f], 0x01);
    EXPECT_EQ(key[0x8a], 0x00);

    const EventRecord focus = focus_record(77, 1);
    EXPECT_EQ(focus[0x04], 0xf8);
    EXPECT_EQ(focus[0x08], 0x0d);
    EXPECT_EQ(focus[0x20], 0x00);
    EXPECT_EQ(focus[0x3a], 0x00);
    EXPECT_EQ(focus[0x3c], 77);
    EXPECT_EQ(focus[0x8a], 0x01);
    int nonzero = 0;
    for (const auto byte : focus) nonzero += byte != 0;
    EXPECT_EQ(nonzero, 4);
}

TEST(Bruteforce, TheRemoteTokenNamesProcessMagicAndElement) {
    const auto token = remote_token(501, 0x0102030405060708ull);
    ASSERT_EQ(token.size(), 20u);
    EXPECT_EQ((std::vector<std::uint8_t>(token.begin(), token.begin() + 12)),
              (std::vector<std::uint8_t>{0xf5, 0x01, 0, 0, 0, 0, 0, 0, 0x6f, 0x63, 0x6f, 0x63}));
    EXPECT_EQ(token[12], 0x08);
    EXPECT_EQ(token[19], 0x01);
}

}  // namespace
}  // namespace korvix_engine::manager
