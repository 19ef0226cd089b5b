#pragma once

// What each menu command does. Commands come from the menu, from an accelerator key and from the toolbar;
// the machine stands between two frames while one runs.

#include <cstdint>

#include "core/general_settings.h"
#include "core/machine.h"
#include "output/video.h"

// Carries out a MenuCommand; numbers that are none do nothing.
void gui_run_command(uint16_t command);

void gui_open_rom_dialog();
void gui_cmd_reset(ResetKind kind);
void gui_cmd_set_mode(ModeSetting mode);
void gui_cmd_set_fps(FpsSetting fps);
void gui_cmd_set_frame_skip(FrameSkipSetting skip);
void gui_cmd_set_filter(FilterKind filter);
void gui_cmd_set_rendering(Renderer renderer);
void gui_cmd_set_vsync(uint8_t vsync);
void gui_cmd_toggle_cube();
void gui_cmd_set_sample_rate(SampleRateSetting rate);
void gui_cmd_set_channels(ChannelsSetting channels);
void gui_cmd_save_load_state(bool load);
void gui_cmd_step_slot(bool down);
void gui_cmd_select_slot(unsigned slot);

// The About box, modal over the main frame. The machine is not paused for it.
void gui_about_box();

// The About box's picture: 64 x 64 pixels of 0xRRGGBB, white where the dialog shows through.
constexpr int ABOUT_PICTURE_SIZE = 64;
[[nodiscard]] const uint32_t* gui_about_picture();
