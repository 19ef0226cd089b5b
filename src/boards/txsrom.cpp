// Two MMC3 boards with another use for a CHR address line. On TxSROM (mapper 118) bit 7 of a CHR bank
// chooses a nametable page; on TQROM (119) bit 6 chooses 8 KB of CHR RAM in place of the ROM.

#include "boards/txsrom.h"

#include "boards/board.h"
#include "cartridge/mmc3.h"

namespace {

constexpr uint8_t IRQ_DELAY = 1;

struct ChrRamWindow {
    uint32_t is_ram;
    uint32_t ram_offset;
};

struct TxsromRegisters {
    uint8_t delay;
    std::array<ChrRamWindow, 8> chr_ram_map;  // these two on TQROM only
    std::array<uint8_t, 8 * KB> chr_ram;
};

TxsromRegisters txsrom_registers;
auto& regs = txsrom_registers;

void txsrom_cpu_write(uint16_t address, uint8_t value) {
    if (mmc3_register(address) == MMC3_MIRRORING) return;
    if (mmc3_register(address) == MMC3_BANK_DATA) {
        txsrom_select_nametables(mmc3_regs.bank_select, mmc3_regs.chr_mode, value);
    }
    mmc3_cpu_write(address, value);
}

void map_chr_ram_windows() {
    for (unsigned window = 0; window < regs.chr_ram_map.size(); window++) {
        const ChrRamWindow& entry = regs.chr_ram_map[window];
        if (entry.is_ram) chr_map_ram(window, std::span(regs.chr_ram).subspan(entry.ram_offset).first<KB>());
    }
}

void tqrom_write_chr_register(unsigned reg, uint8_t value) {
    const bool is_ram = bit(value, 6);
    const unsigned count = reg < 2 ? 2 : 1;
    const unsigned first_page = value & (reg < 2 ? 6 : 7);
    for (unsigned i = 0; i < count; i++) {
        const uint32_t offset = (first_page + i) * KB;
        regs.chr_ram_map[mmc3_chr_window(reg) + i] = is_ram ? ChrRamWindow{1, offset} : ChrRamWindow{};
    }
    if (is_ram) {
        map_chr_ram_windows();
    } else {
        mmc3_cpu_write(MMC3_BANK_DATA, value);
    }
}

void tqrom_cpu_write(uint16_t address, uint8_t value) {
    if (mmc3_register(address) == MMC3_BANK_DATA && mmc3_regs.bank_select <= 5) {
        tqrom_write_chr_register(mmc3_regs.bank_select, value);
        return;
    }
    const uint8_t old_chr_mode = mmc3_regs.chr_mode;
    mmc3_cpu_write(address, value);
    if (mmc3_regs.chr_mode != old_chr_mode) {
        auto& map = regs.chr_ram_map;
        std::swap_ranges(map.begin(), map.begin() + 4, map.begin() + 4);
    }
}

// An image without CHR ROM has RAM on both sides of bit 6.
void tqrom_chr_write(uint16_t address, uint8_t value) {
    if (regs.chr_ram_map[(address >> 10) & 7].is_ram || mapper_state.chr_is_ram) chr_byte(address) = value;
}

void txsrom_a12_rise() {
    if (mmc3_step_counter()) regs.delay = IRQ_DELAY;
}

void txsrom_cpu_cycle() { step_irq_delay(regs.delay); }

int tqrom_save_chr_ram(StateIoMode mode, FILE* file) {
    for (ChrRamWindow& entry : regs.chr_ram_map) {
        if (state_io(mode, file, entry.is_ram, entry.ram_offset)
            || state_require(entry.is_ram <= 1 && only_bits(entry.ram_offset, entry.is_ram ? 7 * KB : 0))) {
            return 1;
        }
    }
    if (mode == STATE_IO_LOAD) map_chr_ram_windows();
    return state_io(mode, file, regs.chr_ram);
}

int txsrom_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.delay) || state_require(regs.delay <= IRQ_DELAY)
           || (board_type == TQROM && tqrom_save_chr_ram(mode, file)) || mmc3_save_state(mode, file);
}

}  // namespace

void txsrom_select_nametables(unsigned reg, bool chr_swapped, uint8_t value) {
    const unsigned page = !bit(value, 7);
    if (reg < 2 && !chr_swapped) {
        nametable_map_ciram(2 * reg, page);
        nametable_map_ciram(2 * reg + 1, page);
    } else if (reg >= 2 && reg <= 5 && chr_swapped) {
        nametable_map_ciram(reg - 2, page);
    }
}

void txsrom_init() {
    mmc3_irq = {};
    mmc3_install(board_type == TQROM ? tqrom_cpu_write : txsrom_cpu_write, bytes_of(regs), txsrom_save_state);
    mapper_hooks.a12_rise = txsrom_a12_rise;
    mapper_hooks.cpu_cycle = txsrom_cpu_cycle;
    if (board_type == TQROM) mapper_hooks.chr_write = tqrom_chr_write;
    if (board_type == TXSROM_BATTERY) cart_info.prg_ram_pages = cart_info.battery_pages = 1;

    regs.delay = 0;
    if (machine_powering_on()) {
        regs.chr_ram_map = {};
        regs.chr_ram = {};
    }
}
