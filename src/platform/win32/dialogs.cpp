// The dialogs, made from the front end's layouts as in-memory dialog templates. Every dialog is modeless
// to Windows: a modal one disables its owner, and the front end runs the loop that waits for it. Nothing
// goes through the dialog manager's keyboard handling, since the front end reads the keys itself.

#include <algorithm>
#include <map>
#include <vector>

#include "platform/win32/desktop.h"

namespace {

// The class atoms of a dialog template.
constexpr WORD BUTTON_ATOM = 0x0080;
constexpr WORD STATIC_ATOM = 0x0082;
constexpr WORD COMBO_ATOM = 0x0085;
// A drop-down list is as tall as its closed box in the layout, and opens this much further.
constexpr int LIST_DROP_HEIGHT = 60;

// One entry for each dialog that is open or being created. The entry owns its picture, which
// desk_dialog_close deletes, while owner is a borrowed handle: another dialog or the main frame.
struct OpenDialog {
    HWND window;
    HWND owner;
    bool modal;
    // Holds the controls with a nonzero id, and tells command how to read a notification code.
    std::map<uint16_t, DialogControl::Kind> kinds;
    HBITMAP picture;
};
// A map keeps references to its other elements valid when one is added or erased.
// desk_dialog_close relies on that: it holds an entry while closing the owned dialogs erases
// theirs.
std::map<DeskDialog, OpenDialog> dialogs;
// Counted up before use, so the first dialog is 1 and 0 stays free to mean no dialog.
DeskDialog last_dialog;

// The pointer holds until that dialog's own entry is erased; an unknown number, 0 included, gives
// null.
OpenDialog* find(DeskDialog dialog) {
    const auto found = dialogs.find(dialog);
    return found == dialogs.end() ? nullptr : &found->second;
}

HWND control_window(DeskDialog dialog, uint16_t control) {
    const OpenDialog* open = find(dialog);
    return open ? GetDlgItem(open->window, control) : nullptr;
}

// A dialog template: a header, then each control, with strings in UTF-16 and records on 4-byte edges.
class Template {
public:
    void word(WORD value) { words.push_back(value); }
    // The low word goes first, as a little-endian DWORD lies in memory.
    void dword(DWORD value) {
        word(LOWORD(value));
        word(HIWORD(value));
    }
    // UTF-8 never needs more UTF-16 units than it has bytes, so the buffer is large enough. The
    // length is passed explicitly, which means that the conversion writes no terminator; the
    // closing zero is added by hand. An empty text leaves just that zero.
    void text(std::string_view value) {
        std::vector<wchar_t> wide(value.size() + 1);
        const int length = MultiByteToWideChar(CP_UTF8, 0, value.data(), static_cast<int>(value.size()),
                                               wide.data(), static_cast<int>(wide.size()));
        for (int i = 0; i < length; ++i) word(static_cast<WORD>(wide[i]));
        word(0);
    }
    // Each word is two bytes, so an odd count is two bytes short of a 4-byte edge: 13 words are 26
    // bytes, and one zero word makes them 28.
    void align() {
        if (words.size() % 2) word(0);
    }
    void rect(const DeskRect& rect) {
        for (const int value : {rect.x, rect.y, rect.width, rect.height}) word(static_cast<WORD>(value));
    }
    // Points into the vector, so it holds only while this object lives and nothing more is added.
    [[nodiscard]] const DLGTEMPLATE* get() const {
        return reinterpret_cast<const DLGTEMPLATE*>(words.data());
    }

private:
    std::vector<WORD> words;
};

struct ControlClass {
    WORD atom;
    DWORD style;
};

ControlClass class_of(const DialogControl& control) {
    switch (control.kind) {
        case DialogControl::GROUP: return {BUTTON_ATOM, BS_GROUPBOX};
        case DialogControl::LABEL: return {STATIC_ATOM, SS_LEFT};
        case DialogControl::CENTRED_LABEL: return {STATIC_ATOM, SS_CENTER};
        case DialogControl::BUTTON: return {BUTTON_ATOM, BS_PUSHBUTTON | WS_TABSTOP};
        case DialogControl::DEFAULT_BUTTON: return {BUTTON_ATOM, BS_DEFPUSHBUTTON | WS_TABSTOP};
        case DialogControl::LIST: return {COMBO_ATOM, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP};
        case DialogControl::OWNER_DRAWN_LIST:
            // The front end paints the items, but CBS_HASSTRINGS still makes the list keep the
            // text that CB_ADDSTRING gives it.
            return {COMBO_ATOM,
                    CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP};
        case DialogControl::PICTURE: return {STATIC_ATOM, SS_BITMAP};
    }
    return {STATIC_ATOM, 0};
}

bool is_list(DialogControl::Kind kind) {
    return kind == DialogControl::LIST || kind == DialogControl::OWNER_DRAWN_LIST;
}

// Windows reads these records by position, so the order of the calls is the format itself.
// DS_SETFONT announces the point size and font name after the title; without the flag they must
// not be there. WS_VISIBLE is left out, so the dialog stays hidden until desk_dialog_open has
// finished with it.
Template make_template(const DialogLayout& layout) {
    Template dialog;
    dialog.dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dialog.dword(0);
    dialog.word(static_cast<WORD>(layout.controls.size()));
    dialog.rect({0, 0, layout.width, layout.height});
    dialog.word(0);  // no menu
    dialog.word(0);  // the dialog class
    dialog.text(layout.title);
    dialog.word(layout.font_points);
    dialog.text(layout.font);
    for (const DialogControl& control : layout.controls) {
        const ControlClass control_class = class_of(control);
        // The texts before this point have varying lengths, and Windows looks for each control's
        // record on the next 4-byte edge.
        dialog.align();
        dialog.dword(WS_CHILD | WS_VISIBLE | control_class.style);
        dialog.dword(0);
        DeskRect rect = control.rect;
        // Windows takes a combo box's height as that of the box with its list open: 12 in the
        // layout becomes 72.
        if (is_list(control.kind)) rect.height += LIST_DROP_HEIGHT;
        dialog.rect(rect);
        // A control without an id gets 0xFFFF. It is not entered in kinds, so command drops
        // whatever it reports.
        dialog.word(control.id != 0 ? control.id : 0xFFFF);
        // 0xFFFF says that a class atom follows instead of a class name.
        dialog.word(0xFFFF);
        dialog.word(control_class.atom);
        // A static with SS_BITMAP would take its text as the name of a bitmap resource. The
        // picture comes later, through desk_dialog_set_picture.
        dialog.text(control.kind == DialogControl::PICTURE ? "" : control.text);
        dialog.word(0);  // no creation data
    }
    return dialog;
}

// DWLP_USER is 0 until WM_INITDIALOG has stored the number, so messages that come earlier match no
// dialog.
DeskDialog dialog_number(HWND window) {
    return static_cast<DeskDialog>(GetWindowLongPtrA(window, DWLP_USER));
}

void queue_control(HWND window, uint16_t control, DeskNotice notice, int value = 0) {
    queue_event({.kind = DESK_CONTROL,
                 .dialog = dialog_number(window),
                 .code = control,
                 .notice = notice,
                 .value = value});
}

// Over the middle of its owner.
void centre(HWND window) {
    RECT owner_rect, rect;
    const HWND owner = GetWindow(window, GW_OWNER);
    // Without an owner, or when a rectangle can't be read, the dialog stays where Windows put it.
    if (!owner || !GetWindowRect(owner, &owner_rect) || !GetWindowRect(window, &rect)) return;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // An owner from 100 to 900 and a dialog 300 wide give (100 + 900 - 300) / 2 = 350. A dialog
    // larger than its owner could come out negative, which would put its caption out of reach, so
    // 0 is the least.
    const int x = std::max(0L, (owner_rect.left + owner_rect.right - width) / 2);
    const int y = std::max(0L, (owner_rect.top + owner_rect.bottom - height) / 2);
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The same notification number means different things to different controls: 1 is CBN_SELCHANGE
// from a list but BN_PAINT from a button. So the control's kind is looked up before the code is
// compared.
void command(HWND window, WPARAM wparam) {
    const OpenDialog* open = find(dialog_number(window));
    if (!open) return;
    const auto control = LOWORD(wparam);
    const auto found = open->kinds.find(control);
    if (found == open->kinds.end()) return;
    if (is_list(found->second)) {
        if (HIWORD(wparam) == CBN_SELCHANGE) {
            // The list has already changed when this notice arrives, so this is the new index, or
            // -1 if nothing is selected.
            const auto selected = SendDlgItemMessageA(window, control, CB_GETCURSEL, 0, 0);
            queue_control(window, control, NOTICE_SELECTION_CHANGED, static_cast<int>(selected));
        }
    } else if (HIWORD(wparam) == BN_CLICKED) {
        queue_control(window, control, NOTICE_CLICKED);
    }
}

INT_PTR CALLBACK dialog_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            // lparam is the number that desk_dialog_open passed to the creation call. It has to be
            // stored before anything here looks the dialog up.
            SetWindowLongPtrA(window, DWLP_USER, lparam);
            centre(window);
            // TRUE lets Windows give the focus to the first control that can take it.
            return TRUE;
        case WM_COMMAND: command(window, wparam); return TRUE;
        // The dialog stays open: the event merely reports the wish, with 0 for the control, and
        // the window goes when desk_dialog_close is called.
        case WM_CLOSE: queue_control(window, 0, NOTICE_DIALOG_CLOSED); return TRUE;
        case WM_MEASUREITEM:
            // For a fixed-height list this comes before WM_INITDIALOG, so the height must not
            // depend on the dialog's number.
            reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = static_cast<UINT>(list_item_height());
            return TRUE;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            draw_list_item(item, dialog_number(window), static_cast<uint16_t>(item.CtlID));
            return TRUE;
        }
        default: return FALSE;
    }
}

}  // namespace

