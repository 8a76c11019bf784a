/*
 * Pins how a Mac key code plus the text it typed becomes a Qt key, and how a Mac modifier mask
 * becomes Qt modifiers, using plain numbers and strings without any window.
 */
#include "app/ui/desktop/mac_keys.h"

#include <gtest/gtest.h>

namespace korvix_ui::desktop {
namespace {

TEST(MacKeys, KeyCodesAndTypedCharactersNameQtKeys) {
    struct Case {
        std::uint16_t code;
        const char* typed;
        int key;
    };
    // Code 0 comes with five texts: a typed character decides the key, and an empty one leaves it
    // to the code. Letters fold to upper case, so é (0xE9) expects 0xC9.
    const Case cases[] = {
        {0, "a", Qt::Key_A},          {0, "A", Qt::Key_A},         {0, "", Qt::Key_A},  // Command-A types nothing
        {0, "é", 0xC9},               {0, "中", 0x4E2D},             {18, "!", Qt::Key_Exclam},
        {36, "\r", Qt::Key_Return},   {76, "\r", Qt::Key_Enter},    {48, "\t", Qt::Key_Tab},
        {49, " ", Qt::Key_Space},     {51, "", Qt::Key_Backspace},  {117, "", Qt::Key_Delete},
        {53, "", Qt::Key_Escape},     {123, "", Qt::Key_Left},      {126, "", Qt::Key_Up},
        {122, "", Qt::Key_F1},        {111, "", Qt::Key_F12},       {44, "", Qt::Key_Slash},
        {10, "", Qt::Key_unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qtKey(c.code, QString::fromUtf8(c.typed)), c.key) << c.code << " " << c.typed;
}

TEST(MacKeys, CommandIsControlAndControlIsMetaAsQtReadsThemOnAMac) {
    EXPECT_EQ(qtModifiers(0), Qt::NoModifier);
    // The extra low bit, 0x8 here and 0x1 below, must add no modifier.
    EXPECT_EQ(qtModifiers(0x100000 | 0x8), Qt::ControlModifier);
    EXPECT_EQ(qtModifiers(0x40000 | 0x1), Qt::MetaModifier);
    EXPECT_EQ(qtModifiers(0x80000 | 0x20000), Qt::AltModifier | Qt::ShiftModifier);
}

}  // namespace
}  // namespace korvix_ui::desktop
