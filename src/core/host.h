#pragma once

// Every call that the emulated hardware makes to the world outside it. The owners define them.

#include <cstdint>

// output/: ppu_screen holds a finished frame. Returns the result of presenting it.
int video_draw_frame();

// output/: whether a screen value is bright enough for the Zapper's photodiode.
bool palette_is_bright(uint16_t screen_value);

// output/: asked once per CPU cycle; a yes is followed by exactly one audio_push_sample.
bool audio_sample_due();
void audio_push_sample(int16_t sample);

// frontend/: where the Zapper points, in pixels of the 256x240 screen (possibly off it).
struct ZapperAim {
    int column;
    int row;
    bool trigger;
    bool turned_away;
};
ZapperAim gui_zapper_aim();

// output/: whole milliseconds from an arbitrary start, wrapping at 2^32. gui_startup fills the slot.
using TimeSource = double (*)();
extern TimeSource timer_now_ms;

// frontend/: sleeps for the whole milliseconds in `ms`, when positive.
void gui_sleep_ms(double ms);
