/*
 * Builds the main frame with the picture above and the toolbar below, fits both to the current
 * video mode, and switches between windowed and fullscreen display. Creation comes first, since it
 * makes the windows that the other functions place, show and hide. Sizes come from video_settings,
 * which the two fullscreen helpers also use to pass the windowed scale between them. Once the
 * windows are shown, control goes to the machine's main loop.
 */
#include <optional>
#include <string>

#include "core/machine.h"
#include "core/ports.h"
#include "frontend/gui.h"
#include "frontend/menu.h"
#include "output/opengl.h"
#include "output/video.h"
#include "platform/platform.h"

// Set once gui_show_and_run has shown the windows; until then enter_fullscreen has no placement
// worth keeping.
bool gui_windows_shown;

namespace {

constexpr int TOOLBAR_HEIGHT = 26;
constexpr int PANEL_HEIGHT = 24;
constexpr int TIMELINE_WIDTH = 256;
constexpr int SPACER_WIDTH = 3;
constexpr int SLOT_PANEL_WIDTH = 126;

// The main frame's place on the desktop before it went fullscreen, when it had been shown by then.
std::optional<DeskRect> saved_placement;

// Where the toolbar's widgets stand inside their panels; gui_layout_windows moves the rest.
void place_fixed_widgets() {
    // The zero widths here and for the filler are provisional: they depend on the picture's width,
    // which gui_layout_windows applies.
    desk_place(DESK_TOOLBAR, {0, 0, 0, TOOLBAR_HEIGHT});
    desk_place(DESK_TIMELINE_PANEL, {0, 0, TIMELINE_WIDTH, PANEL_HEIGHT});
    desk_place(DESK_TIMELINE_BAR, {2, 0, TIMELINE_WIDTH - 4, PANEL_HEIGHT});
    desk_place(DESK_SPACER_RIGHT, {0, 0, SPACER_WIDTH, TOOLBAR_HEIGHT});
    desk_place(DESK_SLOT_PANEL, {0, 0, SLOT_PANEL_WIDTH, PANEL_HEIGHT});
    desk_place(DESK_SLOT_COMBO, {32, 1, 60, 130});  // the height the open list takes
    // Within the panel's 126 pixels Save covers 1 to 31, the list 32 to 91 and Load 94 to 124.
    desk_place(DESK_SAVE_BUTTON, {1, 0, 31, 23});
    desk_place(DESK_LOAD_BUTTON, {94, 0, 31, 23});
    desk_place(DESK_SPACER_LEFT, {0, 0, SPACER_WIDTH, TOOLBAR_HEIGHT});
    desk_place(DESK_TOOLBAR_FILLER, {0, 0, 0, PANEL_HEIGHT});
}

// Undoes enter_fullscreen, going back to the scale stored there. The old placement comes last,
// after the frame's style and the mode have changed; without one this step is skipped.
void leave_fullscreen() {
    VideoSettings& video = video_settings;
    desk_set_frame_fullscreen(false);
    video_set_mode(video.windowed_scale, VIDEO_KEEP, 0, VIDEO_KEEP, false);
    desk_show_cursor(true);
    if (saved_placement) desk_set_frame_placement(*saved_placement);
}

void enter_fullscreen() {
    VideoSettings& video = video_settings;
    // Taken before the mode changes, because leave_fullscreen asks for this scale again.
    video.windowed_scale = video.scale;
    const DeskRect monitor = desk_monitor_rect();
    video.monitor_width = static_cast<uint32_t>(monitor.width);
    video.monitor_height = static_cast<uint32_t>(monitor.height);
    // Entered from the settings at start-up, there is no place yet to return to.
    saved_placement.reset();
    // Read while the frame is still a window; after the next call it would be the fullscreen
    // placement that is kept.
    if (gui_windows_shown) saved_placement = desk_frame_placement();
    desk_set_frame_fullscreen(true);
    video_set_mode(VIDEO_KEEP, VIDEO_KEEP, 1, VIDEO_KEEP, false);
    // The Cube turns, and the Zapper aims, with the mouse.
    const bool needs_pointer = gl_output.cube || port1.device == PORT_ZAPPER || port2.device == PORT_ZAPPER;
    if (!needs_pointer) desk_show_cursor(false);
    // video refers to the live settings, so this is the size after video_set_mode, placed at the
    // monitor's corner.
    desk_set_frame_placement(
        {monitor.x, monitor.y, static_cast<int>(video.mode_width), static_cast<int>(video.mode_height)});
}

}  // namespace

