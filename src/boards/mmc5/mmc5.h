#pragma once

// What the files of the MMC5 (mapper 5) share.

#include "boards/board.h"
#include "core/apu.h"

// $5104
enum Mmc5ExramMode : uint8_t { EXRAM_NAMETABLE, EXRAM_ATTRIBUTES, EXRAM_CPU_RAM, EXRAM_CPU_ROM };

// A bit pair of $5105.
enum Mmc5Nametable : uint8_t { NAMETABLE_CIRAM0, NAMETABLE_CIRAM1, NAMETABLE_EXRAM, NAMETABLE_FILL };

// With 8x16 sprites, set A ($5120-$5127) serves the sprites and set B ($5128-$512B) the background.
// Otherwise the set written last serves both.
enum Mmc5ChrSet : uint8_t { CHR_SET_A, CHR_SET_B };

struct Mmc5PrgWindow {
    uint32_t is_ram;
    uint32_t ram_offset;  // 0 for ROM
};

struct Mmc5Registers {
    uint8_t prg_mode;
    uint8_t chr_mode;
    uint8_t exram_mode;
    std::array<uint8_t, 4> nametable_mode;
    std::array<uint8_t, 2> prg_ram_protect;
    std::array<uint8_t, 4> prg_reg;  // $5114-$5117; bit 7 selects ROM
    std::array<Mmc5PrgWindow, 4> prg_window;
    uint8_t last_chr_set;
    uint16_t chr_high;  // $5130, in banks of 4 KB
    std::array<uint16_t, 8> chr_set_a;
    std::array<uint16_t, 4> chr_set_b;

    std::array<uint8_t, KB> exram;
    std::array<uint8_t, KB> fill_page;  // the nametable that fill_tile and fill_color stand for
    uint8_t fill_tile;
    uint8_t fill_color;

    uint8_t split_enabled;  // 0 or 0x80
    uint8_t split_column;
    uint8_t split_side;  // 0 left, 0x40 right
    uint8_t split_scroll;
    uint8_t split_active;  // the tile being fetched comes from the split
    uint8_t split_column_counter;
    uint8_t split_row;
    uint16_t split_tile_index;
    uint32_t split_bank;  // as an offset into CHR memory

    uint8_t multiplicand;
    uint8_t multiplier;
    uint16_t product;

    ApuPulse pulse1;
    ApuPulse pulse2;
    uint8_t pcm_write_mode;
    uint8_t pcm_output;
    uint8_t pcm_raw;

    std::array<uint8_t, 50> reserved;  // only takes up its place in state files
};

extern Mmc5Registers mmc5_registers;

// The attribute byte that gives all four of its quadrants one palette.
constexpr std::array<uint8_t, 4> mmc5_fill_attribute{0x00, 0x55, 0xAA, 0xFF};

// memory.cpp: the PRG RAM, the PRG and CHR windows, and the nametables.
void mmc5_configure_prg_ram();
void mmc5_select_prg_ram(uint8_t value);
void mmc5_update_prg();
void mmc5_map_prg_ram_windows();
void mmc5_write_prg_window(uint16_t address, uint8_t value);
void mmc5_apply_chr_set_a();
void mmc5_apply_chr_set_b();
inline void mmc5_apply_chr_set(Mmc5ChrSet set) {
    set == CHR_SET_B ? mmc5_apply_chr_set_b() : mmc5_apply_chr_set_a();
}
void mmc5_map_nametable(unsigned window);
void mmc5_update_fill_page();

// rendering.cpp: the split screen, the extended attributes and the scanline counter.
void mmc5_rendering_init();

// sound.cpp: $5000-$5015.
void mmc5_sound_init();
void mmc5_sound_write(uint16_t address, uint8_t value);
[[nodiscard]] uint8_t mmc5_sound_status();
[[nodiscard]] int mmc5_sound_save_state(StateIoMode mode, FILE* file);
