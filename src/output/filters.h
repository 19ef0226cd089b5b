#pragma once

// The frame filters: each draws the visible part of the screen, enlarged, into a surface.

#include <cstdint>

#include "core/ppu.h"
#include "output/palette.h"

struct SDL_Surface;

// `width` by `height` is the visible part, which starts inside the borders while `overscan` is enabled.
// The target is locked, has 15, 16, 24 or 32 bits per pixel and measures `scale` times the visible part.
// One that is too small is left alone, and so is any target at a scale that the filter does not offer.
using Filter = void(const Screen& screen, const ScreenRows& rows, const MappedPalette& palette,
                    SDL_Surface* target, uint16_t width, uint16_t height, uint8_t scale);
using FilterFunction = Filter*;

// Plain squares, at scales 1 to 4.
Filter filter_none;

// Scale2x, Scale3x and Scale4x.
Filter filter_scalenx;

// hq2x, hq3x and hq4x. They blend 32-bit pixels; a target of another depth gets plain squares.
Filter filter_hqx;

// Stretches over the whole target, whatever the scale.
Filter filter_bilinear;

// A television's picture, at scales 2 to 4. The target's width is ntsc_picture_width; ntsc_create comes
// first.
Filter filter_ntsc;
