// The main frame, its menu, the video child that SDL draws into and the toolbar, on the Win32 interface;
// and the queue through which everything the user does reaches the front end.

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "frontend/menu.h"
#include "platform/win32/desktop.h"

namespace {

constexpr const char* WINDOW_CLASS = "DvWindowClass";
// The number has to match the icon's id in the program's resources.
constexpr WORD ICON_RESOURCE = 101;

// The control ids of the slot panel's children.
constexpr int ID_SLOT_COMBO = 100;
constexpr int ID_SAVE_BUTTON = 101;
constexpr int ID_LOAD_BUTTON = 102;

// Indexed by DeskWindow and filled by make. An entry is still null while its window is being
// created, so a procedure called during creation doesn't recognise its own window here.
std::array<HWND, DESK_WINDOW_COUNT> windows;
// Kept apart from the frame, because fullscreen takes the menu off and puts it back later.
HMENU menu_bar;
// The procedures that the windows had before replace_procedure; the replacements pass on to them
// what they don't handle.
WNDPROC slot_panel_default;
WNDPROC timeline_panel_default;
WNDPROC tooltip_default;
HWND tooltip;
bool cursor_hidden;

// Where each menu entry stands: its submenu and its position there. A submenu is reached only this way.
struct MenuPlace {
    HMENU parent;
    // Counts separators as well, and stays right only while no entry is inserted or removed before
    // it.
    UINT position;
};
// Keyed by command. Submenus have an entry under their command too, so that they can be greyed or
// renamed like items.
std::map<uint16_t, MenuPlace> menu_places;

// Filled by the window procedures and by handle_message, emptied by desk_next_event. No lock
// guards it, so everything that touches it has to run on the thread that owns the windows.
std::deque<DeskEvent> events;

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

// For the controls of the frame: the code is the DeskWindow, not the Windows control id. The
// dialogs have a function of the same name that reports control ids.
void queue_control(DeskWindow control, DeskNotice notice, int value = 0) {
    queue_event({.kind = DESK_CONTROL, .code = control, .notice = notice, .value = value});
}

// --- Building the windows --------------------------------------------------------------------------------

[[nodiscard]] bool build_menu(std::span<const MenuEntry> entries) {
    menu_bar = CreateMenu();
    if (!menu_bar) return false;
    menu_places.clear();
    std::vector<HMENU> parents{menu_bar};  // the open submenus, one for each level
    for (const MenuEntry& entry : entries) {
        // Cuts the path back to the entry's level. After a submenu at depth 0 the vector holds the
        // bar and that submenu: an entry of depth 1 keeps both and goes into the submenu, and the
        // next one of depth 0 leaves just the bar. An entry may be deeper than the one before it
        // only directly below a submenu, and by one level, or its parent would be null.
        parents.resize(entry.depth + 1U);
        const HMENU parent = parents.back();
        // Taken before appending, the count is the position that the new entry will get.
        const auto position = static_cast<UINT>(GetMenuItemCount(parent));
        const std::string text = text_of(entry.text);
        switch (entry.kind) {
            case MenuEntry::ITEM: AppendMenuA(parent, MF_STRING, entry.command, text.c_str()); break;
            case MenuEntry::SEPARATOR: AppendMenuA(parent, MF_SEPARATOR, 0, nullptr); break;
            case MenuEntry::SUBMENU: {
                const HMENU submenu = CreatePopupMenu();
                if (!submenu) return false;
                AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
                parents.push_back(submenu);
                break;
            }
        }
        // A separator takes up a position but has no command to be found by.
        if (entry.kind != MenuEntry::SEPARATOR) menu_places[entry.command] = {parent, position};
    }
    return true;
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK slot_panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK timeline_panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK tooltip_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

[[nodiscard]] bool register_class() {
    WNDCLASSEXA window_class{};
    window_class.cbSize = sizeof window_class;
    // CS_OWNDC gives each window of the class one device context for its whole life, and the other
    // two repaint all of it when its size changes.
    window_class.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = instance();
    window_class.hIcon = LoadIconA(instance(), MAKEINTRESOURCEA(ICON_RESOURCE));
    window_class.hIconSm =
        static_cast<HICON>(LoadImageA(instance(), MAKEINTRESOURCEA(ICON_RESOURCE), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
    window_class.lpszClassName = WINDOW_CLASS;
    return RegisterClassExA(&window_class) != 0;
}

// Creates a window and records it under its DeskWindow, null if creation failed. Windows takes a
// child's control id through the menu parameter, hence the cast. The main frame passes 0 there and
// gets its menu from SetMenu.
HWND make(DeskWindow which, DWORD ex_style, const char* window_class, const char* text, DWORD style, int x,
          int y, int width, int height, HWND parent, int id = 0) {
    windows[which] = CreateWindowExA(ex_style, window_class, text, style, x, y, width, height, parent,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance(), nullptr);
    return windows[which];
}

// An etched static paints its line and nothing else: the toolbar's face goes behind it.
bool paint_face(HWND window, HDC dc) {
    RECT rect;
    GetClientRect(window, &rect);
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    // As the answer to WM_ERASEBKGND this says that the background is done, so Windows does not
    // erase it again.
    return true;
}

// For the plain statics of the toolbar, which need nothing but the background. They use the common
// controls' subclassing, so no previous procedure has to be stored for them.
LRESULT CALLBACK face_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ERASEBKGND) return paint_face(window, reinterpret_cast<HDC>(wparam));
    return DefSubclassProc(window, message, wparam, lparam);
}

// Returns the procedure that was there before. The caller has to keep it, because the new one
// needs it for CallWindowProcA.
WNDPROC replace_procedure(HWND window, WNDPROC procedure) {
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

// The toolbar must exist already. The bar sits in a panel of its own because a trackbar reports to
// its parent, and the panel's replaced procedure turns those reports into events.
[[nodiscard]] bool make_timeline() {
    const HWND toolbar = windows[DESK_TOOLBAR];
    const HWND panel = make(DESK_TIMELINE_PANEL, 0, "static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDVERT, 0, 0,
                            256, 24, toolbar);
    if (!panel) return false;
    timeline_panel_default = replace_procedure(panel, timeline_panel_proc);
    const HWND bar =
        make(DESK_TIMELINE_BAR, 0, TRACKBAR_CLASSA, "Timeline",
             WS_CHILD | WS_VISIBLE | TBS_TOOLTIPS | TBS_FIXEDLENGTH | TBS_AUTOTICKS, 2, 0, 252, 24, panel);
    if (!bar) return false;
    // A first range of 0 to 12, until desk_trackbar_set_range changes the end.
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 12));
    SendMessageA(bar, TBM_SETTHUMBLENGTH, 15, 0);
    // With a page of 0, a click beside the thumb moves it by nothing, so it has to be dragged.
    SendMessageA(bar, TBM_SETPAGESIZE, 0, 0);
    SendMessageA(bar, TBM_SETTIPSIDE, TBTS_BOTTOM, 0);
    // The bar writes its position into the tooltip; the tooltip shows the snapshot's age instead.
    tooltip = reinterpret_cast<HWND>(SendMessageA(bar, TBM_GETTOOLTIPS, 0, 0));
    // Without a tooltip the handle stays null, and timeline_panel_proc then reports no grabbing or
    // releasing of the thumb.
    if (tooltip) tooltip_default = replace_procedure(tooltip, tooltip_proc);
    return true;
}

// Also makes the right spacer, whose failure is tolerated: it is only a gap. The panel and its
// three controls are required.
[[nodiscard]] bool make_slot_panel() {
    const HWND toolbar = windows[DESK_TOOLBAR];
    make(DESK_SPACER_RIGHT, 0, "static", "", WS_CHILD | WS_VISIBLE, 0, 0, 3, 26, toolbar);
    // A stock object, which is shared and needs no deleting.
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    const HWND panel = make(DESK_SLOT_PANEL, WS_EX_WINDOWEDGE, "static", "",
                            WS_CHILD | WS_VISIBLE | SS_ETCHEDVERT, 0, 0, 126, 24, toolbar);
    if (!panel) return false;
    // This has to come before the combo box is made: Windows asks the parent for the height of
    // owner-drawn items during creation, and slot_panel_proc gives the answer.
    slot_panel_default = replace_procedure(panel, slot_panel_proc);
    // The height of 130 includes the open list; the closed box follows the item height. Across the
    // panel's 126 pixels, Save takes 1 to 32, the combo box 32 to 92 and Load 94 to 125.
    const HWND combo = make(DESK_SLOT_COMBO, 0, "COMBOBOX", "Saveslot",
                            WS_CHILD | WS_VISIBLE | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST,
                            32, 1, 60, 130, panel, ID_SLOT_COMBO);
    const HWND save = make(DESK_SAVE_BUTTON, 0, "BUTTON", "Save", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 1, 0,
                           31, 23, panel, ID_SAVE_BUTTON);
    const HWND load = make(DESK_LOAD_BUTTON, 0, "BUTTON", "Load", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 94, 0,
                           31, 23, panel, ID_LOAD_BUTTON);
    if (!combo || !save || !load) return false;
    for (const HWND control : {combo, save, load}) SendMessageA(control, WM_SETFONT, font, TRUE);
    return true;
}

// --- The main frame and the video child ----------------------------------------------------------------

// Serves the main frame and the video child alike; SDL's own procedure stands before it on the child.
LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            // A menu item; the controls report to their panels.
            if (lparam == 0) queue_event({.kind = DESK_MENU_COMMAND, .code = LOWORD(wparam)});
            break;
        // Not passed on, because DefWindowProcA would destroy the frame at once. The front end
        // decides what closing means.
        case WM_CLOSE: queue_event({.kind = DESK_CLOSE}); return 0;
        case WM_PAINT:
            // handle_message takes the paint messages read from the queue. This one serves those
            // sent straight to the procedure, as UpdateWindow does.
            if (window == windows[DESK_VIDEO_CHILD]) queue_event({.kind = DESK_REPAINT});
            // Until the area is marked as valid, Windows keeps producing WM_PAINT, and
            // desk_next_event would never find the queue empty.
            ValidateRect(window, nullptr);
            return 0;
        case WM_ERASEBKGND: return 1;  // the picture covers it
        case WM_ENTERMENULOOP:
        // While a menu is open or the frame is being moved or sized, Windows runs a message loop
        // of its own. The two events mark where it begins and ends, and the messages still go on
        // to DefWindowProcA.
        case WM_ENTERSIZEMOVE: queue_event({.kind = DESK_MODAL_BEGIN}); break;
        case WM_EXITMENULOOP:
        case WM_EXITSIZEMOVE: queue_event({.kind = DESK_MODAL_END}); break;
        default: break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// --- The slot panel ----------------------------------------------------------------------------------------

// Flat, sunken while pressed, grey text while disabled.
void draw_slot_button(const DRAWITEMSTRUCT& item) {
    // A copy, since BF_ADJUST shrinks it to the inside of the edge, where the text then goes.
    RECT rect = item.rcItem;
    if (item.itemState & ODS_SELECTED) {
        DrawEdge(item.hDC, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else {
        DrawEdge(item.hDC, &rect, EDGE_ETCHED, BF_FLAT | BF_ADJUST | BF_MIDDLE);
    }
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // Only the two buttons get here, so whatever is not Save is Load.
    const char* text = item.CtlID == ID_SAVE_BUTTON ? "Save" : "Load";
    DrawTextA(item.hDC, text, -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

// The parent of the combo box and both buttons: it measures and paints them and turns their
// notices into events. What it does not handle goes to the static control's own procedure.
LRESULT CALLBACK slot_panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_ERASEBKGND: return paint_face(window, reinterpret_cast<HDC>(wparam));
        case WM_MEASUREITEM: {
            auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
            if (measure.CtlID == ID_SLOT_COMBO) measure.itemHeight = static_cast<UINT>(list_item_height());
            return TRUE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const int notice = HIWORD(wparam);
            if (id == ID_SAVE_BUTTON || id == ID_LOAD_BUTTON) {
                if (notice == BN_CLICKED)
                    queue_control(id == ID_SAVE_BUTTON ? DESK_SAVE_BUTTON : DESK_LOAD_BUTTON, NOTICE_CLICKED);
                return 0;
            }
            if (id != ID_SLOT_COMBO) break;
            // Left to the default procedure, whereas the remaining notices of the combo box end
            // here even when they queue nothing.
            if (notice == CBN_EDITUPDATE) break;
            if (notice == CBN_DROPDOWN) queue_control(DESK_SLOT_COMBO, NOTICE_LIST_OPENED);
            if (notice == CBN_CLOSEUP) queue_control(DESK_SLOT_COMBO, NOTICE_LIST_CLOSED);
            // By now the combo box already has the new selection, so asking it gives the right
            // index.
            if (notice == CBN_SELCHANGE)
                queue_control(DESK_SLOT_COMBO, NOTICE_SELECTION_CHANGED,
                              desk_combo_selected(DESK_SLOT_COMBO));
            return 0;
        }
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            if (item.CtlID == ID_SLOT_COMBO) {
                // No dialog has the number 0, so the front end can tell this list from one in a
                // dialog.
                draw_list_item(item, 0, DESK_SLOT_COMBO);
            } else {
                draw_slot_button(item);
            }
            return TRUE;
        }
        default: break;
    }
    return CallWindowProcA(slot_panel_default, window, message, wparam, lparam);
}

// --- The timeline -----------------------------------------------------------------------------------------

LRESULT draw_thumb(const NMCUSTOMDRAW& draw) {
    // Asks for a notice about each part of the bar. Without this answer the stage checked below
    // would not be reported.
    if (draw.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    // The channel and the ticks keep their usual look; only the thumb is painted here.
    if (draw.dwDrawStage != CDDS_ITEMPREPAINT || draw.dwItemSpec != TBCD_THUMB) return CDRF_DODEFAULT;
    RECT rect = draw.rc;
    FillRect(draw.hdc, &rect, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    DrawEdge(draw.hdc, &rect, EDGE_ETCHED, BF_RECT | BF_ADJUST);
    // Keeps the control from painting its own thumb over this one.
    return CDRF_SKIPDEFAULT;
}

// The tooltip asks in ANSI or in wide characters, and the code in the header tells which structure
// it sent. The text is copied into the structure's own buffer, because the local string is gone by
// the time the tooltip reads it. The ANSI copy is cut to fit, with room for its zero.
void write_tooltip_text(NMHDR& header) {
    const std::string text = gui_tooltip_text();
    if (header.code == TTN_GETDISPINFOA) {
        auto& info = reinterpret_cast<NMTTDISPINFOA&>(header);
        lstrcpynA(info.szText, text.c_str(), sizeof info.szText);
        info.lpszText = info.szText;
    } else {
        auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, info.szText, sizeof info.szText / sizeof(WCHAR));
        info.lpszText = info.szText;
    }
}

LRESULT CALLBACK timeline_panel_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lparam);
            if (header.hwndFrom == windows[DESK_TIMELINE_BAR] && header.code == NM_CUSTOMDRAW)
                return draw_thumb(reinterpret_cast<const NMCUSTOMDRAW&>(header));
            // With no tooltip this also drops every other notice, unless it comes from a window of
            // null.
            if (header.hwndFrom != tooltip) break;
            switch (header.code) {
                // The bar shows its tooltip while the thumb is held, so the tooltip's appearing
                // and vanishing stand for grabbing and releasing.
                case TTN_SHOW: queue_control(DESK_TIMELINE_BAR, NOTICE_THUMB_GRABBED); return 0;
                case TTN_POP: queue_control(DESK_TIMELINE_BAR, NOTICE_THUMB_RELEASED); return 0;
                case TTN_GETDISPINFOA:
                case TTN_GETDISPINFOW: write_tooltip_text(header); return 0;
                default: break;
            }
            break;
        }
        case WM_ERASEBKGND: return paint_face(window, reinterpret_cast<HDC>(wparam));
        case WM_HSCROLL:
            // Asked from the bar itself, since wparam carries a position only for some kinds of
            // scrolling.
            queue_control(DESK_TIMELINE_BAR, NOTICE_THUMB_MOVED, desk_trackbar_position());
            return 0;
        default: break;
    }
    return CallWindowProcA(timeline_panel_default, window, message, wparam, lparam);
}

