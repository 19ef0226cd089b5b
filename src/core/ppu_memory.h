#pragma once

// The PPU's address space and its address register, as its registers and its pipeline both use them.

#include <cstdint>

#include "cartridge/banking.h"
#include "cartridge/mapper.h"
#include "core/ppu.h"

constexpr uint16_t PPU_NAMETABLES = 0x2000;
constexpr uint16_t PPU_PALETTES = 0x3F00;
constexpr uint16_t PPU_ADDRESS_MASK = 0x3FFF;

// While rendering, `v` and `t` hold a position: yyy NN YYYYY XXXXX, which is the fine Y, the nametable, and
// the coarse Y and X.
constexpr uint16_t V_COARSE_X = 0x001F;
constexpr uint16_t V_COARSE_Y = 0x03E0;
constexpr uint16_t V_NAMETABLE_X = 0x0400;
constexpr uint16_t V_NAMETABLE_Y = 0x0800;
constexpr uint16_t V_FINE_Y = 0x7000;
constexpr uint16_t V_NAMETABLE = V_NAMETABLE_X | V_NAMETABLE_Y;
constexpr uint16_t V_HORIZONTAL = V_NAMETABLE_X | V_COARSE_X;

inline uint8_t ppu_read_pattern(unsigned address, const MapperHooks& hooks = mapper_hooks) {
    return hooks.chr_read ? hooks.chr_read(address) : chr_byte(address);
}

inline uint8_t ppu_read_nametable(unsigned address, const MapperHooks& hooks = mapper_hooks) {
    return hooks.nametable_read ? hooks.nametable_read(address & 0xFFF) : nametable_byte(address);
}

// The address of the low pattern plane for the background tile that `v` points at.
inline uint16_t ppu_background_pattern_address(const MapperHooks& hooks = mapper_hooks) {
    const uint8_t tile = ppu_read_nametable(ppu_address.v, hooks);
    return ppu_control.background_pattern_base | (tile << 4) | ((ppu_address.v & V_FINE_Y) >> 12);
}

inline void ppu_next_tile() {
    uint16_t& v = ppu_address.v;
    if ((v & V_COARSE_X) == V_COARSE_X) [[unlikely]] {
        v ^= V_HORIZONTAL;
    } else {
        ++v;
    }
}

// Row 29 is the last of a nametable. A position in the attribute rows runs on to 31 and stays in its table.
inline void ppu_next_row() {
    uint16_t& v = ppu_address.v;
    if (v < V_FINE_Y) {
        v += 0x1000;
        return;
    }
    const unsigned row = (v & V_COARSE_Y) >> 5;
    const unsigned next_row = row == 29 ? 0 : (row + 1) & 31;
    v = (v & (V_NAMETABLE | V_COARSE_X)) | (next_row << 5);
    if (row == 29) v ^= V_NAMETABLE_Y;
}

inline void ppu_return_to_left_edge() {
    ppu_address.v = (ppu_address.v & ~V_HORIZONTAL) | (ppu.t & V_HORIZONTAL);
}
