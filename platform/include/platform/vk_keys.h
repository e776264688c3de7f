// The virtual-key numbers of X key symbols, shared by the window backends that read keys from an
// X server (the renderer's own host and the user interface's toolkit backend), so both number
// keys alike.
#pragma once

#include <platform/win32_codes.h>

#include <X11/keysym.h>

namespace platform
{
// The keys the renderer and its tools read, by virtual-key number. GTK gives Tab with Shift as
// ISO_Left_Tab: the same key, which the dialog manager reads with the Shift state.
struct key_row
{
    unsigned long sym;
    int vk;
};
inline constexpr key_row kKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09}, {XK_Return, 0x0D},    {XK_KP_Enter, 0x0D}, {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, 0x12},
    {XK_Alt_R, 0x12},     {XK_Pause, 0x13},     {XK_Escape, VK_ESCAPE}, {XK_space, 0x20},  {XK_Prior, 0x21},
    {XK_Next, 0x22},      {XK_End, 0x23},       {XK_Home, 0x24},      {XK_Left, 0x25},     {XK_Up, 0x26},
    {XK_Right, 0x27},     {XK_Down, 0x28},      {XK_Insert, 0x2D},    {XK_Delete, 0x2E},   {XK_KP_Add, 0x6B},
    {XK_KP_Subtract, 0x6D}, {XK_plus, 0xBB},    {XK_minus, 0xBD},     {XK_F1, VK_F1},      {XK_F2, VK_F2},
    {XK_F3, VK_F3},       {XK_F4, VK_F4},       {XK_F5, VK_F5},       {XK_F6, VK_F6},      {XK_F7, VK_F7},
    {XK_F8, VK_F8},       {XK_F9, VK_F9},       {XK_F10, VK_F10},     {XK_F11, VK_F11},    {XK_F12, VK_F12},
};

// The virtual key of a key symbol: letters as their capitals, digits as themselves; 0 for a key
// without one.
inline int virtual_key_of(unsigned long sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<int>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<int>(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<int>(sym);
    for (const key_row &k : kKeys)
        if (k.sym == sym)
            return k.vk;
    return 0;
}
} // namespace platform
