/*
 * Handles the toolbar's slot list and timeline bar, and chooses the text and colours of list
 * items. gui_toolbar_event sends an event to one of two handlers by its control code. Opening the
 * slot list or grabbing the thumb pauses the machine, and moving through either shows a saved
 * picture. Closing the list or releasing the thumb settles on a slot or snapshot and lets the
 * machine run again, so each pause must keep its matching release.
 */
#include "frontend/toolbar_panels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/host.h"
#include "core/machine.h"
#include "frontend/commands.h"
#include "frontend/gui.h"
#include "frontend/input_dialogs.h"
#include "state/slots.h"
#include "state/timeline.h"

namespace {

constexpr DeskColour HIGHLIGHT{0, 0, 255};
constexpr DeskColour WHITE{255, 255, 255};
constexpr DeskColour BLACK{0, 0, 0};
constexpr DeskColour GREY{200, 200, 200};

// The slot list is open: the highlighted slot's picture is shown.
bool slot_list_open;

void slot_panel_event(const DeskEvent& event) {
    switch (event.code) {
        case DESK_SAVE_BUTTON:
        case DESK_LOAD_BUTTON:
            if (event.notice == NOTICE_CLICKED) gui_cmd_save_load_state(event.code == DESK_LOAD_BUTTON);
            desk_focus_video();
            return;
        case DESK_SLOT_COMBO:
            if (event.notice == NOTICE_LIST_OPENED) {
                machine_set_paused(true);
                slot_list_open = true;
            } else if (event.notice == NOTICE_LIST_CLOSED) {
                slot_list_open = false;
                // Negative when nothing is selected; the slot in use then stays.
                const int selected = desk_combo_selected(DESK_SLOT_COMBO);
                if (selected >= 0) {
                    state_slots.current_slot = std::min<unsigned>(selected, STATE_SLOT_COUNT - 1);
                }
                gui_refresh_ui();
                // The last preview leaves the screen; the present picture comes back.
                if (state_slots.preview_backup_taken) {
                    timeline_unstash_screen();
                    video_draw_frame();
                }
                state_slots.preview_backup_taken = 0;
                machine_set_paused(false);
                desk_focus_video();
            } else if (event.notice == NOTICE_SELECTION_CHANGED && !slot_list_open) {
                // The closed list changed its item (the wheel, a key): what it shows is the slot in use.
                // While it is open the highlight only previews, and its closing chooses.
                const int selected = desk_combo_selected(DESK_SLOT_COMBO);
                if (selected >= 0) gui_cmd_select_slot(std::min<unsigned>(selected, STATE_SLOT_COUNT - 1));
            }
            return;
        default: return;
    }
}

// Position p of the bar stands for the p-th oldest snapshot; the newest, count - 1, is the present.
void timeline_event(const DeskEvent& event) {
    if (!timeline.dragging) desk_focus_video();
    switch (event.notice) {
        // The flag is passed by reference: holding sets timeline.dragging, which lets
        // gui_timeline_preview act, and letting go clears it.
        case NOTICE_THUMB_GRABBED: gui_timeline_hold(timeline.dragging); return;
        case NOTICE_THUMB_RELEASED: gui_timeline_let_go(timeline.dragging); return;
        // A negative value becomes 0, the oldest snapshot. Converted to unsigned as it stands, it
        // would be huge and clamp to the newest instead.
        case NOTICE_THUMB_MOVED: gui_timeline_preview(std::max(event.value, 0)); return;
        default: return;
    }
}

DeskItemLook slot_item_look(int item, bool highlighted) {
    if (item < 0 || item >= static_cast<int>(STATE_SLOT_COUNT)) return {};
    DeskItemLook look{"Slot " + std::to_string(item), WHITE, state_slots.used[item] ? BLACK : GREY};
    if (highlighted) {
        look.back = HIGHLIGHT;
        look.text_colour = WHITE;
        // Asking for the look of the highlighted row is what brings up its picture, so this call
        // has a side effect while the list is open.
        if (slot_list_open) state_show_preview(item);
    }
    return look;
}

}  // namespace

void gui_timeline_hold(uint8_t& held) {
    // A second call while held would stash the screen again, by then perhaps showing an old frame,
    // so it does nothing.
    if (held) return;
    machine_set_paused(true);
    held = 1;
    if (timeline.count) timeline_stash_screen();
}

void gui_timeline_let_go(uint8_t& held) {
    if (!held) return;
    if (timeline.count) {
        const int position = desk_trackbar_position();
        // With ten snapshots, position 9 is the present and needs no restoring, while position 6
        // goes back to the seventh oldest.
        if (position >= 0 && position != timeline.count - 1) timeline_restore(position);
    }
    desk_focus_video();
    held = 0;
    machine_set_paused(false);
}

void gui_toolbar_event(const DeskEvent& event) {
    if (event.code == DESK_TIMELINE_BAR || event.code == DESK_TIMELINE_PANEL) {
        timeline_event(event);
    } else {
        slot_panel_event(event);
    }
}

void gui_timeline_preview(unsigned position) {
    if (!timeline.browsing && !timeline.dragging) return;
    // Tested before `newest` is worked out, as 0 - 1U would wrap to a huge position.
    if (timeline.count == 0) {
        desk_trackbar_set_position(0);
        return;
    }
    const unsigned newest = timeline.count - 1U;
    position = std::min(position, newest);
    desk_trackbar_set_position(static_cast<int>(position));
    // The present is shown from the stashed screen, not from a snapshot.
    if (position == newest) {
        timeline_unstash_screen();
        video_draw_frame();
    } else {
        timeline_show_frame(position);
    }
}

// How far back the thumb's snapshot lies.
std::string gui_tooltip_text() {
    const int age =
        (timeline.count - 1 - desk_trackbar_position()) * static_cast<int>(TIMELINE_SECONDS_APART);
    // Room for the longest int, 11 characters, then " sec" and the terminator: 16 in all.
    char text[16];
    if (timeline.count != 0 && age != 0) {
        // Ages show as negative numbers: 5 seconds back gives "-5 sec". Zero has a branch of its
        // own, as this format would put a space before it.
        std::snprintf(text, sizeof text, "% 2d sec", -std::abs(age));
    } else {
        std::snprintf(text, sizeof text, "%d sec", 0);
    }
    return text;
}

void gui_timeline_thumb_newest() { desk_trackbar_set_position(timeline.count - 1); }

void gui_set_slot_clamped(unsigned slot) {
    slot = std::min(slot, STATE_SLOT_COUNT - 1);
    desk_combo_select(DESK_SLOT_COMBO, static_cast<int>(slot));
    state_slots.current_slot = slot;
    gui_refresh_ui();
}

DeskItemLook gui_item_look(DeskDialog dialog, uint16_t control, int item, bool highlighted) {
    // Dialog 0 stands for the toolbar's own slot list; any other number belongs to an input
    // dialog.
    if (dialog == 0) return slot_item_look(item, highlighted);
    return input_dialog_item_look(dialog, control, item, highlighted);
}