DeskDialog dialog_of_window(HWND window) {
    // GA_ROOT climbs through parents but not owners, so a control leads to its own dialog and a
    // dialog owned by another leads to itself.
    const HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    for (const auto& [number, open] : dialogs) {
        if (open.window == root) return number;
    }
    return 0;
}

// Goes by the class name alone, so it is true of any window of class Button; key_message asks only
// once it knows that the window is in a dialog. A class name cut off at 15 characters can't match
// by accident.
bool is_dialog_button(HWND window) {
    char name[16];
    return GetClassNameA(window, name, sizeof name) && lstrcmpiA(name, "Button") == 0;
}

DeskDialog desk_dialog_open(const DialogLayout& layout, DeskDialog owner, bool modal) {
    const OpenDialog* owner_dialog = find(owner);
    // An owner of 0, or one that has closed, makes the main frame the owner.
    const HWND owner_window = owner_dialog ? owner_dialog->window : desk_window(DESK_MAIN_FRAME);
    const DeskDialog number = ++last_dialog;
    // The entry is filled in before the window exists, because Windows calls dialog_proc while the
    // creation call is still running.
    OpenDialog& open = dialogs[number];
    open.owner = owner_window;
    open.modal = modal;
    for (const DialogControl& control : layout.controls) {
        if (control.id != 0) open.kinds[control.id] = control.kind;
    }
    // WM_INITDIALOG already reads the number.
    const Template dialog = make_template(layout);
    open.window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog.get(), owner_window,
                                             dialog_proc, number);
    if (!open.window) {
        // The number is not given back, so later dialogs never share it with this failed one.
        dialogs.erase(number);
        return 0;
    }
    // Done only after the window has been created: a failure must not leave the owner disabled
    // with no dialog to enable it again.
    if (modal) EnableWindow(owner_window, FALSE);
    ShowWindow(open.window, SW_SHOW);
    return number;
}