// Returns 0, or 1 after telling the user; on failure no widget is placed or filled.
int gui_create_main_window() {
    switch (desk_create_windows(gui_menu_entries)) {
        case DESK_CREATED: break;
        case DESK_REGISTRATION_FAILED:
            desk_message_box("Error!", "Window Registration Failed!", true);
            return 1;
        case DESK_CREATION_FAILED: desk_message_box("Error!", "Window Creation Failed!", true); return 1;
    }
    desk_set_title("Tovak MainFrame");
    place_fixed_widgets();
    desk_trackbar_set_range(12);

    std::string slots[6];
    // An item's index in the list equals its slot number, 0 to 5.
    for (int slot = 0; slot < 6; ++slot) slots[slot] = "Slot " + std::to_string(slot);
    desk_combo_set_items(DESK_SLOT_COMBO, slots);
    desk_combo_select(DESK_SLOT_COMBO, 0);
    return 0;
}

uint64_t gui_video_window() { return desk_native_handle(DESK_VIDEO_CHILD); }

void gui_layout_windows() {
    const VideoSettings& video = video_settings;
    const auto width = static_cast<int>(video.mode_width);
    const auto height = static_cast<int>(video.mode_height);
    desk_set_client_size(width, height + TOOLBAR_HEIGHT);
    desk_place(DESK_VIDEO_CHILD, {0, 0, width, height});
    desk_place(DESK_TOOLBAR, {0, height, width, TOOLBAR_HEIGHT});

    // At 1x there is room for the timeline alone, which shrinks to the picture under overscan.
    int timeline_width = TIMELINE_WIDTH;
    desk_show(DESK_SLOT_PANEL, video.scale != 1);
    if (video.scale == 1 && overscan.enabled) timeline_width = video.visible_width;

    // The toolbar is filled from the right, and the filler takes what remains. With a width of 512
    // and the full timeline, left is 256, the slot panel starts at 127, the left spacer at 124,
    // and the filler is 124 wide.
    const int left = width - timeline_width;
    desk_place(DESK_TIMELINE_PANEL, {left, 0, timeline_width, PANEL_HEIGHT});
    desk_place(DESK_TIMELINE_BAR, {0, 0, timeline_width - 4, PANEL_HEIGHT});
    desk_place(DESK_SPACER_RIGHT, {left - SPACER_WIDTH, 0, SPACER_WIDTH, PANEL_HEIGHT});
    desk_place(DESK_SLOT_PANEL, {left - SPACER_WIDTH - SLOT_PANEL_WIDTH, 0, SLOT_PANEL_WIDTH, PANEL_HEIGHT});
    const int filler_width = left - 2 * SPACER_WIDTH - SLOT_PANEL_WIDTH;
    desk_place(DESK_SPACER_LEFT, {filler_width, 0, SPACER_WIDTH, PANEL_HEIGHT});
    desk_place(DESK_TOOLBAR_FILLER, {0, 0, filler_width, PANEL_HEIGHT});
}

void gui_show_and_run() {
    // The slot panel is not in this list because gui_layout_windows shows or hides it by scale.
    for (const DeskWindow window :
         {DESK_MAIN_FRAME, DESK_VIDEO_CHILD, DESK_TOOLBAR, DESK_TIMELINE_PANEL, DESK_TIMELINE_BAR}) {
        desk_show(window, true);
    }
    desk_focus_video();
    // Must precede the loop, so that going fullscreen while it runs saves the placement.
    gui_windows_shown = true;
    machine_main_loop();
}

void gui_toggle_fullscreen() {
    machine_set_paused(true);
    desk_show(DESK_MAIN_FRAME, false);
    // Values from 1 to 254 count as fullscreen; 0 and anything above 254 lead into it.
    if (video_settings.fullscreen >= 1 && video_settings.fullscreen <= 254) {
        leave_fullscreen();
    } else {
        enter_fullscreen();
    }
    desk_show(DESK_MAIN_FRAME, true);
    desk_focus_video();
    machine_set_paused(false);
}
