#pragma once

// Tells from the picture which CHR bank the PPU read. Both planes of every tile of a test cartridge hold
// the number of its 1 KB bank, so the eight pixels of a tile spell that number.

#include "support/console.h"

constexpr uint8_t BACKDROP = 0x0F;

// Gives colour 3 of each of the eight palettes the palette's own number, and draws a whole frame.
inline void draw_frame(uint8_t control = 0) {
    vram_poke(0x3F00, BACKDROP);
    for (uint8_t palette = 0; palette < 8; ++palette) vram_poke(0x3F03 + 4 * palette, palette);
    run_to(241);
    poke({{0x2000, control}, {0x2005, 0}, {0x2005, 0}, {0x2001, 0x1E}});
    run_to(240);
    poke(0x2001, 0);
}

inline int drawn_bank(int column, int y) {
    int bank = 0;
    for (int x = 0; x < 8; ++x) bank = 2 * bank + (pixel(8 * column + x, y) != BACKDROP ? 1 : 0);
    return bank;
}

// Of a tile from an odd bank.
inline int drawn_palette(int column, int y) { return pixel(8 * column + 7, y); }

// Sprite 0, whose top row is drawn on line y + 1.
inline void put_sprite(uint8_t column, uint8_t y, uint8_t tile) {
    poke({{0x2003, 0}, {0x2004, y}, {0x2004, tile}, {0x2004, 0}, {0x2004, uint8_t(8 * column)}});
}
