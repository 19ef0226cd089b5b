// MMC3 clones that hinder copying with moved registers or a protection device: mappers 114, 182, 121, 208.

#include <algorithm>
#include <utility>

#include "boards/glue.h"
#include "cartridge/mmc3.h"

namespace {

// Mappers 114 and 182 number the eight bank registers in an order of their own.
constexpr std::array<uint8_t, 8> mapper114_select_map{0, 3, 1, 5, 6, 7, 2, 4};

// They also have a single register for the counter's latch and reload.
void load_and_restart_counter(uint8_t value) {
    mmc3_cpu_write(MMC3_IRQ_LATCH, value);
    mmc3_cpu_write(MMC3_IRQ_RELOAD, 0);
}

// Mapper 114: moved registers, and one at $5000-$7FFF that shows a 16 KB bank twice in place of the MMC3's.

struct Mapper114Registers {
    uint8_t prg_override;
    uint8_t bank_select_written;            // each select admits one write of bank data
    std::array<uint8_t, 4> saved_prg_bank;  // the banks that the MMC3's registers give, shown or not
};

Mapper114Registers mapper114_registers;

void mapper114_set_override(uint8_t value) {
    auto& regs = mapper114_registers;
    regs.prg_override = bit(value, 7);
    if (regs.prg_override) {
        prg_map_16k(PRG_8000, value & 0x1F);
        prg_map_16k(PRG_C000, value & 0x1F);
    } else {
        mapper_state.prg_bank = regs.saved_prg_bank;
        prg_update_pages();
    }
}

// Under the override the MMC3 moves its PRG banks out of sight, and the 16 KB bank stays in view.
void mapper114_mmc3_write(uint16_t address, uint8_t value) {
    auto& regs = mapper114_registers;
    if (!regs.prg_override) {
        mmc3_cpu_write(address, value);
        regs.saved_prg_bank = mapper_state.prg_bank;
        return;
    }
    const std::array<uint8_t, 4> shown = mapper_state.prg_bank;
    mapper_state.prg_bank = regs.saved_prg_bank;
    mmc3_cpu_write(address, value);
    regs.saved_prg_bank = mapper_state.prg_bank;
    mapper_state.prg_bank = shown;
    prg_update_pages();
}

void mapper114_select_bank(uint8_t value) {
    mapper114_registers.bank_select_written = 1;
    mapper114_mmc3_write(MMC3_BANK_SELECT, (value & 0xC0) | mapper114_select_map[value & 7]);
}

void mapper114_load_bank(uint8_t value) {
    auto& regs = mapper114_registers;
    if (!regs.bank_select_written || (regs.prg_override && mmc3_regs.bank_select > 5)) return;
    regs.bank_select_written = 0;
    mapper114_mmc3_write(MMC3_BANK_DATA, value);
}

void mapper114_cpu_write(uint16_t address, uint8_t value) {
    if (address < 0x5000) return;
    switch (address & 0xE000) {
        case 0x8000: mmc3_cpu_write(MMC3_MIRRORING, value); break;
        case 0xA000: mapper114_select_bank(value); break;
        case 0xC000: mapper114_load_bank(value); break;
        case 0xE000:
            mmc3_cpu_write(address, value);
            if (mmc3_register(address) == MMC3_IRQ_ENABLE) load_and_restart_counter(value);
            break;
        default: mapper114_set_override(value);
    }
}

int mapper114_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper114_registers;
    return state_io(mode, file, regs.prg_override, regs.bank_select_written, regs.saved_prg_bank)
           || state_require((regs.prg_override | regs.bank_select_written) <= 1
                            && all_at_most(regs.saved_prg_bank, prg_8k_last))
           || mmc3_save_state(mode, file);
}

// Mapper 182: moved registers. The bank select is kept as written and translated when the data comes.

void mapper182_load_bank(uint8_t value) {
    const uint8_t written = mmc3_regs.bank_select;
    mmc3_regs.bank_select = mapper114_select_map[written];
    mmc3_cpu_write(MMC3_BANK_DATA, value);
    mmc3_regs.bank_select = written;
}

void mapper182_cpu_write(uint16_t address, uint8_t value) {
    switch (mmc3_register(address)) {
        case 0x8001: mmc3_cpu_write(MMC3_MIRRORING, value); break;
        case 0xA000: mmc3_cpu_write(MMC3_BANK_SELECT, value); break;
        case 0xC000: mapper182_load_bank(value); break;
        case 0xC001: load_and_restart_counter(value); break;
        case MMC3_IRQ_DISABLE:
        case MMC3_IRQ_ENABLE: mmc3_cpu_write(address, value); break;
        default: break;
    }
}

// Mapper 121: passwords at $8003 force banks into $C000 and $E000, and $5000-$5FFF answers a challenge.

struct Mapper121Registers {
    uint8_t prg_bank_8000;  // these two as the MMC3 would map them
    uint8_t prg_bank_c000;
    uint8_t override_c000;  // 0 for none
    uint8_t override_e000;
    uint8_t protection_latch;
};

Mapper121Registers mapper121_registers;

constexpr std::array<uint8_t, 4> mapper121_protection_values{0x00, 0x83, 0x42, 0x00};

