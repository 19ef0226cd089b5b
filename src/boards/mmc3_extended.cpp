// Relatives of the MMC3 with a ninth CHR bank bit (mappers 115 and 12) or a counter of their own (117, 183).

#include <algorithm>

#include "boards/glue.h"
#include "cartridge/mmc3.h"

namespace {

// The 1 KB bank of each CHR window. R0 and R1 keep their low bit here, so a second window can reach 256.
using ChrBanks = std::array<uint16_t, 8>;
constexpr ChrBanks POWER_ON_CHR_BANKS{0, 1, 2, 3, 4, 5, 6, 7};
constexpr unsigned HIGHEST_CHR_BANK = 256;

// The MMC3's CHR side, with bank bit 8 supplied by the board for each pattern table.
struct NineBitChr {
    ChrBanks& banks;
    std::array<unsigned, 2> high;

    void map(unsigned window) const { chr_map_1k(window, ((high[window / 4] << 8) + banks[window]) & 0x1FF); }

    void map_all() const {
        for (unsigned window = 0; window < banks.size(); ++window) map(window);
    }

    void load(unsigned window, unsigned bank) const {
        banks[window] = bank;
        map(window);
    }

    // A write to the MMC3, whose CHR registers are taken over.
    void write(uint16_t address, uint8_t value) const {
        if (mmc3_register(address) == MMC3_BANK_DATA && mmc3_regs.bank_select <= 5) {
            const unsigned window = mmc3_chr_window(mmc3_regs.bank_select);
            load(window, value);
            if (mmc3_regs.bank_select <= 1) load(window + 1, value + 1);
            return;
        }
        const uint8_t old_chr_mode = mmc3_regs.chr_mode;
        mmc3_cpu_write(address, value);
        if (mmc3_regs.chr_mode == old_chr_mode) return;
        std::rotate(banks.begin(), banks.begin() + CHR_1000, banks.end());
        map_all();
    }
};

// Mapper 115: $6000 can put one 32 KB bank in place of the MMC3's, and $6001 holds the ninth CHR bit.

struct Mapper115Registers {
    uint8_t override_mode;  // 0 or 0x80
    uint8_t override_bank;
    std::array<uint8_t, 4> saved_prg_bank;  // under the override: the banks that the MMC3's registers give
    uint8_t chr_high;
    ChrBanks chr_bank;
};

Mapper115Registers mapper115_registers;

NineBitChr mapper115_chr() {
    auto& regs = mapper115_registers;
    return {regs.chr_bank, {bit(regs.chr_high, 0), bit(regs.chr_high, 0)}};
}

// The MMC3's PRG banks, set aside while the override shows its 32 KB bank, come back when it ends. A ROM of
// 16 KB has no 32 KB bank, and shows the MMC3's banks throughout.
void mapper115_set_override(uint8_t mode, uint8_t bank) {
    auto& regs = mapper115_registers;
    const bool was_on = regs.override_mode;
    regs.override_mode = mode;
    regs.override_bank = bank;
    if (mode) {
        if (!was_on) regs.saved_prg_bank = mapper_state.prg_bank;
        prg_map_32k(bank);
    } else if (was_on) {
        mapper_state.prg_bank = regs.saved_prg_bank;
        prg_update_pages();
    }
}

// Under the override the MMC3 goes on moving its PRG banks, out of sight.
void mapper115_write_overridden(uint16_t address, uint8_t value) {
    auto& regs = mapper115_registers;
    mapper_state.prg_bank = regs.saved_prg_bank;
    mapper115_chr().write(address, value);
    regs.saved_prg_bank = mapper_state.prg_bank;
    prg_map_32k(regs.override_bank);
}

void mapper115_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = mapper115_registers;
    if (address >= 0x8000 && regs.override_mode) {
        mapper115_write_overridden(address, value);
    } else if (address >= 0x8000) {
        mapper115_chr().write(address, value);
    } else if (address == 0x6000) {
        mapper115_set_override(value & 0x80, (value & 0x7F) >> 1);
    } else if (address == 0x6001 && value != regs.chr_high) {
        regs.chr_high = value;
        mapper115_chr().map_all();
    }
}

