#pragma once

// What the parts of the Windows desktop share: the window handles, the queue of events that
// desk_next_event hands out, and the dialogs.

// The other Windows headers need windows.h before them.
// clang-format off
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shlobj.h>
// clang-format on

#include <string>
#include <string_view>

#include "platform/platform.h"

// The handle of every window of the main frame, once desk_create_windows has made them.
[[nodiscard]] HWND desk_window(DeskWindow window);

// Queues an event for desk_next_event.
void queue_event(const DeskEvent& event);

// The dialog that a window belongs to (the dialog itself or one of its controls), or 0.
[[nodiscard]] DeskDialog dialog_of_window(HWND window);

// Whether a window is a push button of a dialog, which must not see the keys: a Space would click it.
[[nodiscard]] bool is_dialog_button(HWND window);

// Text for the ANSI calls, which take no string_view.
[[nodiscard]] inline std::string text_of(std::string_view text) { return std::string(text); }

// Fills a rectangle of a device context with a colour.
void fill_rect(HDC dc, const RECT& rect, DeskColour colour);
[[nodiscard]] inline COLORREF colour_ref(DeskColour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

// Draws an owner-drawn list's item as the front end describes it.
void draw_list_item(const DRAWITEMSTRUCT& item, DeskDialog dialog, uint16_t control);

// The height of an owner-drawn list's items: the screen font's line, less one.
[[nodiscard]] int list_item_height();