LRESULT CALLBACK tooltip_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == TTM_UPDATETIPTEXTA || message == TTM_UPDATETIPTEXTW) {
        // A copy, so that the bar's own structure keeps its text pointer. Both forms of the
        // structure have the same layout up to the type of the text, so one type serves for either
        // message.
        TTTOOLINFOA info = *reinterpret_cast<const TTTOOLINFOA*>(lparam);
        const std::string text = gui_tooltip_text();
        info.lpszText = const_cast<char*>(text.c_str());
        // Sent on as the ANSI message whichever came in, because the new text is ANSI. The string
        // lives until this call returns, and the tooltip makes its own copy.
        return CallWindowProcA(tooltip_default, window, TTM_UPDATETIPTEXTA, wparam,
                               reinterpret_cast<LPARAM>(&info));
    }
    return CallWindowProcA(tooltip_default, window, message, wparam, lparam);
}

// --- Messages into events
// ------------------------------------------------------------------------------------

uint8_t held_modifiers() {
    uint8_t modifiers = 0;
    // A negative value has the high bit set, which means that the key is down. GetKeyState answers
    // for the moment of the message being handled, not for the present one, so a late event still
    // gets the modifiers it was typed with.
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= DESK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= DESK_CTRL;
    if (GetKeyState(VK_MENU) < 0) modifiers |= DESK_ALT;
    return modifiers;
}

