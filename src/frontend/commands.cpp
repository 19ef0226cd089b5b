/*
 * Carries out menu, key and toolbar commands by changing the shared settings and telling the
 * machine, video, sound or save slots to take up the change. gui_run_command names single commands
 * in a switch and turns runs of consecutive numbers into a setting by subtracting the run's first
 * number. Handlers store the new value before they call a subsystem, because calls such as
 * audio_open take no arguments and can only find it in the settings. gui_refresh_ui goes the other
 * way and works out title, check marks and greyed items afresh from the current state, so it has
 * to run after a change, not before it.
 */
#include "frontend/commands.h"

#include <string>

#include "cartridge/cartridge.h"
#include "core/ports.h"
#include "core/timing.h"
#include "frontend/gui.h"
#include "frontend/input_dialogs.h"
#include "frontend/menu.h"
#include "frontend/settings.h"
#include "output/audio.h"
#include "output/opengl.h"
#include "platform/platform.h"
#include "state/slots.h"
#include "state/timeline.h"

namespace {

constexpr std::string_view ERROR_TITLE = "Error!";

// The functions here that pause the machine resume it on their way out, with no early return
// between the two calls.
void pause_machine() { machine_set_paused(true); }
void resume_machine() { machine_set_paused(false); }

// Both OpenGL renderers count, the plain and the bilinear one.
bool uses_opengl() { return video_settings.renderer != RENDERER_SOFTWARE; }
// Looks at the live ports, not at the copies that the input dialogs edit.
bool has_zapper() { return port1.device == PORT_ZAPPER || port2.device == PORT_ZAPPER; }

// A reset that fails leaves a machine half built: the next frame takes the quit path.
void reset_or_quit(ResetKind kind) {
    // A result of 0 is success. On failure the close request is posted before the machine is
    // resumed, so a caller's pause does not hold up the quitting.
    if (machine_reset(kind) == 0) return;
    desk_post_close();
    resume_machine();
}

// Checks `chosen` among the commands first..last and clears the others.
void check_one(uint16_t first, uint16_t last, int chosen) {
    // A `chosen` outside the range, such as -1, leaves the whole group unchecked.
    for (uint16_t command = first; command <= last; ++command) gui_menu_check(command, command == chosen);
}

// Asks for the mode already in use, so only `force` says anything new. The callers that change
// overscan, the renderer or vsync pass true, as the four kept values do not show such a change.
void keep_video_mode(bool force) { video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, force); }

void set_overscan(OverscanSetting setting) {
    // The value is stored first because both the game's file and the video mode take it from the
    // settings.
    video_settings.overscan = setting;
    settings_save_game_file();
    keep_video_mode(true);
}

void set_default_overscan(uint8_t on) {
    video_settings.overscan_default = on;
    keep_video_mode(true);
}

void toggle_stretch() {
    // The menu item is the opposite of this flag: Stretch is checked when keep_aspect is 0. In a
    // window only the flag and the menu change, and the video mode is left alone.
    gl_output.keep_aspect = !gl_output.keep_aspect;
    if (video_settings.fullscreen == 1) keep_video_mode(false);
    gui_refresh_ui();
}

void toggle_audio() {
    pause_machine();
    // Remembered because the setting is overwritten before the branch that needs the old value.
    const bool was_on = general_settings.audio_enabled != 0;
    general_settings.audio_enabled = !was_on;
    if (was_on) {
        audio_close();
    } else {
        (void)audio_open();  // which says why it fails; the machine goes on without sound
    }
    gui_refresh_ui();
    resume_machine();
}

// The video output rebuilds its whole road under the new renderer or vsync, hidden from the user.
template <typename Change>
void rebuild_video(Change&& change) {
    // The change must come before the restart, which takes no arguments and has to find the new
    // renderer or vsync in the settings. The main frame is shown again only after the mode has
    // been set.
    desk_show(DESK_MAIN_FRAME, false);
    change();
    video_restart_subsystem();
    keep_video_mode(true);
    desk_show(DESK_MAIN_FRAME, true);
}