void desk_dialog_close(DeskDialog dialog) {
    OpenDialog* open = find(dialog);
    if (!open) return;
    // The owner takes the activation back before the dialog goes, or another program would.
    if (open->modal) EnableWindow(open->owner, TRUE);
    // Dialogs this one owns go with it.
    std::vector<DeskDialog> owned;
    // The numbers are collected first, since each nested call erases from the map and would break
    // this loop's iterator.
    for (const auto& [number, other] : dialogs) {
        if (other.owner == open->window) owned.push_back(number);
    }
    // Windows would destroy the owned windows along with this one, but their entries and pictures
    // would stay behind. Closing them through this function releases those too.
    for (const DeskDialog number : owned) desk_dialog_close(number);
    DestroyWindow(open->window);
    // The static control does not delete a bitmap it was given, so this is done here, once the
    // window no longer shows it.
    if (open->picture) DeleteObject(open->picture);
    dialogs.erase(dialog);
}

void desk_dialog_set_title(DeskDialog dialog, std::string_view title) {
    if (const OpenDialog* open = find(dialog)) SetWindowTextA(open->window, text_of(title).c_str());
}

void desk_dialog_set_text(DeskDialog dialog, uint16_t control, std::string_view text) {
    if (const HWND window = control_window(dialog, control)) SetWindowTextA(window, text_of(text).c_str());
}

