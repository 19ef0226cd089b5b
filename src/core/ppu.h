#pragma once

// The picture processor.
//
// It is exact to the dot, but runs its dots in spans: ppu_step only adds to `master_clock`, and the dots
// owed are run as soon as anything could tell. That is before a register access, before the CPU reaches
// the board or a Zapper, on each dot where a board might raise an IRQ, and at the end of each line. Whoever
// else looks at the PPU, or changes what it reads, in the middle of a frame calls ppu_catch_up first.

#include <array>
#include <cstdint>

#include "core/timing.h"

constexpr int SCREEN_WIDTH = 256;
constexpr int SCREEN_HEIGHT = 240;
constexpr uint16_t SCREEN_VALUE_MAX = 511;  // six bits of colour under three of emphasis

// The stretches of a line.
constexpr uint16_t DOT_SPRITE_FETCH = 256;
constexpr uint16_t DOT_PREFETCH = 320;
constexpr uint16_t DOTS_PER_LINE = 341;

struct PpuState {
    uint16_t dot;   // the next dot to run
    uint16_t line;  // VBlank comes first, then the pre-render, 240 visible and the post-render line
    uint8_t fine_x;
    uint8_t visible_line;  // 0..239; 240 from the post-render line until the pre-render line
    uint16_t fetch_phase;  // dot within the 8-dot fetch of a tile
    uint16_t line_length;
    uint16_t t;  // the address latch behind $2000, $2005 and $2006
    uint16_t sprite_pattern_address;
    uint16_t background_pattern_address;
    uint8_t io_latch;
    uint8_t odd_frame;
    uint8_t skip_render;   // set by the pacing: do not show this frame
    int16_t master_clock;  // master clocks not yet turned into dots
    uint32_t frame_count;
};

struct PpuControl {
    uint8_t value;
    uint8_t nmi_enable;
    uint8_t sprite_height;
    uint8_t vram_increment;
    uint16_t sprite_pattern_base;
    uint16_t background_pattern_base;

    bool operator==(const PpuControl&) const = default;
};

struct PpuMask {
    uint8_t value;
    uint16_t emphasis;  // in the bits of a screen value
    uint8_t rendering;
    uint8_t show_background;
    uint8_t show_sprites;
    uint8_t background_left8;
    uint8_t sprites_left8;
    uint8_t greyscale_mask;

    bool operator==(const PpuMask&) const = default;
};

// The flags hold their bit of $2002.
struct PpuStatus {
    uint8_t vblank;
    uint8_t sprite0_hit;
    uint8_t sprite_overflow;
    uint8_t write_toggle;
};

struct PpuAddress {
    uint16_t v;
    uint16_t write_dot;  // the dot that follows a second $2006 write, until that dot has run
};

// The last two tiles fetched, the newer in bits 8-15; in the planes bit 0 is the leftmost pixel.
struct PpuTileLatch {
    uint16_t attribute;
    uint16_t plane0;
    uint32_t plane1;
};

// Loaded from the latch every eight dots, plane1 one bit to the left, and shifted once per pixel.
using PpuShifters = PpuTileLatch;

enum SpriteEvalPhase : uint8_t { EVAL_SEARCH = 2, EVAL_OVERFLOW_SEARCH = 3, EVAL_DONE = 4 };

struct PpuSpriteEval {
    uint16_t line_offset;   // visible line minus the Y byte last examined
    uint8_t line_count;     // sprites on the current line
    uint8_t found;          // sprites found for the next line
    uint8_t slot;           // the slot being fetched
    uint8_t in_range;       // 0 no, 1 yes, 3 overflow found and the rest being scanned
    uint8_t overflow_byte;  // the byte of an entry that the overflow search takes for Y
    uint8_t latch_slot;     // the secondary entry whose Y goes on the OAM latch in idle dots
    uint8_t entry;
    uint8_t step;
    uint8_t phase;
};

// The bytes of an entry of OAM or secondary OAM, and the bits of its attributes.
enum OamByte : uint8_t { OAM_Y, OAM_TILE, OAM_ATTRIBUTES, OAM_X };
enum SpriteAttribute : uint8_t { SPRITE_BEHIND = 0x20, SPRITE_FLIP_X = 0x40, SPRITE_FLIP_Y = 0x80 };

struct PpuSpriteSlot {
    uint8_t y, tile, attributes, x;
    uint8_t oam_index;
    uint8_t row;
    uint8_t pattern0;
    uint16_t pattern1;  // one bit to the left
};

extern PpuState ppu;
extern PpuControl ppu_control;
extern PpuMask ppu_mask;
extern PpuStatus ppu_status;
extern PpuAddress ppu_address;
extern uint8_t ppu_read_buffer;
extern uint8_t ppu_oam_address;
extern uint8_t ppu_oam_latch;
extern std::array<uint32_t, 8> ppu_latch_stamps;  // frame_count when each bit of io_latch was last driven

extern PpuTileLatch ppu_tile_latch;
extern PpuShifters ppu_shifters;
extern PpuSpriteEval ppu_sprite_eval;
extern std::array<PpuSpriteSlot, 8> ppu_sprites;
extern std::array<PpuSpriteSlot, 8> ppu_sprites_next;

extern std::array<uint8_t, 32> ppu_palette;
extern std::array<uint8_t, 256> ppu_oam;
extern std::array<uint8_t, 32> ppu_secondary_oam;

using Screen = std::array<uint16_t, SCREEN_WIDTH * SCREEN_HEIGHT>;
using ScreenRows = std::array<uint16_t*, SCREEN_HEIGHT>;
extern Screen ppu_screen;
extern const ScreenRows ppu_screen_rows;

// The value of `master_clock` at which the dots owed can wait no longer.
extern int16_t ppu_catch_up_clock;

// Runs the dots owed.
void ppu_catch_up();

// Runs those that can wait no longer.
void ppu_run_due_dots();

// One CPU cycle: three dots on NTSC, 3.2 on PAL.
inline void ppu_step() {
    ppu.master_clock += machine_timing.cpu_divider;
    if (ppu.master_clock >= ppu_catch_up_clock) [[unlikely]]
        ppu_run_due_dots();
}

// Whether the PPU is fetching: rendering is on, on the pre-render line or a visible one.
inline bool ppu_is_rendering() {
    return !ppu_status.vblank && ppu_mask.rendering && ppu.visible_line < SCREEN_HEIGHT;
}

// The address of the low pattern plane for a sprite slot of the next line.
[[nodiscard]] uint16_t ppu_sprite_pattern_address(unsigned slot);

// The registers $2000-$2007 and their mirrors.
uint8_t ppu_register_read(uint16_t address);
void ppu_register_write(uint16_t address, uint8_t value);

[[nodiscard]] PpuControl ppu_decode_control(uint8_t value);
[[nodiscard]] PpuMask ppu_decode_mask(uint8_t value);

// Stores at the OAM address and advances it. Returns the byte as OAM keeps it.
uint8_t ppu_oam_write(uint8_t value);

// Power-on or soft reset, by machine_reset_kind.
void ppu_reset();