void refresh_slots() {
    const unsigned slot = state_slots.current_slot;
    // The marks run from CMD_SLOT_0 to the last slot; a slot number beyond that checks none of
    // them.
    check_one(CMD_SLOT_0, CMD_SLOT_0 + STATE_SLOT_COUNT - 1, static_cast<int>(CMD_SLOT_0 + slot));
    // The range test comes first so that a slot number of STATE_SLOT_COUNT or more is taken as
    // empty instead of reading past the array.
    const bool used = slot < STATE_SLOT_COUNT && state_slots.used[slot] != 0;
    gui_menu_enable(CMD_LOAD_STATE, used);
    desk_enable(DESK_LOAD_BUTTON, used);
    desk_redraw(DESK_SLOT_COMBO);
}

void refresh_size_and_overscan(const VideoSettings& video) {
    // The single size can be chosen only while no filter is in use.
    gui_menu_enable(CMD_SIZE_1X, video.filter == FILTER_NONE);
    // Scales count from 1 and the items from 0, hence the -1: scale 3 checks CMD_SIZE_1X + 2.
    // Fullscreen has no size item, so -1 clears all four.
    check_one(CMD_SIZE_1X, CMD_SIZE_1X + 3, video.fullscreen ? -1 : CMD_SIZE_1X - 1 + video.scale);

    // A setting that is neither on nor off is shown as the default.
    check_one(CMD_OVERSCAN_DEFAULT, CMD_OVERSCAN_OFF,
              video.overscan == OVERSCAN_ON    ? CMD_OVERSCAN_ON
              : video.overscan == OVERSCAN_OFF ? CMD_OVERSCAN_OFF
                                               : CMD_OVERSCAN_DEFAULT);
    check_one(CMD_OVERSCAN_DEFAULT_ON, CMD_OVERSCAN_DEFAULT_OFF,
              video.overscan_default ? CMD_OVERSCAN_DEFAULT_ON : CMD_OVERSCAN_DEFAULT_OFF);
}

void refresh_filters_and_palette(const VideoSettings& video) {
    // The hq filters draw only into 32-bit pixels.
    for (uint16_t command = CMD_FILTER_HQ2X; command <= CMD_FILTER_HQ2X + 2; ++command)
        gui_menu_enable(command, video.bits_per_pixel >= 32);

    // Stays as it is for FILTER_NONE, the one case that assigns nothing.
    int filter_item = CMD_FILTER_NONE;
    switch (video.filter) {
        case FILTER_NONE: break;
        case FILTER_BILINEAR: filter_item = CMD_FILTER_BILINEAR; break;
        // NTSC is one filter with several items, so the format picks the item.
        case FILTER_NTSC: filter_item = CMD_FILTER_NTSC_COMPOSITE + video.ntsc_format; break;
        // Relies on the filters from FILTER_SCALE2X on having the same order as their commands;
        // FILTER_SCALE2X + 2 checks CMD_FILTER_SCALE2X + 2. gui_run_command makes the same step
        // backwards, so a filter has to be added at the same place in both lists.
        default: filter_item = CMD_FILTER_SCALE2X + (video.filter - FILTER_SCALE2X); break;
    }
    // One sweep covers the plain, scaling and NTSC items, so choosing from one kind clears the
    // mark of another.
    check_one(CMD_FILTER_NONE, CMD_FILTER_NTSC_RGB, filter_item);
    check_one(CMD_PALETTE_PAL, CMD_PALETTE_PAL + PALETTE_GREEN, CMD_PALETTE_PAL + video.palette);
}

