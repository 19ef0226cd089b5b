#pragma once

// The NTSC filter's table and geometry. The filter itself is filter_ntsc.

#include "output/video.h"

struct SignalPalette;

// Allocates the table. Returns 1 when memory runs out.
[[nodiscard]] int ntsc_create();
void ntsc_free_table();

// Sets what the table is made from. The work waits for the filter's next frame.
void ntsc_apply_palette(NtscFormat format, const SignalPalette& palette);

// The width of the filter's picture at scale 2, 3 or 4. The whole line is (scale, SCREEN_WIDTH, false).
[[nodiscard]] int ntsc_picture_width(int scale, int visible_width, bool overscan_enabled);
