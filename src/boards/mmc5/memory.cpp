// MMC5: what the CPU's and the PPU's windows show.

#include <algorithm>

#include "boards/mmc5/mmc5.h"

namespace {

auto& regs = mmc5_registers;

enum Mmc5Variant : BoardVariant {
    EKROM = 2,  // 8 KB of RAM with a battery
    ETROM = 4,  // two chips of 8 KB, the first with a battery
    EWROM = 5,  // 32 KB with a battery
};

enum PrgRamConfig : uint8_t { RAM_NONE, RAM_8K, RAM_16K, RAM_32K };
PrgRamConfig mmc5_prg_ram_config;

// The page of PRG RAM behind each RAM bank number. Bit 2 of the number selects one of two chips.
constexpr uint8_t ABSENT = 6;
constexpr std::array<std::array<uint8_t, 8>, 4> mmc5_prg_ram_layout{{
    {ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT, ABSENT},
    {0, 0, 0, 0, ABSENT, ABSENT, ABSENT, ABSENT},
    {0, 0, 0, 0, 1, 1, 1, 1},
    {0, 1, 2, 3, ABSENT, ABSENT, ABSENT, ABSENT},
}};

void fit_prg_ram(PrgRamConfig config, uint8_t pages, uint8_t battery_pages) {
    mmc5_prg_ram_config = config;
    cart_info.prg_ram_pages = pages;
    cart_info.battery_pages = battery_pages;
    cart_info.battery_first_page = 0;
}

unsigned prg_ram_page_of(unsigned bank) { return mmc5_prg_ram_layout[mmc5_prg_ram_config][bank & 7]; }

// Where no chip answers, the window keeps what it showed.
void select_ram(unsigned window, unsigned bank) {
    const unsigned page = prg_ram_page_of(bank);
    if (page != ABSENT) regs.prg_window[window] = {.is_ram = 1, .ram_offset = uint32_t(page * 8 * KB)};
}

constexpr uint8_t PRG_ROM_BIT = 0x80;

// The registers count in 8 KB whatever the mode.
constexpr unsigned rom_bank(uint8_t value) { return value & 0x7F; }

void select_8k(unsigned window, uint8_t value) {
    if (value & PRG_ROM_BIT) {
        prg_map_8k(window, rom_bank(value));
        regs.prg_window[window] = {};
    } else {
        select_ram(window, value);
    }
}

void select_16k(unsigned window, uint8_t value) {
    if (value & PRG_ROM_BIT) {
        prg_map_16k(window, rom_bank(value) >> 1);
        regs.prg_window[window] = regs.prg_window[window + 1] = {};
    } else {
        select_ram(window, value);
        select_ram(window + 1, value + 1);
    }
}

void select_32k(uint8_t value) {
    if (cart_info.prg_16k_count < 2) return;
    prg_map_32k(rom_bank(value) >> 2);
    regs.prg_window = {};
}

// Each bank comes from the register of its last 1 KB.
void map_chr(const std::array<uint16_t, 8>& banks) {
    switch (regs.chr_mode) {
        case 0: chr_map_8k(banks[7]); break;
        case 1:
            for (unsigned window = 0; window < 8; window += 4) chr_map_4k(window, banks[window + 3]);
            break;
        case 2:
            for (unsigned window = 0; window < 8; window += 2) chr_map_2k(window, banks[window + 1]);
            break;
        default:
            for (unsigned window = 0; window < 8; ++window) chr_map_1k(window, banks[window]);
    }
}

}  // namespace

void mmc5_configure_prg_ram() {
    // An image that the database does not know, but whose header declares a battery, gets the smallest RAM.
    const bool unknown_with_battery = cart_info.variant == VARIANT_NONE && cart_info.battery_pages != 0;
    switch (unknown_with_battery ? BoardVariant{EKROM} : cart_info.variant) {
        case EKROM: return fit_prg_ram(RAM_8K, 1, 1);
        case ETROM: return fit_prg_ram(RAM_16K, 2, 1);
        case EWROM: return fit_prg_ram(RAM_32K, 4, 4);
        default: return fit_prg_ram(RAM_NONE, 0, 0);
    }
}

void mmc5_select_prg_ram(uint8_t value) {
    const unsigned page = prg_ram_page_of(value);
    if (page != ABSENT) prg_ram_map(page);
}

void mmc5_update_prg() {
    const uint8_t last = regs.prg_reg[3] | PRG_ROM_BIT;  // the vectors always come from ROM
    switch (regs.prg_mode) {
        case 0: select_32k(last); break;
        case 1:
            select_16k(PRG_8000, regs.prg_reg[1]);
            select_16k(PRG_C000, last);
            break;
        case 2:
            select_16k(PRG_8000, regs.prg_reg[1]);
            select_8k(PRG_C000, regs.prg_reg[2]);
            select_8k(PRG_E000, last);
            break;
        default:
            for (unsigned window = PRG_8000; window < PRG_E000; ++window)
                select_8k(window, regs.prg_reg[window]);
            select_8k(PRG_E000, last);
    }
    mmc5_map_prg_ram_windows();
}

void mmc5_map_prg_ram_windows() {
    for (unsigned window = 0; window < 4; ++window) {
        const Mmc5PrgWindow& source = regs.prg_window[window];
        if (source.is_ram) prg_map_ram(window, source.ram_offset / (8 * KB));
    }
}

void mmc5_write_prg_window(uint16_t address, uint8_t value) {
    const Mmc5PrgWindow& window = regs.prg_window[(address >> 13) & 3];
    if (window.is_ram && cpu.prg_ram_writable) prg_ram[window.ram_offset + (address & 0x1FFF)] = value;
}

void mmc5_apply_chr_set_a() { map_chr(regs.chr_set_a); }

// Set B has only four registers, and the two halves of the pattern space show the same banks.
void mmc5_apply_chr_set_b() {
    const auto& b = regs.chr_set_b;
    map_chr({b[0], b[1], b[2], b[3], b[0], b[1], b[2], b[3]});
}

void mmc5_map_nametable(unsigned window) {
    switch (regs.nametable_mode[window]) {
        case NAMETABLE_EXRAM: return nametable_map_ram(window, regs.exram);
        case NAMETABLE_FILL: return nametable_map_ram(window, regs.fill_page);
        default: return nametable_map_ciram(window, regs.nametable_mode[window]);
    }
}

void mmc5_update_fill_page() {
    auto* attributes = std::fill_n(regs.fill_page.begin(), ATTRIBUTE_TABLE, regs.fill_tile);
    std::fill(attributes, regs.fill_page.end(), mmc5_fill_attribute[regs.fill_color]);
}
