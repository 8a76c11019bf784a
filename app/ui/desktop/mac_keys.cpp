/*
 * Translates a key event from the desktop into Qt's terms, without keeping any state. The modifier
 * flags are mapped bit by bit. The key is looked up in three steps that must stay in this order:
 * keys with a fixed name, then the character typed, then the position on a US keyboard.
 */
#include "app/ui/desktop/mac_keys.h"

#include <QList>
#include <array>
#include <utility>

namespace korvix_ui::desktop {

namespace {

// The keys that type nothing, by key code.
constexpr std::pair<std::uint16_t, int> namedKeys[] = {
    {36, Qt::Key_Return},     {48, Qt::Key_Tab},       {49, Qt::Key_Space},    {51, Qt::Key_Backspace},
    {53, Qt::Key_Escape},     {55, Qt::Key_Control},   {54, Qt::Key_Control},  {56, Qt::Key_Shift},
    {60, Qt::Key_Shift},      {57, Qt::Key_CapsLock},  {58, Qt::Key_Alt},      {61, Qt::Key_Alt},
    {59, Qt::Key_Meta},       {62, Qt::Key_Meta},      {63, Qt::Key_unknown},  {76, Qt::Key_Enter},
    {114, Qt::Key_Help},      {115, Qt::Key_Home},     {116, Qt::Key_PageUp},  {117, Qt::Key_Delete},
    {119, Qt::Key_End},       {121, Qt::Key_PageDown}, {123, Qt::Key_Left},    {124, Qt::Key_Right},
    {125, Qt::Key_Down},      {126, Qt::Key_Up},       {122, Qt::Key_F1},      {120, Qt::Key_F2},
    {99, Qt::Key_F3},         {118, Qt::Key_F4},       {96, Qt::Key_F5},       {97, Qt::Key_F6},
    {98, Qt::Key_F7},         {100, Qt::Key_F8},       {101, Qt::Key_F9},      {109, Qt::Key_F10},
    {103, Qt::Key_F11},       {111, Qt::Key_F12},
};

// The character keys of a US keyboard, for a press that typed nothing
// (Command held): key code and the key's character.
constexpr std::pair<std::uint16_t, char> characterKeys[] = {
    {0, 'A'},   {1, 'S'},   {2, 'D'},   {3, 'F'},   {4, 'H'},   {5, 'G'},   {6, 'Z'},   {7, 'X'},
    {8, 'C'},   {9, 'V'},   {11, 'B'},  {12, 'Q'},  {13, 'W'},  {14, 'E'},  {15, 'R'},  {16, 'Y'},
    {17, 'T'},  {18, '1'},  {19, '2'},  {20, '3'},  {21, '4'},  {22, '6'},  {23, '5'},  {24, '='},
    {25, '9'},  {26, '7'},  {27, '-'},  {28, '8'},  {29, '0'},  {30, ']'},  {31, 'O'},  {32, 'U'},
    {33, '['},  {34, 'I'},  {35, 'P'},  {37, 'L'},  {38, 'J'},  {39, '\''}, {40, 'K'},  {41, ';'},
    {42, '\\'}, {43, ','},  {44, '/'},  {45, 'N'},  {46, 'M'},  {47, '.'},  {50, '`'},
};

}  // namespace

// Flags are tested one by one, so they combine: 0x120000 gives Shift and Control together. Bits
// outside these four are dropped.
Qt::KeyboardModifiers qtModifiers(std::uint64_t flags) {
    Qt::KeyboardModifiers out;
    if (flags & 0x20000) out |= Qt::ShiftModifier;
    if (flags & 0x40000) out |= Qt::MetaModifier;
    if (flags & 0x80000) out |= Qt::AltModifier;
    if (flags & 0x100000) out |= Qt::ControlModifier;
    return out;
}

int qtKey(std::uint16_t keyCode, const QString& characters) {
    // This runs before the typed text is looked at, so a code in this table keeps its name
    // whatever it typed.
    for (const auto& [code, key] : namedKeys)
        if (code == keyCode) return key;
    // A character key is named by what it typed: Qt names letters by their capital.
    if (characters.size() >= 1) {
        // Only the first code point counts; toUcs4 joins a surrogate pair into one. Typing "a"
        // gives 0x61, raised to 0x41, which is Qt::Key_A.
        const uint c = characters.toUcs4().value(0);
        // Control characters are refused here: a press that typed 0x01 with key code 0 falls
        // through to the table below and still becomes A.
        if (c >= 0x20 && c != 0x7f) return int(QChar::toUpper(char32_t(c)));
    }
    for (const auto& [code, ch] : characterKeys)
        if (code == keyCode) return int(ch);
    return Qt::Key_unknown;
}

}  // namespace korvix_ui::desktop
