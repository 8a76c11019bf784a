// What the layout-dependent keys type without modifiers on three common Mac
// layouts (ISO keyboards: key 10 is left of "1", key 50 right of the left shift).
// Dead keys are listed with their own character, as translation with dead keys off
// gives it. Keypad clear types U+001B and keypad enter U+0003.

#include "engine/core/keyboard_layout.h"

namespace korvix_engine::config {
namespace {

using Keys = std::vector<std::pair<KeyCode, std::string>>;

// The keypad is the same on the three layouts apart from its decimal key.
void add_keypad(Keys& keys, std::string decimal) {
    const Keys keypad = {
        {65, std::move(decimal)}, {67, "*"}, {69, "+"}, {71, "\x1b"}, {75, "/"}, {76, "\x03"},
        {78, "-"}, {81, "="}, {82, "0"}, {83, "1"}, {84, "2"}, {85, "3"}, {86, "4"},
        {87, "5"}, {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"},
    };
    keys.insert(keys.end(), keypad.begin(), keypad.end());
}

}  // namespace

TableKeyboardLayout us_keyboard_layout() {
    Keys keys = {
        {0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "z"},  {7, "x"},
        {8, "c"},  {9, "v"},  {10, "§"}, {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"}, {15, "r"},
        {16, "y"}, {17, "t"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"},
        {24, "="}, {25, "9"}, {26, "7"}, {27, "-"}, {28, "8"}, {29, "0"}, {30, "]"}, {31, "o"},
        {32, "u"}, {33, "["}, {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {39, "'"}, {40, "k"},
        {41, ";"}, {42, "\\"}, {43, ","}, {44, "/"}, {45, "n"}, {46, "m"}, {47, "."}, {50, "`"},
    };
    add_keypad(keys, ".");
    return TableKeyboardLayout("U.S.", std::move(keys));
}

TableKeyboardLayout german_keyboard_layout() {
    Keys keys = {
        {0, "a"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "y"},  {7, "x"},
        {8, "c"},  {9, "v"},  {10, "^"}, {11, "b"}, {12, "q"}, {13, "w"}, {14, "e"}, {15, "r"},
        {16, "z"}, {17, "t"}, {18, "1"}, {19, "2"}, {20, "3"}, {21, "4"}, {22, "6"}, {23, "5"},
        {24, "´"}, {25, "9"}, {26, "7"}, {27, "ß"}, {28, "8"}, {29, "0"}, {30, "+"}, {31, "o"},
        {32, "u"}, {33, "ü"}, {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {39, "ä"}, {40, "k"},
        {41, "ö"}, {42, "#"}, {43, ","}, {44, "-"}, {45, "n"}, {46, "m"}, {47, "."}, {50, "<"},
    };
    add_keypad(keys, ",");
    return TableKeyboardLayout("German", std::move(keys));
}

TableKeyboardLayout french_keyboard_layout() {
    Keys keys = {
        {0, "q"},  {1, "s"},  {2, "d"},  {3, "f"},  {4, "h"},  {5, "g"},  {6, "w"},  {7, "x"},
        {8, "c"},  {9, "v"},  {10, "@"}, {11, "b"}, {12, "a"}, {13, "z"}, {14, "e"}, {15, "r"},
        {16, "y"}, {17, "t"}, {18, "&"}, {19, "é"}, {20, "\""}, {21, "'"}, {22, "§"}, {23, "("},
        {24, "-"}, {25, "ç"}, {26, "è"}, {27, ")"}, {28, "!"}, {29, "à"}, {30, "$"}, {31, "o"},
        {32, "u"}, {33, "^"}, {34, "i"}, {35, "p"}, {37, "l"}, {38, "j"}, {39, "ù"}, {40, "k"},
        {41, "m"}, {42, "`"}, {43, ";"}, {44, "="}, {45, "n"}, {46, ","}, {47, ":"}, {50, "<"},
    };
    add_keypad(keys, ",");
    return TableKeyboardLayout("French", std::move(keys));
}

}  // namespace korvix_engine::config