void desk_dialog_enable(DeskDialog dialog, uint16_t control, bool enabled) {
    if (const HWND window = control_window(dialog, control)) EnableWindow(window, enabled);
}

void desk_dialog_focus(DeskDialog dialog, uint16_t control) {
    if (const HWND window = control_window(dialog, control)) SetFocus(window);
}

void desk_dialog_set_items(DeskDialog dialog, uint16_t list, std::span<const std::string> items) {
    const HWND window = control_window(dialog, list);
    if (!window) return;
    // This clears the selection as well, so the caller selects an item again after filling the
    // list. The lists are not sorted, so an item's index in the span is also its index in later
    // notices.
    SendMessageA(window, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        SendMessageA(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

// -1 clears the selection. Windows sends no CBN_SELCHANGE for a change made this way, so no event
// is queued.
void desk_dialog_select(DeskDialog dialog, uint16_t list, int item) {
    if (const HWND window = control_window(dialog, list)) SendMessageA(window, CB_SETCURSEL, item, 0);
}

// White shows the dialog's own face.
void desk_dialog_set_picture(DeskDialog dialog, uint16_t control, std::span<const uint32_t> pixels) {
    OpenDialog* open = find(dialog);
    const HWND window = control_window(dialog, control);
    constexpr int SIDE = 64;
    // 64 by 64 needs 4096 pixels; fewer are refused and further ones ignored.
    if (!open || !window || pixels.size() < SIDE * SIDE) return;
    BITMAPINFO info{};
    // The negative height makes the first row the top one, the order in which the pixels are
    // copied.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), SIDE, -SIDE, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in the low byte, a 32-bit bitmap keeps it in the third. Red 212, green
    // 208 and blue 200 become 0xD4D0C8.
    const uint32_t background = GetRValue(face) << 16 | GetGValue(face) << 8 | GetBValue(face);
    auto* out = static_cast<uint32_t*>(bits);
    // The top byte is masked off, so white is recognised whatever that byte holds.
    for (int i = 0; i < SIDE * SIDE; ++i)
        out[i] = (pixels[i] & 0xFFFFFF) == 0xFFFFFF ? background : pixels[i];
    SendMessageA(window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    // The old bitmap goes only after the control has the new one; if creating the new one failed
    // above, the old picture stays.
    if (open->picture) DeleteObject(open->picture);
    open->picture = bitmap;
}