int mapper115_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper115_registers;
    const auto power_on = [&] { regs.override_mode = 0; };
    return state_io(mode, file, regs.override_bank, regs.saved_prg_bank, regs.chr_high, regs.chr_bank)
           || state_require(regs.override_bank <= 0x3F && all_at_most(regs.saved_prg_bank, prg_8k_last)
                            && all_at_most(regs.chr_bank, HIGHEST_CHR_BANK))
           || mmc3_save_state(mode, file) || state_io_since_version2(mode, file, power_on, regs.override_mode)
           || state_require(only_bits(regs.override_mode, 0x80));
}

// Mapper 12: $4100-$7FFF holds the ninth CHR bit of each pattern table, and always reads as 1.

struct Mapper12Registers {
    ChrBanks chr_bank;
    uint8_t chr_high;
};

Mapper12Registers mapper12_registers;

NineBitChr mapper12_chr() {
    auto& regs = mapper12_registers;
    return {regs.chr_bank, {bit(regs.chr_high, 0), bit(regs.chr_high, 4)}};
}

void mapper12_cpu_write(uint16_t address, uint8_t value) {
    if (address >= 0x8000) {
        mapper12_chr().write(address, value);
    } else if (address >= 0x4100 && value != mapper12_registers.chr_high) {
        mapper12_registers.chr_high = value;
        mapper12_chr().map_all();
    }
}

uint8_t mapper12_cpu_read(uint16_t /*address*/, uint8_t /*value*/) { return 1; }

int mapper12_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper12_registers;
    return state_io(mode, file, regs.chr_bank, regs.chr_high)
           || state_require(all_at_most(regs.chr_bank, HIGHEST_CHR_BANK)) || mmc3_save_state(mode, file);
}

// Mapper 117: a register for every window, and a one-shot counter of A12 rises. The counter borrows the
// MMC3's record, where `reload` holds its start value.

constexpr uint8_t MAPPER117_IRQ_DELAY = 2;

uint8_t mapper117_irq_delay;

void mapper117_cpu_write(uint16_t address, uint8_t value) {
    if (address_in(address, 0x8000, 0x8003)) prg_map_8k(address & 3, value);
    if (address_in(address, 0xA000, 0xA007)) chr_map_1k(address & 7, value);
    switch (address) {
        case 0xC001: mmc3_irq.reload = value; break;
        case 0xC002: cpu_irq_clear(IRQ_MAPPER); break;
        case 0xC003: mmc3_irq.counter = mmc3_irq.reload; break;
        case 0xD000: set_mirroring_horizontal_if(bit(value, 0)); break;
        case 0xE000: mmc3_irq.enabled = bit(value, 0); break;
        default: break;
    }
}

void mapper117_a12_rise() {
    if (!mmc3_irq.enabled || mmc3_irq.counter == 0) return;
    if (--mmc3_irq.counter == 0) mapper117_irq_delay = MAPPER117_IRQ_DELAY;
}

void mapper117_cpu_cycle() { step_irq_delay(mapper117_irq_delay); }

int mapper117_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, mapper117_irq_delay)
           || state_require(mapper117_irq_delay <= MAPPER117_IRQ_DELAY);
}

// Mapper 183: CHR registers loaded by nibbles, and a counter that takes 114 CPU cycles for a scanline.

constexpr uint8_t MAPPER183_LINE_CYCLES = 114;

struct Mapper183Registers {
    uint8_t irq_enable;
    uint8_t prescaler;
    uint8_t irq_counter;
    uint8_t irq_delay;
    std::array<uint8_t, 8> chr_bank;
};

Mapper183Registers mapper183_registers;