// The Cube and vsync, fullscreen and stretching belong to OpenGL; the Cube's drag would take the mouse
// from a Zapper.
void refresh_renderer(const VideoSettings& video) {
    // The renderer's number is the offset of its item, so the enum and the commands must keep the
    // same order.
    check_one(CMD_RENDER_SOFTWARE, CMD_RENDER_OPENGL_BILINEAR, CMD_RENDER_SOFTWARE + video.renderer);
    const bool opengl = uses_opengl();
    // The same condition that makes gui_cmd_toggle_cube refuse with a Zapper, with the renderer
    // added to it.
    const bool cube_allowed = opengl && !has_zapper();
    if (opengl) {
        desk_menu_set_text(MENU_VSYNC, "VSync");
        desk_menu_set_text(MENU_EFFECT, "Effect");
    }
    gui_menu_enable(MENU_VSYNC, opengl);
    gui_menu_enable(MENU_EFFECT, cube_allowed);
    gui_menu_enable(CMD_CUBE, cube_allowed);
    for (const uint16_t command : {CMD_VSYNC_ON, CMD_VSYNC_OFF, CMD_FULLSCREEN, CMD_STRETCH})
        gui_menu_enable(command, opengl);

    gui_menu_check(CMD_CUBE, gl_output.cube != 0);
    check_one(CMD_VSYNC_ON, CMD_VSYNC_OFF, video.vsync ? CMD_VSYNC_ON : CMD_VSYNC_OFF);
    // Under the software renderer the item is unchecked as well as greyed, whatever keep_aspect
    // holds.
    gui_menu_check(CMD_STRETCH, gl_output.keep_aspect == 0 && opengl);
}

void refresh_video() {
    refresh_size_and_overscan(video_settings);
    refresh_filters_and_palette(video_settings);
    refresh_renderer(video_settings);
}

}  // namespace