void mapper121_take_password(uint8_t value) {
    auto& regs = mapper121_registers;
    switch (value) {
        case 0x20: regs.override_e000 = 0x13; break;
        case 0x26: regs.override_e000 = 0x08; break;
        case 0x28: regs.override_c000 = 0x0C; break;
        case 0x29: regs.override_e000 = 0x1B; break;
        case 0xAB: regs.override_e000 = 0x07; break;
        case 0xEC:
        case 0xEF: regs.override_e000 = 0x0D; break;
        case 0xFF: regs.override_e000 = 0x09; break;
        default: regs.override_c000 = regs.override_e000 = 0;
    }
}

void mapper121_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = mapper121_registers;
    if (address_in(address, 0x5000, 0x5FFF)) regs.protection_latch = mapper121_protection_values[value & 3];
    if (address < 0x8000) return;

    const uint8_t old_prg_mode = mmc3_regs.prg_mode;
    mmc3_cpu_write(address, value);
    switch (address & 0xE003) {
        case MMC3_BANK_SELECT:
            if (mmc3_regs.prg_mode == old_prg_mode) break;
            std::swap(regs.prg_bank_8000, regs.prg_bank_c000);
            prg_map_8k(PRG_8000, regs.prg_bank_8000);
            break;
        case MMC3_BANK_DATA:
            if (mmc3_regs.bank_select != 6) break;
            (mmc3_regs.prg_mode ? regs.prg_bank_c000 : regs.prg_bank_8000) = wrap_bank(value, prg_8k_last);
            break;
        case 0x8003: mapper121_take_password(value); break;
        default: return;
    }
    prg_map_8k(PRG_C000, regs.override_c000 ? regs.override_c000 : regs.prg_bank_c000);
    prg_map_8k(PRG_E000, regs.override_e000 ? regs.override_e000 : prg_8k_last);
}

uint8_t mapper121_cpu_read(uint16_t address, uint8_t value) {
    return address_in(address, 0x5000, 0x5FFF) ? mapper121_registers.protection_latch : value;
}

int mapper121_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper121_registers;
    return state_io(mode, file, regs.prg_bank_8000, regs.prg_bank_c000, regs.override_c000,
                    regs.override_e000, regs.protection_latch)
           || state_require(std::max(regs.prg_bank_8000, regs.prg_bank_c000) <= prg_8k_last
                            && is_one_of(regs.override_c000, {0, 0x0C})
                            && is_one_of(regs.override_e000, {0, 0x07, 0x08, 0x09, 0x0D, 0x13, 0x1B})
                            && is_one_of(regs.protection_latch, {0, 0x42, 0x83}))
           || mmc3_save_state(mode, file);
}

// Mapper 208: a 32 KB PRG register, and four cells that store what is written XORed with a key.

struct Mapper208Registers {
    uint8_t protection_index;
    std::array<uint8_t, 4> protection;
};

Mapper208Registers mapper208_registers;

// Bit 6 of the index chooses a constant; where bit 3 differs from it, four other bits are mixed in.
constexpr uint8_t mapper208_protection_key(uint8_t index) {
    const unsigned mixed = bit(index, 1) << 6 | bit(index, 0) << 4 | bit(index, 4) << 3 | bit(index, 7);
    return (bit(index, 6) ? 0x00 : 0x59) ^ (bit(index, 3) != bit(index, 6) ? mixed : 0);
}

void mapper208_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = mapper208_registers;
    switch (address & 0xF800) {
        case 0x4800: prg_map_32k(bit(value, 4) << 1 | bit(value, 0)); break;
        case 0x5000: regs.protection_index = value; break;
        case 0x5800:
            regs.protection[address & 3] = value ^ mapper208_protection_key(regs.protection_index);
            break;
        default:
            if (address >= 0x8000) mmc3_cpu_write(address, value);
    }
}

uint8_t mapper208_cpu_read(uint16_t address, uint8_t value) {
    return address_in(address, 0x5800, 0x5FFF) ? mapper208_registers.protection[address & 3] : value;
}

int mapper208_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper208_registers;
    return state_io(mode, file, regs.protection_index, regs.protection) || mmc3_save_state(mode, file);
}

}  // namespace

void mapper114_init() {
    mmc3_install(mapper114_cpu_write, bytes_of(mapper114_registers), mapper114_save_state);
    cart_info.hook_low_writes = 1;
    if (machine_powering_on()) mapper114_registers = {.saved_prg_bank = mapper_state.prg_bank};
}

void mapper182_init() { mmc3_install(mapper182_cpu_write); }

void mapper121_init() {
    mmc3_irq = {};  // by the reset button too
    mmc3_install(mapper121_cpu_write, bytes_of(mapper121_registers), mapper121_save_state);
    mapper_hooks.cpu_read = mapper121_cpu_read;
    cart_info.hook_low_writes = 1;
    if (!machine_powering_on()) return;
    mapper121_registers = {.prg_bank_8000 = mapper_state.prg_bank[PRG_8000],
                           .prg_bank_c000 = mapper_state.prg_bank[PRG_C000]};
}

void mapper208_init() {
    mmc3_irq = {};  // by the reset button too
    mmc3_install(mapper208_cpu_write, bytes_of(mapper208_registers), mapper208_save_state);
    mapper_hooks.cpu_read = mapper208_cpu_read;
    cart_info.hook_low_writes = 1;
    if (!machine_powering_on()) return;
    mapper208_registers = {};
    mmc3_regs.prg_mode = PRG_C000;
}
