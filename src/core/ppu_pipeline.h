#pragma once

// What the PPU's line timing (ppu.cpp) and its sprite unit (ppu_sprites.cpp) share.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ppu.h"

// Consecutive dots of one line, during which no register changes.
struct DotSpan {
    unsigned first;
    unsigned end;  // one past the last

    [[nodiscard]] constexpr bool empty() const { return first >= end; }
    [[nodiscard]] constexpr unsigned length() const { return end - first; }
    [[nodiscard]] constexpr bool covers(unsigned dot) const { return dot - first < length(); }
    [[nodiscard]] constexpr DotSpan within(unsigned from, unsigned to) const {
        return {std::max(first, from), std::min(end, to)};
    }
};

// The line being drawn, as indexes into the palette, where 0 is the backdrop. The spare places let the
// background be stored eight pixels at a time.
using LinePixels = std::array<uint8_t, SCREEN_WIDTH + 8>;
constexpr uint8_t PIXEL_HAS_SPRITE = 0x20;  // whether it shows or is behind the background

// Pattern bytes are reversed as they are fetched, so that shifting right moves to the next pixel.
inline constexpr auto ppu_bit_reverse = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) table[byte] |= ((byte >> bit) & 1) << (7 - bit);
    }
    return table;
}();

// Dots 0-255: lays the line's sprites over the background, and looks for those of the next line.
void ppu_draw_sprites(DotSpan span, LinePixels& pixels);
void ppu_evaluate_sprites(DotSpan span);

// Dots 256-319: fetches their patterns.
void ppu_fetch_sprites(DotSpan span);

// Any other dots.
void ppu_idle_sprites();

// At the end of a line: the next line's sprites become the current ones.
void ppu_advance_sprites();