void gui_run_command(uint16_t command) {
    // Each case returns, so the range tests below see only numbers that the switch does not name.
    switch (command) {
        case CMD_OPEN:
            // The Ctrl of Ctrl+O has begun browsing the timeline, and its release goes to the dialog.
            timeline.browsing = 0;
            gui_open_rom_dialog();
            desk_focus_video();
            return;
        case CMD_EXIT: desk_post_close(); return;
        case CMD_MODE_PAL: gui_cmd_set_mode(MODE_PAL); return;
        case CMD_MODE_NTSC: gui_cmd_set_mode(MODE_NTSC); return;
        case CMD_MODE_AUTO: gui_cmd_set_mode(MODE_AUTO); return;
        case CMD_OVERSCAN_DEFAULT: set_overscan(OVERSCAN_DEFAULT); return;
        case CMD_OVERSCAN_ON: set_overscan(OVERSCAN_ON); return;
        case CMD_OVERSCAN_OFF: set_overscan(OVERSCAN_OFF); return;
        case CMD_OVERSCAN_DEFAULT_ON: set_default_overscan(1); return;
        case CMD_OVERSCAN_DEFAULT_OFF: set_default_overscan(0); return;
        case CMD_FILTER_NONE: gui_cmd_set_filter(FILTER_NONE); return;
        case CMD_FILTER_BILINEAR: gui_cmd_set_filter(FILTER_BILINEAR); return;
        case CMD_RENDER_SOFTWARE: gui_cmd_set_rendering(RENDERER_SOFTWARE); return;
        case CMD_RENDER_OPENGL: gui_cmd_set_rendering(RENDERER_OPENGL); return;
        case CMD_RENDER_OPENGL_BILINEAR: gui_cmd_set_rendering(RENDERER_OPENGL_BILINEAR); return;
        case CMD_CUBE: gui_cmd_toggle_cube(); return;
        case CMD_VSYNC_ON: gui_cmd_set_vsync(1); return;
        case CMD_VSYNC_OFF: gui_cmd_set_vsync(0); return;
        case CMD_FULLSCREEN: gui_toggle_fullscreen(); return;
        case CMD_STRETCH: toggle_stretch(); return;
        case CMD_SAVE_SETTINGS: settings_save_main_file(); return;
        case CMD_SAVE_ON_EXIT:
            general_settings.save_on_exit = !general_settings.save_on_exit;
            gui_refresh_ui();
            return;
        case CMD_HARD_RESET: gui_cmd_reset(RESET_HARD); return;
        case CMD_SOFT_RESET: gui_cmd_reset(RESET_SOFT); return;
        case CMD_ABOUT:
            gui_about_box();
            desk_focus_video();
            return;
        case CMD_SAVE_STATE: gui_cmd_save_load_state(false); return;
        case CMD_LOAD_STATE: gui_cmd_save_load_state(true); return;
        case CMD_INC_STATE: gui_cmd_step_slot(false); return;
        case CMD_DEC_STATE: gui_cmd_step_slot(true); return;
        case CMD_INPUT_CONFIG: input_open_config_dialog(); return;
        case CMD_CHANNELS_MONO: gui_cmd_set_channels(CHANNELS_MONO); return;
        case CMD_CHANNELS_STEREO: gui_cmd_set_channels(CHANNELS_STEREO); return;
        case CMD_AUDIO_ENABLE: toggle_audio(); return;
        default: break;
    }
    // The groups of items in a row.
    if (command >= CMD_FPS_DEFAULT && command <= CMD_FPS_DEFAULT + 15 && command != CMD_FPS_DEFAULT + 9) {
        // The offset is the setting itself: CMD_FPS_DEFAULT + 3 becomes FpsSetting 3. Offset 9 is
        // excluded by the test above and sets no frame rate.
        gui_cmd_set_fps(static_cast<FpsSetting>(command - CMD_FPS_DEFAULT));
    } else if (command >= CMD_FRAME_SKIP_DEFAULT && command <= CMD_FRAME_SKIP_DEFAULT + 9) {
        gui_cmd_set_frame_skip(static_cast<FrameSkipSetting>(command - CMD_FRAME_SKIP_DEFAULT));
    } else if (command >= CMD_SIZE_1X && command <= CMD_SIZE_1X + 3) {
        // Offset 0 is scale 1 and offset 3 is scale 4.
        video_set_mode(static_cast<uint8_t>(command - CMD_SIZE_1X + 1), VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP,
                       false);
    } else if (command >= CMD_FILTER_SCALE2X && command <= CMD_FILTER_HQ2X + 2) {
        gui_cmd_set_filter(static_cast<FilterKind>(FILTER_SCALE2X + (command - CMD_FILTER_SCALE2X)));
    } else if (command >= CMD_FILTER_NTSC_COMPOSITE && command <= CMD_FILTER_NTSC_RGB) {
        // Stored before the filter is set, because gui_cmd_set_filter is given only the kind of
        // filter and refreshes the format from the settings.
        video_settings.ntsc_format = static_cast<NtscFormat>(command - CMD_FILTER_NTSC_COMPOSITE);
        gui_cmd_set_filter(FILTER_NTSC);
    } else if (command >= CMD_PALETTE_PAL && command <= CMD_PALETTE_PAL + PALETTE_GREEN) {
        video_set_mode(VIDEO_KEEP, VIDEO_KEEP, VIDEO_KEEP, static_cast<uint8_t>(command - CMD_PALETTE_PAL),
                       false);
    } else if (command >= CMD_SLOT_0 && command < CMD_SLOT_0 + STATE_SLOT_COUNT) {
        // The test above keeps the slot below STATE_SLOT_COUNT; gui_cmd_select_slot does not check
        // it again.
        gui_cmd_select_slot(command - CMD_SLOT_0);
    } else if (command >= CMD_SAMPLE_RATE_44100 && command <= CMD_SAMPLE_RATE_44100 + SAMPLE_RATE_11025) {
        gui_cmd_set_sample_rate(static_cast<SampleRateSetting>(command - CMD_SAMPLE_RATE_44100));
    }
}

void gui_open_rom_dialog() {
    static constexpr FileFilter FILTERS[] = {{"Nes", "*.nes;*.NES"}, {"All", "*.*"}};
    // The machine stays paused for as long as the file dialog is open. A cancelled dialog gives no
    // path, and the game resumes unchanged.
    pause_machine();
    if (const std::optional<std::string> path = desk_choose_file(FILTERS)) {
        // The loader changes nothing when the image does not load, so the running game goes on.
        if (cart_load_ines(*path)) {
            desk_message_box(ERROR_TITLE, "The cartridge could not be loaded:\n" + *path, true);
        } else {
            // The refresh follows the reset so that the title and marks describe the machine with
            // the new cartridge.
            reset_or_quit(RESET_NEW_CARTRIDGE);
            gui_refresh_ui();
        }
    }
    resume_machine();
}

