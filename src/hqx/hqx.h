#pragma once

// What the hq magnifiers know of the palette. The filter itself is filter_hqx.

#include <array>
#include <cstdint>

#include "output/palette.h"

struct SDL_Surface;

// For each screen value: Y << 16 | (U + 128) << 8 | (V + 128).
inline std::array<uint32_t, PALETTE_SIZE> hqx_yuv_table;

// Fills the table from palette_rgb.
void hqx_build_yuv_table();

// The part of the screen that a magnifier enlarges, in screen columns and rows. filter_hqx sets it for
// each frame; the magnifier moves cur_x and cur_y along as it goes, and leaves them at the end.
struct HqxWindow {
    uint16_t cur_x, cur_y;  // cur_y starts at the first row
    uint16_t x_start, x_end;
    uint16_t y_end;
    uint16_t width;  // of the output, in blocks
};
inline HqxWindow hqx_window;

// The magnifiers, by 2, 3 and 4. `first_row` is column 0 of the window's first row of the screen, whose
// rows lie 256 values apart; the row above it is read too when there is one. The target has 32 bits per
// pixel and room for the whole window, which lands in its top left corner.
void hq2x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette);
void hq3x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette);
void hq4x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette);