// The video child's input is the front end's alone: SDL, which subclasses it, would keep it from us. A key
// that an accelerator takes goes no further; another goes on, so that Alt and F10 open the menu.
void key_message(const MSG& message) {
    const DeskDialog dialog = dialog_of_window(message.hwnd);
    // Stays as it is for both WM_KEYUP and WM_SYSKEYUP, so the release of a system key is an
    // ordinary key-up event.
    DeskEventKind kind = DESK_KEY_UP;
    if (message.message == WM_KEYDOWN) kind = DESK_KEY_DOWN;
    if (message.message == WM_SYSKEYDOWN) kind = DESK_SYSTEM_KEY;
    const DeskEvent event{.kind = kind,
                          .dialog = dialog,
                          .code = static_cast<uint16_t>(message.wParam),
                          .pressed = kind != DESK_KEY_UP,
                          .in_video_child = message.hwnd == windows[DESK_VIDEO_CHILD],
                          .modifiers = held_modifiers()};
    // Queued before the accelerators are tried, so the front end gets an event for a key that an
    // accelerator takes as well.
    queue_event(event);
    const bool system = message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP;
    if (dialog != 0) {
        // The dialogs read their keys as events; a button would take Space and Enter as a click.
        if (!system && is_dialog_button(message.hwnd)) return;
    } else if (gui_translate_accelerator(event)) {
        return;
    }
    // Makes the WM_SYSCHAR that Alt with a menu letter needs. Plain keys are not translated, so
    // they produce no WM_CHAR.
    if (system) TranslateMessage(&message);
    if (message.hwnd == windows[DESK_VIDEO_CHILD]) {
        // Called directly instead of through DispatchMessageA, which would hand the key to SDL's
        // procedure first.
        if (system) DefWindowProcA(message.hwnd, message.message, message.wParam, message.lParam);
        return;
    }
    DispatchMessageA(&message);
}