void gui_cmd_reset(ResetKind kind) { reset_or_quit(kind); }

void gui_cmd_set_mode(ModeSetting mode) {
    if (mode == general_settings.mode) return;
    // cart_preferred_timing is not told the mode, so the new one has to be in the settings before
    // it is asked.
    general_settings.mode = mode;
    // Within one region the timing stands as it is, frame rate and all.
    const MachineTiming& timing = cart_preferred_timing();
    // Kept in a variable because the types are equal once the timing has been copied. If Auto
    // already runs a game as PAL and PAL is chosen, the types match: the setting and the marks
    // change, but the game is not reset.
    const bool region_changes = timing.type != machine_timing.type;
    if (region_changes) machine_timing = timing;
    gui_refresh_ui();
    if (region_changes) reset_or_quit(RESET_MODE_CHANGE);
}

void gui_cmd_set_fps(FpsSetting fps) {
    if (fps == general_settings.fps) return;
    general_settings.fps = fps;
    pause_machine();
    // The pace is set before the sound is opened again, so that the sound starts under the new
    // frame rate.
    pace_set_frame_rate();
    (void)audio_open();  // which says why it fails
    gui_refresh_ui();
    resume_machine();
}

void gui_cmd_set_frame_skip(FrameSkipSetting skip) {
    if (skip == general_settings.frame_skip) return;
    general_settings.frame_skip = skip;
    // During fast forward the new value is only stored. Otherwise the call is made although fast
    // forward is already off, so that the pace takes up the new setting.
    if (!pace.fast_forward) pace_fast_forward_off();
    gui_refresh_ui();
}

void gui_cmd_set_filter(FilterKind filter) {
    // The plain, bilinear and NTSC filters leave the scale as it is; the scaling filters bring
    // their own.
    uint8_t scale = VIDEO_KEEP;
    switch (filter) {
        case FILTER_NONE:
        case FILTER_BILINEAR:
        case FILTER_NTSC: break;
        case FILTER_SCALE2X:
        case FILTER_SCALE3X:
        case FILTER_SCALE4X:
        case FILTER_HQ2X:
        case FILTER_HQ3X:
        case FILTER_HQ4X: scale = video_filter_own_scale(filter); break;
        // An unknown filter ends here, before anything has been changed.
        default: return;
    }
    video_set_mode(scale, filter, VIDEO_KEEP, VIDEO_KEEP, false);
    // The NTSC filter may already have been in use, with another format.
    if (filter == FILTER_NTSC && video_settings.filter == FILTER_NTSC) {
        // The filter is read back from the settings after video_set_mode, so the format is
        // refreshed only when NTSC is really in use.
        video_refresh_ntsc_format();
        gui_refresh_ui();
    }
}

void gui_cmd_set_rendering(Renderer renderer) {
    if (renderer == video_settings.renderer) return;
    rebuild_video([renderer] {
        // Otherwise the Cube's item would stay checked while greyed, as its mark follows this flag
        // alone.
        if (renderer == RENDERER_SOFTWARE) gl_output.cube = 0;
        video_settings.renderer = renderer;
    });
}

void gui_cmd_set_vsync(uint8_t vsync) {
    if (vsync == video_settings.vsync) return;
    rebuild_video([vsync] { video_settings.vsync = vsync; });
}

void gui_cmd_toggle_cube() {
    // Refuses switching off as well as on. accept_configuration therefore switches the Cube off
    // before it gives a live port the Zapper.
    if (has_zapper()) return;
    gl_output.cube = !gl_output.cube;
    if (gl_output.cube) {
        // Each switching on starts again from the front with the intro; switching off leaves the
        // values as they are.
        gl_output.cube_angle_x = gl_output.cube_angle_y = 0;
        gl_output.cube_intro_frame = 0;
    }
    // The Cube is turned with the mouse.
    if (video_settings.fullscreen) desk_show_cursor(gl_output.cube != 0);
    keep_video_mode(false);
}