void mapper183_write_chr(uint16_t address, uint8_t value) {
    const unsigned window = ((address - 0x3000) >> 11 | address >> 3) & 7;
    chr_load_nibble(mapper183_registers.chr_bank, window, bit(address, 2), value);
}

void mapper183_write_irq(uint16_t address, uint8_t value) {
    auto& regs = mapper183_registers;
    if (!bit(address, 3)) {
        regs.irq_counter = with_nibble(regs.irq_counter, bit(address, 2), value);
    } else if (!bit(address, 2)) {
        regs.irq_enable = value;
        if (value != 0) return;
        regs.prescaler = 0;
        cpu_irq_clear(IRQ_MAPPER);
    }
}

void mapper183_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF80C) {
        case 0x8800: prg_map_8k(PRG_8000, value); break;
        case 0x9800: set_mirroring_vh01(value); break;
        case 0xA000: prg_map_8k(PRG_C000, value); break;
        case 0xA800: prg_map_8k(PRG_A000, value); break;
        default:
            if (address_in(address, 0xB000, 0xEFFF)) mapper183_write_chr(address, value);
            if (address >= 0xF000) mapper183_write_irq(address, value);
    }
}

uint8_t mapper183_cpu_read(uint16_t address, uint8_t value) {
    return address >= 0x6000 ? prg_rom_byte(0, address) : value;
}

void mapper183_cpu_cycle() {
    auto& regs = mapper183_registers;
    step_irq_delay(regs.irq_delay);
    if (++regs.prescaler < MAPPER183_LINE_CYCLES) return;
    regs.prescaler = 0;
    if (regs.irq_enable && ++regs.irq_counter == 0) regs.irq_delay = 1;
}

int mapper183_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper183_registers;
    return state_io(mode, file, regs.irq_enable, regs.prescaler, regs.irq_counter, regs.irq_delay,
                    regs.chr_bank)
           || state_require(regs.prescaler < MAPPER183_LINE_CYCLES && regs.irq_delay <= 1
                            && all_at_most(regs.chr_bank, chr_1k_last));
}

}  // namespace

// Unlike the MMC3, the next three lose their counter to the reset button too.

void mapper115_init() {
    mmc3_irq = {};
    mmc3_install(mapper115_cpu_write, bytes_of(mapper115_registers), mapper115_save_state);
    cart_info.hook_low_writes = 1;
    if (machine_powering_on()) mapper115_registers = {.chr_bank = POWER_ON_CHR_BANKS};
}

void mapper12_init() {
    mmc3_irq = {};
    mmc3_install(mapper12_cpu_write, bytes_of(mapper12_registers), mapper12_save_state);
    mapper_hooks.cpu_read = mapper12_cpu_read;
    cart_info.hook_low_writes = 1;
    if (machine_powering_on()) mapper12_registers = {.chr_bank = POWER_ON_CHR_BANKS};
}

void mapper117_init() {
    mmc3_irq = {};
    mapper117_irq_delay = 0;
    mmc3_install_counter();
    mapper_hooks.cpu_write = mapper117_cpu_write;
    mapper_hooks.a12_rise = mapper117_a12_rise;
    mapper_hooks.cpu_cycle = mapper117_cpu_cycle;
    mapper_set_registers(bytes_of(mapper117_irq_delay), mapper117_save_state);
}

void mapper183_init() {
    mapper_hooks.cpu_write = mapper183_cpu_write;
    mapper_hooks.cpu_read = mapper183_cpu_read;
    mapper_hooks.cpu_cycle = mapper183_cpu_cycle;
    mapper_set_registers(bytes_of(mapper183_registers), mapper183_save_state);
    if (machine_powering_on()) mapper183_registers = {};
    // Every reset puts the CHR registers back to 0-7, and the windows follow them.
    auto& banks = mapper183_registers.chr_bank;
    for (unsigned window = 0; window < banks.size(); ++window) {
        banks[window] = window;
        chr_map_1k(window, window);
    }
}