void mouse_message(const MSG& message) {
    const bool in_video = message.hwnd == windows[DESK_VIDEO_CHILD];
    DeskEvent event{.kind = DESK_MOUSE_MOVE,
                    .dialog = dialog_of_window(message.hwnd),
                    .x = static_cast<short>(LOWORD(message.lParam)),
                    .y = static_cast<short>(HIWORD(message.lParam)),
                    .in_video_child = in_video};
    if (message.message != WM_MOUSEMOVE) {
        event.kind = DESK_MOUSE_BUTTON;
        // 0 is the left button, 1 the right.
        event.code = message.message == WM_RBUTTONDOWN || message.message == WM_RBUTTONUP;
        event.pressed = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN;
    }
    queue_event(event);
    // Other windows still need the message to work, such as the bar for dragging its thumb.
    if (!in_video) DispatchMessageA(&message);
}

// Sees the messages that desk_next_event takes from the queue. Those that Windows sends directly
// go to the window procedures without passing here, which is why both places deal with WM_PAINT.
void handle_message(const MSG& message) {
    // A thread message, such as a quit message, belongs to no window and means nothing here.
    if (!message.hwnd) return;
    switch (message.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: key_message(message); return;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: mouse_message(message); return;
        case WM_PAINT:
            // Handled before dispatching, so SDL's procedure does not see it. The area is marked
            // as valid here for the same reason as in main_window_proc.
            if (message.hwnd == windows[DESK_VIDEO_CHILD]) {
                queue_event({.kind = DESK_REPAINT});
                ValidateRect(message.hwnd, nullptr);
                return;
            }
            break;
        default: break;
    }
    DispatchMessageA(&message);
}

}  // namespace

