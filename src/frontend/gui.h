#pragma once

// What the machine shell, the video output and the save states ask of the front end.

#include <cstdint>
#include <string>

// The folder of the settings and the save slots.
extern std::string base_folder;

// Whether gui_show_and_run has shown the windows yet.
extern bool gui_windows_shown;

// Finds base_folder and chooses the clock.
void gui_startup();

// Returns 1 on failure.
[[nodiscard]] int gui_create_main_window();

// The native handle of the window that SDL draws into; 0 when the platform has no windows.
[[nodiscard]] uint64_t gui_video_window();

// Fits the windows to the video mode's size.
void gui_layout_windows();
void gui_toggle_fullscreen();

// Brings the title, the check marks and the greyed items into line with the settings.
void gui_refresh_ui();

// Shows the windows and enters the main loop.
[[noreturn]] void gui_show_and_run();

// Handles the user's input, once per frame. Does not return while the machine is paused, unless the
// main frame has been asked to close.
void gui_pump_events();

void gui_pin_thread(uint8_t processor);
void gui_timeline_thumb_newest();
void gui_set_slot_clamped(unsigned slot);
