#pragma once

// The MMC3's bank switcher and scanline counter: mapper 4, and the engine of its many clones.

#include <cstdint>
#include <cstdio>

#include "state/state_io.h"

struct Mmc3Registers {
    uint8_t reserved;
    uint8_t bank_select;  // the register that $8001 loads
    uint8_t prg_mode;     // the window that R6 drives: 0 or 2
    uint8_t chr_mode;     // the window where R0 starts: 0 or 4
};

struct Mmc3Irq {
    uint8_t present;          // the running board uses this counter
    uint8_t delay_threshold;  // nonzero on the TC0690, whose IRQ comes later
    uint8_t counter;
    uint8_t latch;
    uint8_t reload;
    uint8_t enabled;
    uint8_t previous_counter;
    uint8_t sprite_edge_seen;  // each kind of fetch clocks the counter once per line at most
    uint8_t background_edge_seen;
    uint16_t last_background_address;
    uint16_t last_sprite_address;
};

extern Mmc3Registers mmc3_regs;
extern Mmc3Irq mmc3_irq;

void mmc3_init();

// For clones: installs the five PPU hooks and marks the counter present, cleared on power-on.
void mmc3_install_counter();

// For clones: the counter, and mmc3_regs as the board's record, cleared on power-on. A clone with a record
// of its own names it and its hook, and mmc3_regs becomes the shared record.
void mmc3_install(void (*cpu_write)(uint16_t, uint8_t));
void mmc3_install(void (*cpu_write)(uint16_t, uint8_t), std::span<std::byte> record,
                  int (*save_state)(StateIoMode, FILE*));

// The registers, by address & $E001.
enum Mmc3Register : uint16_t {
    MMC3_BANK_SELECT = 0x8000,
    MMC3_BANK_DATA = 0x8001,
    MMC3_MIRRORING = 0xA000,
    MMC3_RAM_PROTECT = 0xA001,
    MMC3_IRQ_LATCH = 0xC000,
    MMC3_IRQ_RELOAD = 0xC001,
    MMC3_IRQ_DISABLE = 0xE000,
    MMC3_IRQ_ENABLE = 0xE001,
};
constexpr uint16_t mmc3_register(uint16_t address) { return address & 0xE001; }

void mmc3_cpu_write(uint16_t address, uint8_t value);
[[nodiscard]] int mmc3_save_state(StateIoMode mode, FILE* file);

// The first CHR window that register R0..R5 drives in the current mode; R0 and R1 drive two.
[[nodiscard]] unsigned mmc3_chr_window(unsigned reg);

// Counts one rise of A12 and returns whether the counter fires, for a board that raises the IRQ itself.
[[nodiscard]] bool mmc3_step_counter();

// The PPU hooks, which watch address line A12.
void mmc3_ppu_dot();
void mmc3_ppu_visible_dot(uint16_t dot);
void mmc3_ppu_sprite_dot(uint16_t dot);
void mmc3_ppu_prefetch_dot(uint16_t dot);
void mmc3_ppu_address_change(uint16_t old_address);
