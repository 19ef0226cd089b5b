// VRC2 (mappers 22 and 23) and VRC4 (21, 23 and 25): two 8 KB PRG windows and eight 1 KB CHR windows. The
// VRC4 adds a fifth PRG line, a choice of the window that its first PRG register drives, and an IRQ counter.

#include <utility>

#include "boards/vrc.h"

namespace {

using ChrBanks = std::array<uint8_t, 8>;
constexpr ChrBanks POWER_ON_CHR_BANKS{0, 1, 2, 3, 4, 5, 6, 7};

struct Vrc2Registers {
    ChrBanks chr_bank;
};

struct Vrc4Registers {
    ChrBanks chr_bank;
    uint8_t swap_mode;  // the window that register $8000 drives: PRG_8000 or PRG_C000
    VrcCounter irq;
};

Vrc2Registers vrc2_registers;
Vrc4Registers vrc4_registers;

// Each page from $B000 to $E000 holds the low and the high nibble of one bank, then those of the next.
unsigned chr_window(unsigned reg) { return 2 * ((reg - 0xB000) >> 12) + bit(reg, 1); }

void write_chr_nibble(ChrBanks& banks, unsigned reg, unsigned value) {
    const unsigned window = chr_window(reg);
    banks[window] = wrap_bank(with_nibble(banks[window], bit(reg, 0), value), chr_1k_last);
    chr_map_1k(window, banks[window]);
}

// The VRC2A crosses the select lines, and does not wire the chip's lowest CHR line: the chip joins the
// nibbles into a byte, and the bank is that byte shifted right once. The bit shifted out never shows, so
// the bank alone is kept.
void write_vrc2a_chr_nibble(unsigned reg, unsigned value) {
    const unsigned window = chr_window(reg);
    uint8_t& bank = vrc2_registers.chr_bank[window];
    bank = wrap_bank(with_nibble(bank << 1, bit(reg, 0), value) >> 1, chr_1k_last);
    chr_map_1k(window, bank);
}

int chr_banks_io(StateIoMode mode, FILE* file, ChrBanks& banks) {
    return state_io(mode, file, banks) || state_require(all_at_most(banks, chr_1k_last));
}

void vrc2_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0x8000: prg_map_8k(PRG_8000, value & 0x0F); break;
        case 0x9000: set_mirroring_vh01(value); break;
        case 0xA000: prg_map_8k(PRG_A000, value & 0x0F); break;
        case 0xF000: break;
        default:
            if (board_type == VRC2A) {
                write_vrc2a_chr_nibble(vrc_register(address, 1, 0), value);
            } else {
                write_chr_nibble(vrc2_registers.chr_bank, vrc_register(address, 0, 1), value);
            }
    }
}

int vrc2_save_state(StateIoMode mode, FILE* file) {
    auto& banks = vrc2_registers.chr_bank;
    return chr_banks_io(mode, file, banks) || state_require(board_type != VRC2A || all_at_most(banks, 0x7F));
}

unsigned vrc4_register(uint16_t address) {
    switch (board_type) {
        case VRC4_A1_A0: return vrc_register(address, 1, 0);
        case VRC4_A6_A7: return vrc_register(address, 6, 7);
        case VRC4_A3_A2: return vrc_register(address, 3, 2);
        case VRC4_A2_A3: return vrc_register(address, 2, 3);
        case VRC4_A1_A2:
        default: return vrc_register(address, 1, 2);
    }
}

void set_swap_mode(uint8_t mode) {
    if (mode == vrc4_registers.swap_mode) return;
    vrc4_registers.swap_mode = mode;
    std::swap(mapper_state.prg_bank[PRG_8000], mapper_state.prg_bank[PRG_C000]);
    prg_update_pages();
}

void write_irq_register(unsigned reg, uint8_t value) {
    VrcCounter& irq = vrc4_registers.irq;
    switch (reg) {
        case 0xF002: irq.write_control(value); break;
        case 0xF003: irq.acknowledge(); break;
        default: irq.latch = with_nibble(irq.latch, bit(reg, 0), value);
    }
}

void vrc4_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = vrc4_registers;
    const unsigned reg = vrc4_register(address);
    switch (reg & 0xF000) {
        case 0x8000:
            prg_map_8k(regs.swap_mode, value & 0x1F);
            prg_map_8k(regs.swap_mode ^ PRG_C000, prg_8k_second_last);
            break;
        case 0x9000:
            if (reg < 0x9002) {
                set_mirroring_vh01(value);
            } else {
                set_swap_mode(value & 2);
            }
            break;
        case 0xA000: prg_map_8k(PRG_A000, value & 0x1F); break;
        case 0xF000: write_irq_register(reg, value); break;
        default: write_chr_nibble(regs.chr_bank, reg, value);
    }
}

void vrc4_cpu_cycle() {
    if (vrc4_registers.irq.step()) vrc_raise_late_irq();
}

int vrc4_save_state(StateIoMode mode, FILE* file) {
    auto& regs = vrc4_registers;
    return chr_banks_io(mode, file, regs.chr_bank) || state_io(mode, file, regs.swap_mode)
           || state_require(only_bits(regs.swap_mode, 2)) || regs.irq.save_state(mode, file);
}

}  // namespace

void vrc2_init() {
    mapper_hooks.cpu_write = vrc2_cpu_write;
    mapper_set_registers(bytes_of(vrc2_registers), vrc2_save_state);
    if (machine_powering_on()) vrc2_registers = {.chr_bank = POWER_ON_CHR_BANKS};
}

void vrc4_init() {
    mapper_hooks.cpu_write = vrc4_cpu_write;
    mapper_hooks.cpu_cycle = vrc4_cpu_cycle;
    mapper_set_registers(bytes_of(vrc4_registers), vrc4_save_state);
    if (machine_powering_on()) vrc4_registers = {.chr_bank = POWER_ON_CHR_BANKS};
    vrc4_registers.irq = {};
}
