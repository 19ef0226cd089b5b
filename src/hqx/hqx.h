#pragma once

// What the hq magnifiers know of the palette. The filter itself is filter_hqx.

#include <array>
#include <cstdint>

#include "output/palette.h"

// For each screen value: Y << 16 | (U + 128) << 8 | (V + 128).
inline std::array<uint32_t, PALETTE_SIZE> hqx_yuv_table;

// Fills the table from palette_rgb.
void hqx_build_yuv_table();
