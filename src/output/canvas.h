#pragma once

// What the filters share: the visible part of the screen, and rows of a surface of any depth.
// A filter works on rows of 32-bit words, each holding a pixel in its low bits.

#include <SDL_video.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/ppu.h"
#include "output/video.h"

// The widest row of any filter: the NTSC picture at 4x.
constexpr int CANVAS_WIDTH_MAX = 1204;
using CanvasRow = std::array<uint32_t, CANVAS_WIDTH_MAX>;

// A row of the visible part, with one more value at either end.
using PaddedRow = std::array<uint16_t, SCREEN_WIDTH + 2>;

// The part of the screen that is shown.
struct VisibleArea {
    VisibleArea(int visible_width, int visible_height)
        : left(overscan.enabled ? overscan.left : 0),
          top(overscan.enabled ? overscan.top : 0),
          width(visible_width),
          height(visible_height) {}

    [[nodiscard]] bool fits(const SDL_Surface& target, int scale) const {
        return target.w >= width * scale && target.h >= height * scale;
    }

    // A pixel's neighbours above and to the left come from the hidden border where there is one. Below and to
    // the right, the last visible row and column repeat. `y` runs from -1 to `height`.
    void read_padded(const ScreenRows& rows, int y, PaddedRow& padded) const {
        const uint16_t* row = rows[std::clamp(top + y, 0, top + height - 1)];
        padded[0] = row[std::max(left - 1, 0)];
        std::copy_n(row + left, width, &padded[1]);
        padded[width + 1] = padded[width];
    }

    int left, top, width, height;
};

enum PixelLayout : uint8_t { PIXELS_555, PIXELS_565, PIXELS_888 };

[[nodiscard]] PixelLayout canvas_layout(const SDL_Surface& target);

// Turns colours of the form 0xRRGGBB into pixels, in place.
void canvas_pack(PixelLayout layout, std::span<uint32_t> colours);

// Writes pixels from the start of row `y`.
void canvas_store(SDL_Surface& target, int y, std::span<const uint32_t> pixels);

// Row `y` of a 32-bit surface.
[[nodiscard]] inline uint32_t* canvas_words(SDL_Surface& target, int y) {
    return static_cast<uint32_t*>(target.pixels) + y * (target.pitch / sizeof(uint32_t));
}

// Has `draw(uint32_t*)` make the first `width` pixels of row `y`, in place where the depth allows.
template <typename Draw>
void canvas_draw(SDL_Surface& target, int y, int width, Draw draw) {
    CanvasRow scratch;
    const bool in_place = target.format->BytesPerPixel == sizeof(uint32_t);
    draw(in_place ? canvas_words(target, y) : scratch.data());
    if (!in_place) canvas_store(target, y, std::span(scratch).first(width));
}
