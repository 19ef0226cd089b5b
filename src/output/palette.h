#pragma once

// The colour of each screen value, under the five palettes.

#include <array>
#include <cstdint>

#include "core/ppu.h"
#include "output/video.h"

struct SDL_PixelFormat;

constexpr int PALETTE_SIZE = SCREEN_VALUE_MAX + 1;

struct Rgb {
    uint8_t r, g, b;

    bool operator==(const Rgb&) const = default;
};

// Brightness, 0 to 255. The sum is truncated, so its order matters: the grey 128 gives 127.
constexpr int palette_luma(Rgb c) { return static_cast<int>(c.g * 0.587 + c.r * 0.299 + c.b * 0.114); }

using RgbPalette = std::array<Rgb, PALETTE_SIZE>;
using MappedPalette = std::array<uint32_t, PALETTE_SIZE>;

inline RgbPalette palette_rgb;
inline MappedPalette palette_mapped;  // palette_rgb as pixels of the screen surface

// Rebuilds all that follows from the palette: palette_rgb, the NTSC filter's table, hqx_yuv_table and
// palette_mapped.
void palette_rebuild(PaletteKind kind, NtscFormat format, const SDL_PixelFormat& pixel_format);

// Rebuilds palette_mapped alone, for a screen surface of another format.
void palette_map(const SDL_PixelFormat& pixel_format);

// Gives the NTSC filter another format, with the colours of palette_rgb as they stand.
void palette_set_ntsc_format(NtscFormat format);