void gui_cmd_set_sample_rate(SampleRateSetting rate) {
    // Picking the rate in use ends here and does not reopen the sound.
    if (rate == general_settings.sample_rate) return;
    general_settings.sample_rate = rate;
    (void)audio_open();  // which says why it fails
    gui_refresh_ui();
}

void gui_cmd_set_channels(ChannelsSetting channels) {
    if (channels == general_settings.channels) return;
    general_settings.channels = channels;
    (void)audio_open();  // which says why it fails
    gui_refresh_ui();
}

// The state functions say why they fail on the error stream, which a desktop user seldom sees.
void gui_cmd_save_load_state(bool load) {
    pause_machine();
    if (load) {
        // Both state functions return 0 on success and are given no slot, so current_slot must be
        // set beforehand.
        if (state_load_slot()) desk_message_box(ERROR_TITLE, "The state could not be loaded.", true);
    } else {
        if (state_save_slot()) desk_message_box(ERROR_TITLE, "The state could not be saved.", true);
        // The game remembers the slot last saved to, whether or not the save worked.
        settings_save_game_file();
    }
    // After a save into an empty slot this is what can enable the load item and button.
    gui_refresh_ui();
    resume_machine();
}

void gui_cmd_step_slot(bool down) {
    const unsigned current = state_slots.current_slot;
    // Going down adds STATE_SLOT_COUNT - 1 rather than subtracting 1, which would wrap the
    // unsigned number at slot 0. With 6 slots, slot 0 would give (0 + 5) % 6 = 5, and going up
    // from 5 gives 6 % 6 = 0.
    gui_cmd_select_slot(down ? (current + STATE_SLOT_COUNT - 1) % STATE_SLOT_COUNT
                             : (current + 1) % STATE_SLOT_COUNT);
}

void gui_cmd_select_slot(unsigned slot) {
    // The toolbar's list is set here too, because the slot may have been chosen from the menu or
    // by stepping.
    desk_combo_select(DESK_SLOT_COMBO, static_cast<int>(slot));
    state_slots.current_slot = slot;
    gui_refresh_ui();
}

void gui_refresh_ui() {
    desk_set_title(machine_format_title());
    refresh_slots();

    const ModeSetting mode = general_settings.mode;
    // Unless the mode is Auto, the mark follows the timing the machine runs with, not the mode
    // asked for.
    check_one(CMD_MODE_PAL, CMD_MODE_AUTO,
              mode == MODE_AUTO                    ? CMD_MODE_AUTO
              : machine_timing.type == MACHINE_PAL ? CMD_MODE_PAL
                                                   : CMD_MODE_NTSC);
    const FpsSetting fps = general_settings.fps;
    // A value above 15 is shown as the default: 20 gives offset 0.
    check_one(CMD_FPS_DEFAULT, CMD_FPS_DEFAULT + 15, CMD_FPS_DEFAULT + (fps <= 15 ? fps : 0));
    const FrameSkipSetting skip = general_settings.frame_skip;
    check_one(CMD_FRAME_SKIP_DEFAULT, CMD_FRAME_SKIP_DEFAULT + 9,
              CMD_FRAME_SKIP_DEFAULT + (skip <= 9 ? skip : 0));

    refresh_video();

    check_one(CMD_SAMPLE_RATE_44100, CMD_SAMPLE_RATE_44100 + SAMPLE_RATE_11025,
              CMD_SAMPLE_RATE_44100 + general_settings.sample_rate);
    // Whatever is not mono is shown as stereo.
    check_one(CMD_CHANNELS_MONO, CMD_CHANNELS_STEREO,
              general_settings.channels == CHANNELS_MONO ? CMD_CHANNELS_MONO : CMD_CHANNELS_STEREO);
    gui_menu_check(CMD_AUDIO_ENABLE, general_settings.audio_enabled != 0);
    gui_menu_check(CMD_SAVE_ON_EXIT, general_settings.save_on_exit != 0);
}
