#pragma once

// The CPU: an NMOS 6502 without decimal arithmetic.

#include <array>
#include <cstdint>

enum StatusFlag : uint8_t {
    FLAG_C = 0x01,
    FLAG_Z = 0x02,
    FLAG_I = 0x04,
    FLAG_D = 0x08,
    FLAG_B = 0x10,
    FLAG_ALWAYS = 0x20,
    FLAG_V = 0x40,
    FLAG_N = 0x80,
};

// What `opcode` holds during an interrupt entry.
constexpr uint16_t OPCODE_NMI = 0x100;
constexpr uint16_t OPCODE_IRQ = 0x200;

struct CpuState {
    uint16_t pc;
    uint8_t sp, a, x, y;
    uint8_t p;                    // the status as last pushed or pulled
    uint8_t c, z, i, d, b, v, n;  // the live flags, each 0 or its StatusFlag
    uint16_t opcode;
    uint16_t opcode_pc;
    uint8_t odd_cycle;
    uint8_t open_bus;
    int16_t cycle_budget;      // cycles the instruction under way still owes
    uint16_t cycles_done;      // cycles since its opcode fetch
    uint8_t page_cross_read;   // it has read at an address corrected after a page crossing
    uint8_t rmw_second_write;  // set during the second write of a read-modify-write
    uint8_t prg_ram_readable;  // whether $4018-$7FFF reaches RAM; boards switch these
    uint8_t prg_ram_writable;
};

enum IrqSource : uint8_t { IRQ_FRAME_COUNTER = 0x01, IRQ_DMC = 0x02, IRQ_MAPPER = 0x04 };

struct InterruptLine {
    uint8_t level;        // IRQ: the IrqSource bits; NMI: 0 or 1
    uint8_t delay;        // not to be taken at the next instruction boundary
    uint8_t previous;     // the level when the current cycle began
    uint8_t i_flag_late;  // IRQ only. Bit 2: the I flag as the poll sees it; bit 6: a setting on its way
    uint16_t raised_dot;  // NMI only
};

extern CpuState cpu;
extern InterruptLine cpu_irq;
extern InterruptLine cpu_nmi;
extern std::array<uint8_t, 0x800> cpu_ram;
extern std::array<uint8_t, 0x2000> cpu_prg_ram;  // behind $4018-$7FFF where the cartridge brings no RAM

inline void cpu_irq_raise(IrqSource source) { cpu_irq.level |= source; }
inline void cpu_irq_clear(IrqSource source) { cpu_irq.level &= ~source; }
inline void cpu_nmi_clear() { cpu_nmi.level = cpu_nmi.delay = 0; }

// Runs one instruction or one interrupt entry.
void cpu_step_instruction();

// Power-on or soft reset, by machine_reset_kind. Reads the reset vector, so the board comes first.
void cpu_reset();
