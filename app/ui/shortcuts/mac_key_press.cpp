/*
 * Reduces a Qt key event to a Mac key code, modifier flags and a repeat mark, the form in which
 * ChordCapture judges a key. macKeyPress first drops presses of a modifier key alone, then picks
 * the code and the flags separately: each comes from the event's native value when that is
 * non-zero and there is no scan code, else from the Qt key through macCodes or the Qt modifiers
 * through flagsOf. A key that has neither a native code nor a table entry still counts as a press,
 * with unknownKey as its code.
 */
#include "app/ui/shortcuts/mac_key_press.h"

#include <map>

namespace korvix_ui::shortcuts {

namespace {

// Maps several Qt keys to one code because Qt names a key by the character typed: Shift+1 arrives
// as Key_Exclam and must still give 18, with Shift told by the flags. Letters need one entry, as
// Qt uses Key_A for both cases. The map is built on the first call and then shared.
const std::map<int, std::uint16_t>& macCodes() {
    static const std::map<int, std::uint16_t> codes = {
        {Qt::Key_A, 0},   {Qt::Key_S, 1},   {Qt::Key_D, 2},   {Qt::Key_F, 3},   {Qt::Key_H, 4},
        {Qt::Key_G, 5},   {Qt::Key_Z, 6},   {Qt::Key_X, 7},   {Qt::Key_C, 8},   {Qt::Key_V, 9},
        {Qt::Key_B, 11},  {Qt::Key_Q, 12},  {Qt::Key_W, 13},  {Qt::Key_E, 14},  {Qt::Key_R, 15},
        {Qt::Key_Y, 16},  {Qt::Key_T, 17},  {Qt::Key_O, 31},  {Qt::Key_U, 32},  {Qt::Key_I, 34},
        {Qt::Key_P, 35},  {Qt::Key_L, 37},  {Qt::Key_J, 38},  {Qt::Key_K, 40},  {Qt::Key_N, 45},
        {Qt::Key_M, 46},
        {Qt::Key_1, 18}, {Qt::Key_Exclam, 18},     {Qt::Key_2, 19}, {Qt::Key_At, 19},
        {Qt::Key_3, 20}, {Qt::Key_NumberSign, 20}, {Qt::Key_4, 21}, {Qt::Key_Dollar, 21},
        {Qt::Key_5, 23}, {Qt::Key_Percent, 23},    {Qt::Key_6, 22}, {Qt::Key_AsciiCircum, 22},
        {Qt::Key_7, 26}, {Qt::Key_Ampersand, 26},  {Qt::Key_8, 28}, {Qt::Key_Asterisk, 28},
        {Qt::Key_9, 25}, {Qt::Key_ParenLeft, 25},  {Qt::Key_0, 29}, {Qt::Key_ParenRight, 29},
        {Qt::Key_Equal, 24},      {Qt::Key_Plus, 24},       {Qt::Key_Minus, 27},       {Qt::Key_Underscore, 27},
        {Qt::Key_BracketRight, 30}, {Qt::Key_BraceRight, 30}, {Qt::Key_BracketLeft, 33}, {Qt::Key_BraceLeft, 33},
        {Qt::Key_Apostrophe, 39}, {Qt::Key_QuoteDbl, 39},   {Qt::Key_Semicolon, 41},   {Qt::Key_Colon, 41},
        {Qt::Key_Backslash, 42},  {Qt::Key_Bar, 42},        {Qt::Key_Comma, 43},       {Qt::Key_Less, 43},
        {Qt::Key_Slash, 44},      {Qt::Key_Question, 44},   {Qt::Key_Period, 47},      {Qt::Key_Greater, 47},
        {Qt::Key_QuoteLeft, 50},  {Qt::Key_AsciiTilde, 50},
        {Qt::Key_Return, 36}, {Qt::Key_Enter, 76}, {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48}, {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51}, {Qt::Key_Escape, 53},
        {Qt::Key_Left, 123}, {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
        {Qt::Key_Home, 115}, {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117}, {Qt::Key_End, 119},
        {Qt::Key_PageDown, 121},
        {Qt::Key_F1, 122}, {Qt::Key_F2, 120}, {Qt::Key_F3, 99},   {Qt::Key_F4, 118}, {Qt::Key_F5, 96},
        {Qt::Key_F6, 97},  {Qt::Key_F7, 98},  {Qt::Key_F8, 100},  {Qt::Key_F9, 101}, {Qt::Key_F10, 109},
        {Qt::Key_F11, 103}, {Qt::Key_F12, 111}, {Qt::Key_F13, 105}, {Qt::Key_F14, 107}, {Qt::Key_F15, 113},
    };
    return codes;
}

// Holding Shift on the way to a chord is itself a key press; let through, it would reach the
// recorder as a key of its own.
bool isModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Meta:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
            return true;
        default:
            return false;
    }
}

// Qt's Control and Shift together give 0x100000 | 0x20000 = 0x120000. Other Qt modifiers, such as
// the keypad one, are left out.
std::uint64_t flagsOf(Qt::KeyboardModifiers modifiers) {
    // The application reads modifiers as Qt does on a Mac, wherever it runs (the
    // desktop delivers its keys so): Command is "Control", Control is "Meta".
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= MacKeyPress::shift;
    if (modifiers & Qt::MetaModifier) flags |= MacKeyPress::control;
    if (modifiers & Qt::AltModifier) flags |= MacKeyPress::option;
    if (modifiers & Qt::ControlModifier) flags |= MacKeyPress::command;
    return flags;
}

}  // namespace

std::optional<MacKeyPress> macKeyPress(const QKeyEvent& event) {
    if (isModifierKey(event.key())) return std::nullopt;
    MacKeyPress press;
    press.isRepeat = event.isAutoRepeat();
    // The desktop's own presses: its key code and flags ride as the native ones.
    const bool fromDesktop = event.nativeScanCode() == 0 && (event.nativeVirtualKey() != 0 || event.nativeModifiers() != 0);
    const auto found = macCodes().find(event.key());
    // Zero is both a missing native key and the code of A, so a zero goes to the table, where
    // Key_A gives 0 again.
    if (fromDesktop && event.nativeVirtualKey() != 0)
        press.keyCode = std::uint16_t(event.nativeVirtualKey());
    else
        press.keyCode = found != macCodes().end() ? found->second : MacKeyPress::unknownKey;
    // The mask strips flags outside the four: 0x130000 & 0x1E0000 = 0x120000. The test is on the
    // unmasked value, so native flags of 0x10000 give 0 and do not fall back to Qt's modifiers.
    press.flags = fromDesktop && event.nativeModifiers() != 0 ? (event.nativeModifiers() & MacKeyPress::modifierMask)
                                                              : flagsOf(event.modifiers());
    return press;
}

}  // namespace korvix_ui::shortcuts
