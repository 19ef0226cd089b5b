// Qt's keys as Windows virtual-key codes, which is what the ports, the accelerators and "input.cfg" speak.

#include <Qt>
#include <array>
#include <utility>

#include "platform/linux/desktop.h"

namespace {

using KeyPair = std::pair<int, uint16_t>;

// The keys that type no character, and the keys that both keyboards name alike.
constexpr KeyPair named_keys[] = {
    {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},   {Qt::Key_Backtab, 0x09}, {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},     {Qt::Key_Enter, 0x0D}, {Qt::Key_Shift, 0x10},   {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},        {Qt::Key_AltGr, 0x12}, {Qt::Key_Pause, 0x13},   {Qt::Key_CapsLock, 0x14},
    {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21},  {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},        {Qt::Key_Home, 0x24},  {Qt::Key_Left, 0x25},    {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},  {Qt::Key_Print, 0x2C},   {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},     {Qt::Key_Help, 0x2F},  {Qt::Key_Super_L, 0x5B}, {Qt::Key_Super_R, 0x5C},
    {Qt::Key_Meta, 0x5B},       {Qt::Key_Menu, 0x5D},  {Qt::Key_Sleep, 0x5F},   {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};

// The numeric keypad with Num Lock on. Without it, its keys are the navigation keys above.
constexpr KeyPair keypad_keys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},   {Qt::Key_Comma, 0x6C},
    {Qt::Key_Minus, 0x6D},    {Qt::Key_Period, 0x6E}, {Qt::Key_Slash, 0x6F},
};

// The digit row and the punctuation keys by where they sit (X key codes), so that a layout that types
// other characters on them still gives the codes a US keyboard gives.
constexpr KeyPair placed_keys[] = {
    {10, '1'},  {11, '2'},  {12, '3'},  {13, '4'},  {14, '5'},  {15, '6'},  {16, '7'},  {17, '8'},
    {18, '9'},  {19, '0'},  {20, 0xBD}, {21, 0xBB}, {34, 0xDB}, {35, 0xDD}, {47, 0xBA}, {48, 0xDE},
    {49, 0xC0}, {51, 0xDC}, {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2},
};

// The characters of a US keyboard's digit row and punctuation keys, for the keys not found by place.
constexpr KeyPair typed_keys[] = {
    {Qt::Key_Exclam, '1'},        {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},       {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},     {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},     {Qt::Key_ParenRight, '0'},
    {Qt::Key_Semicolon, 0xBA},    {Qt::Key_Colon, 0xBA},
    {Qt::Key_Equal, 0xBB},        {Qt::Key_Plus, 0xBB},
    {Qt::Key_Comma, 0xBC},        {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},        {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Period, 0xBE},       {Qt::Key_Greater, 0xBE},
    {Qt::Key_Slash, 0xBF},        {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},    {Qt::Key_AsciiTilde, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},  {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC},    {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},   {Qt::Key_QuoteDbl, 0xDE},
};

template <size_t N>
std::optional<uint16_t> look_up(const KeyPair (&table)[N], int key) {
    for (const auto& [from, to] : table) {
        if (from == key) return to;
    }
    return std::nullopt;
}

}  // namespace

uint16_t virtual_key(int qt_key, bool keypad, uint32_t scan_code) {
    if (keypad) {
        if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)
            return static_cast<uint16_t>(0x60 + qt_key - Qt::Key_0);
        if (const auto code = look_up(keypad_keys, qt_key)) return *code;
    }
    if (const auto code = look_up(named_keys, qt_key)) return *code;
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return static_cast<uint16_t>(0x70 + qt_key - Qt::Key_F1);
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) return static_cast<uint16_t>(qt_key);
    if (const auto code = look_up(placed_keys, static_cast<int>(scan_code))) return *code;
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return static_cast<uint16_t>(qt_key);
    return look_up(typed_keys, qt_key).value_or(0);
}

std::optional<DeskEvent> key_event(bool down, int qt_key, Qt::KeyboardModifiers held, uint32_t scan_code,
                                   bool repeated, DeskDialog dialog) {
    // X sends a held key's repeats as a release and a press; Windows only repeats the press.
    if (!down && repeated) return std::nullopt;
    const uint16_t code = virtual_key(qt_key, held.testFlag(Qt::KeypadModifier), scan_code);
    if (code == 0) return std::nullopt;
    uint8_t modifiers = 0;
    if (held.testFlag(Qt::ShiftModifier)) modifiers |= DESK_SHIFT;
    if (held.testFlag(Qt::ControlModifier)) modifiers |= DESK_CTRL;
    if (held.testFlag(Qt::AltModifier) || qt_key == Qt::Key_Alt) modifiers |= DESK_ALT;
    DeskEventKind kind = DESK_KEY_UP;
    if (down) kind = (modifiers & DESK_ALT) != 0 ? DESK_SYSTEM_KEY : DESK_KEY_DOWN;
    return DeskEvent{.kind = kind, .dialog = dialog, .code = code, .pressed = down, .modifiers = modifiers};
}
