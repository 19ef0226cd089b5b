#pragma once

// The seam between the console and the cartridge's board.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "state/state_io.h"

enum BatteryFileMode : uint8_t { BATTERY_LOAD, BATTERY_SAVE };

// The console calls the running board only through these. All but cpu_write may be null.
struct MapperHooks {
    // Writes to $8000-$FFFF, before their cycle; with hook_low_writes also $4018-$7FFF, after the RAM store.
    void (*cpu_write)(uint16_t address, uint8_t value);
    // Reads of $4018-$7FFF, with hook_high_reads also $8000-$FFFF. `value` is what the memory answered.
    // The PPU is not caught up for the latter, which are most of all cycles.
    uint8_t (*cpu_read)(uint16_t address, uint8_t value);
    // The board's block of a state file; on a load the windows have been restored already.
    int (*save_state)(StateIoMode mode, FILE* file);
    // Every CPU cycle. This and the audio hooks must not look at the PPU, which may be behind, nor move a
    // window.
    void (*cpu_cycle)();
    // Writes to $4016.
    void (*strobe_write)(uint8_t value);

    // The PPU calls the four dot hooks below not on every dot but only on those where a board can see a
    // change on its bus: before each fetch of a low pattern plane (dots 3, 11, ... 251 for the background,
    // 259, 267, ... 315 for the sprites, 323, 331 and 339 for the two tiles fetched ahead), and at dots
    // 256 and 320, where the kind of fetch changes. No other dot reaches a board. `ppu.dot` holds the dot
    // while a hook runs.
    //
    // The PPU runs behind the CPU and catches up, so a hook may run some cycles after its dot, though never
    // after the end of its line. It runs in the CPU cycle that holds its dot where a board's IRQ may arise:
    // on the pre-render and visible lines, every such dot from 256 on, and before that the first of the
    // line and the first after each access that catches the PPU up (a PPU register, a board's register or
    // read hook, $4016 with a strobe hook, OAM DMA). Between those the background stays in one pattern
    // table, so a late hook there tells a board nothing it could have acted on sooner.
    void (*ppu_dot)();                       // all the dots above, on every line, rendering or not
    void (*ppu_visible_dot)(uint16_t dot);   // 3 ... 251 of the pre-render and visible lines
    void (*ppu_sprite_dot)(uint16_t dot);    // 256, 259 ... 315 of those lines, with rendering on
    void (*ppu_prefetch_dot)(uint16_t dot);  // 320, 323, 331 and 339 of those lines, with rendering on

    // After the second $2006 write and every $2007 access.
    void (*ppu_address_change)(uint16_t old_address);
    // After both planes of a background tile or a sprite have been fetched.
    void (*pattern_fetch)(uint16_t address);
    // These three replace the PPU's access to the windows. `offset` is 0..0xFFF.
    uint8_t (*nametable_read)(uint16_t offset);
    uint8_t (*chr_read)(uint16_t address);
    void (*chr_write)(uint16_t address, uint8_t value);

    void (*apu_half_frame)();
    void (*apu_quarter_frame)();
    void (*apu_sweep_step)();
    // Every APU cycle.
    void (*audio_step)();
    // Makes the output sample from the APU's own level, which is about -128..127.
    int16_t (*audio_mix)(int16_t sample);

    // Takes the rises of PPU A12 that the MMC3 core detects, in place of its counter.
    void (*a12_rise)();
    // Reads or writes the battery file in place of the PRG-RAM pages. Used whenever battery_pages is not
    // 0, with or without PRG RAM. `file` is null when there is none to load.
    void (*battery_file)(BatteryFileMode mode, FILE* file);
    // The audio output has been opened at this rate.
    void (*audio_rate)(uint16_t rate);
};

// Which page of nametable RAM shows at $2000, $2400, $2800 and $2C00.
enum Mirroring : uint8_t {
    MIRROR_HORIZONTAL,              // 0 0 1 1
    MIRROR_VERTICAL,                // 0 1 0 1
    MIRROR_SINGLE_PAGE0,            // 0 0 0 0
    MIRROR_SINGLE_PAGE1,            // 1 1 1 1
    MIRROR_FOUR_SCREEN,             // 0 1 2 3
    MIRROR_FIRST_PAGE0_REST_PAGE1,  // 0 1 1 1
};

struct MapperState {
    Mirroring mirroring;
    uint8_t chr_is_ram;
    std::array<uint8_t, 4> prg_bank;  // the 8 KB banks at $8000, $A000, $C000 and $E000

    // The board's records, as bytes_of(record). The timeline copies the first two whole.
    std::span<std::byte> board_regs;   // without it the save_state hook is not called
    std::span<std::byte> shared_regs;  // a second record, such as that of the MMC3 core
    std::span<std::byte> side_regs;  // what else the hook loads: never rewound, but kept from a refused load
};

extern MapperHooks mapper_hooks;
extern MapperState mapper_state;

// Which member of its family the running board is: the argument that its set-up was given, or 0.
extern uint8_t board_type;

// Builds the board on every power-on and reset; a number without a board runs as mapper 0. The board's
// set-up finds the hooks empty and the bank limits and board_type in place. Returns 1 when memory runs out.
[[nodiscard]] int mapper_setup(uint8_t number);

[[nodiscard]] bool mapper_is_supported(uint8_t number);

// Installs the record that holds a board's registers, with the hook that saves it.
inline void mapper_set_registers(std::span<std::byte> record, int (*save_state)(StateIoMode, FILE*)) {
    mapper_state.board_regs = record;
    mapper_hooks.save_state = save_state;
}

// For boards that ignore writes.
void mapper0_cpu_write(uint16_t address, uint8_t value);