// Null until the window has been made; at throws for a value outside the array.
HWND desk_window(DeskWindow window) { return windows.at(window); }

void queue_event(const DeskEvent& event) { events.push_back(event); }

// --- The windows -------------------------------------------------------------------------------------

DeskCreateResult desk_create_windows(std::span<const MenuEntry> menu) {
    // The order matters: the class before the two windows that use it, the frame before its
    // children, the common controls before the toolbar and trackbar, and the toolbar before the
    // panels inside it.
    if (!register_class()) return DESK_REGISTRATION_FAILED;
    if (!build_menu(menu)) return DESK_CREATION_FAILED;
    const HWND main = make(DESK_MAIN_FRAME, WS_EX_CLIENTEDGE, WINDOW_CLASS, "Tovak MainFrame",
                           WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr);
    if (!main) return DESK_CREATION_FAILED;
    SetMenu(main, menu_bar);
    // Made without WS_VISIBLE, so it stays hidden until desk_show is called for it.
    if (!make(DESK_VIDEO_CHILD, 0, WINDOW_CLASS, "Tovak SDL Frame", WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT,
              CW_USEDEFAULT, CW_USEDEFAULT, main)) {
        return DESK_CREATION_FAILED;
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    const HWND toolbar =
        make(DESK_TOOLBAR, 0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | CCS_NORESIZE, 0, 0, 0, 26, main);
    if (!toolbar || !make_timeline() || !make_slot_panel()) return DESK_CREATION_FAILED;
    make(DESK_SPACER_LEFT, 0, "static", "", WS_CHILD | WS_VISIBLE, 0, 0, 3, 26, toolbar);
    if (!make(DESK_TOOLBAR_FILLER, WS_EX_WINDOWEDGE, "static", "", WS_CHILD | WS_VISIBLE | SS_ETCHEDVERT, 0,
              0, 0, 24, toolbar)) {
        return DESK_CREATION_FAILED;
    }
    for (const DeskWindow plain : {DESK_SPACER_LEFT, DESK_SPACER_RIGHT, DESK_TOOLBAR_FILLER}) {
        // The spacers were made without a check, so either may be null.
        if (windows[plain]) SetWindowSubclass(windows[plain], face_proc, 0, 0);
    }
    return DESK_CREATED;
}

uint64_t desk_native_handle(DeskWindow window) { return reinterpret_cast<uintptr_t>(windows.at(window)); }

// The menu bar may wrap onto a second line at the new width, so the size is checked once more.
void desk_set_client_size(int width, int height) {
    const HWND frame = windows[DESK_MAIN_FRAME];
    for (int attempt = 0; attempt < 2; ++attempt) {
        RECT outer, client;
        GetWindowRect(frame, &outer);
        GetClientRect(frame, &client);
        if (client.right == width && client.bottom == height) return;
        // The difference between outer and client size is what the borders take. With 406 outside
        // and 400 inside, a wanted width of 640 gives 646.
        const int outer_width = width + (outer.right - outer.left) - client.right;
        const int outer_height = height + (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(frame, nullptr, 0, 0, outer_width, outer_height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// A child's position counts from its parent's client area, the frame's from the screen.
void desk_place(DeskWindow window, DeskRect rect) {
    MoveWindow(windows.at(window), rect.x, rect.y, rect.width, rect.height, TRUE);
}

void desk_show(DeskWindow window, bool shown) {
    const HWND handle = windows.at(window);
    if (window == DESK_MAIN_FRAME) {
        ShowWindow(handle, shown ? SW_SHOWNORMAL : SW_HIDE);
        if (shown) SetForegroundWindow(handle);
    } else {
        // Shows a child without activating it, so the focus stays where it is.
        ShowWindow(handle, shown ? SW_SHOWNA : SW_HIDE);
    }
    // Paints now instead of waiting for the next WM_PAINT from the queue.
    if (shown) UpdateWindow(handle);
}

void desk_focus_video() { SetFocus(windows[DESK_VIDEO_CHILD]); }
void desk_set_title(std::string_view title) {
    SetWindowTextA(windows[DESK_MAIN_FRAME], text_of(title).c_str());
}

void desk_set_frame_fullscreen(bool fullscreen) {
    const HWND frame = windows[DESK_MAIN_FRAME];
    LONG style = GetWindowLongA(frame, GWL_STYLE);
    // The bits that differ between the two modes are cleared first, and each branch sets its own
    // again, so a repeated call with the same value gives the same styles.
    LONG ex_style =
        GetWindowLongA(frame, GWL_EXSTYLE) & ~(WS_EX_TOPMOST | WS_EX_APPWINDOW | WS_EX_CLIENTEDGE);
    if (fullscreen) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        ex_style |= WS_EX_APPWINDOW | WS_EX_TOPMOST;
        // This detaches the menu without destroying it, so menu_bar can be set again and entries
        // can still be changed meanwhile.
        SetMenu(frame, nullptr);
    } else {
        style |= WS_CAPTION | WS_SYSMENU;
        ex_style |= WS_EX_CLIENTEDGE;
        SetMenu(frame, menu_bar);
    }
    SetWindowLongA(frame, GWL_STYLE, style);
    SetWindowLongA(frame, GWL_EXSTYLE, ex_style);
    // Changed styles take effect on the border only with SWP_FRAMECHANGED. Being topmost also has
    // to be asked for here, since setting the style bit alone does not move the window. Position
    // and size stay as they are.
    SetWindowPos(frame, fullscreen ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The outer rectangle in screen coordinates, caption and borders included, in the form that
// desk_set_frame_placement takes back.
DeskRect desk_frame_placement() {
    RECT rect;
    GetWindowRect(windows[DESK_MAIN_FRAME], &rect);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void desk_set_frame_placement(DeskRect rect) {
    SetWindowPos(windows[DESK_MAIN_FRAME], nullptr, rect.x, rect.y, rect.width, rect.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

DeskRect desk_monitor_rect() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Falls back to the primary monitor when the frame lies on none. rcMonitor is the whole
    // monitor, with the part under the taskbar.
    GetMonitorInfoA(MonitorFromWindow(windows[DESK_MAIN_FRAME], MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& rect = info.rcMonitor;
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Windows counts the calls: the cursor is hidden once, shown once.
void desk_show_cursor(bool shown) {
    // Calls that change nothing must not reach ShowCursor: hiding twice would take two calls to
    // undo.
    if (shown == !cursor_hidden) return;
    cursor_hidden = !shown;
    ShowCursor(shown);
}

// --- The menu ----------------------------------------------------------------------------------------

void desk_menu_check(uint16_t command, bool checked) {
    // A command that is not in the menu is ignored, as in the two functions below.
    const auto found = menu_places.find(command);
    if (found == menu_places.end()) return;
    CheckMenuItem(found->second.parent, found->second.position,
                  MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void desk_menu_enable(uint16_t command, bool enabled) {
    const auto found = menu_places.find(command);
    if (found == menu_places.end()) return;
    EnableMenuItem(found->second.parent, found->second.position,
                   MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    // The bar is on the screen all the time and has to be redrawn; a submenu is drawn afresh when
    // it opens.
    if (found->second.parent == menu_bar) DrawMenuBar(windows[DESK_MAIN_FRAME]);
}

void desk_menu_set_text(uint16_t command, std::string_view text) {
    const auto found = menu_places.find(command);
    if (found == menu_places.end()) return;
    // Windows wants a writable, zero-terminated string, which a string_view is not.
    std::string copy = text_of(text);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = copy.data();
    SetMenuItemInfoA(found->second.parent, found->second.position, TRUE, &info);
}

// --- The toolbar ---------------------------------------------------------------------------------------

void desk_combo_set_items(DeskWindow combo, std::span<const std::string> items) {
    const HWND handle = windows.at(combo);
    // Clears the selection along with the items, so one has to be selected again afterwards.
    SendMessageA(handle, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageA(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// Queues no event: Windows sends CBN_SELCHANGE for the user's choices, not for this message.
void desk_combo_select(DeskWindow combo, int item) { SendMessageA(windows.at(combo), CB_SETCURSEL, item, 0); }
// -1 when nothing is selected.
int desk_combo_selected(DeskWindow combo) {
    return static_cast<int>(SendMessageA(windows.at(combo), CB_GETCURSEL, 0, 0));
}
void desk_redraw(DeskWindow window) { InvalidateRect(windows.at(window), nullptr, TRUE); }
void desk_enable(DeskWindow window, bool enabled) { EnableWindow(windows.at(window), enabled); }

void desk_trackbar_set_range(int last) {
    // Both ends travel as 16-bit halves of one value, so last has to fit in 16 bits.
    SendMessageA(windows[DESK_TIMELINE_BAR], TBM_SETRANGE, TRUE, MAKELPARAM(0, last));
}
void desk_trackbar_set_position(int position) {
    // The bar sends no WM_HSCROLL for this, so a move made by the program does not come back as
    // NOTICE_THUMB_MOVED.
    SendMessageA(windows[DESK_TIMELINE_BAR], TBM_SETPOS, TRUE, position);
}
int desk_trackbar_position() {
    return static_cast<int>(SendMessageA(windows[DESK_TIMELINE_BAR], TBM_GETPOS, 0, 0));
}

// --- Events --------------------------------------------------------------------------------------------

std::optional<DeskEvent> desk_next_event(unsigned wait_ms) {
    // A wait of 0 makes this a poll: it handles the messages that are there and returns without
    // sleeping.
    const ULONGLONG until = GetTickCount64() + wait_ms;
    for (;;) {
        // Events come first, so those already queued are handed out one per call even when the
        // time is up. One message may add several events or none, which is why the loop returns
        // here after each.
        if (!events.empty()) {
            const DeskEvent event = events.front();
            events.pop_front();
            return event;
        }
        MSG message;
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            handle_message(message);
            continue;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= until) return std::nullopt;
        // Reached only when PeekMessageA found nothing. That matters, because this call wakes for
        // new input, not for messages already seen and left in the queue. The time left is above 0
        // here, as the check before it returned otherwise.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now), QS_ALLINPUT);
    }
}

// Posted rather than sent, so it takes the same way as the user's own closing and ends as a
// DESK_CLOSE event.
void desk_post_close() { PostMessageA(windows[DESK_MAIN_FRAME], WM_CLOSE, 1, 0); }

// --- Drawing shared with the dialogs ---------------------------------------------------------------------

void fill_rect(HDC dc, const RECT& rect, DeskColour colour) {
    const HBRUSH brush = CreateSolidBrush(colour_ref(colour));
    FillRect(dc, &rect, brush);
    // Each call makes its own brush, and the process would run out of GDI objects if they were
    // kept.
    DeleteObject(brush);
}

void draw_list_item(const DRAWITEMSTRUCT& item, DeskDialog dialog, uint16_t control) {
    // Windows passes -1 for the item when the box is empty or nothing is selected; there is no
    // text to ask for then.
    if (static_cast<int>(item.itemID) < 0) return;
    const DeskItemLook look =
        gui_item_look(dialog, control, static_cast<int>(item.itemID), (item.itemState & ODS_SELECTED) != 0);
    fill_rect(item.hDC, item.rcItem, look.back);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, colour_ref(look.text_colour));
    RECT rect = item.rcItem;
    // The background fills the whole item; only the text is set in by two pixels.
    rect.left += 2;
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    DrawTextA(item.hDC, look.text.c_str(), -1, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

int list_item_height() {
    // The device context of the whole screen, which has to be given back with ReleaseDC. A font 16
    // high with no external leading gives items of 15.
    const HDC screen = GetDC(nullptr);
    TEXTMETRICA metrics{};
    GetTextMetricsA(screen, &metrics);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight + metrics.tmExternalLeading - 1;
}
