// Sunsoft-1 (mapper 184), Sunsoft-2 (93 and 89), Sunsoft-3 (67) and Sunsoft-4 (68).

#include "boards/board.h"

namespace {

// Sunsoft-1: one latch at $6000-$7FFF selects two 4 KB CHR banks.
void sunsoft1_cpu_write(uint16_t address, uint8_t value) {
    if ((address & 0xE000) != 0x6000) return;
    chr_map_4k(CHR_0000, value & 15);
    chr_map_4k(CHR_1000, value >> 4);
}

// Sunsoft-2: one latch, CPPP MCCC, selects 16 KB of PRG, 8 KB of CHR and on some boards the nametable.
void sunsoft2_cpu_write(uint16_t /*address*/, uint8_t value) {
    if (board_type == SUNSOFT2_SINGLE_SCREEN) set_mirroring_single_page(bit(value, 3));
    prg_map_16k(PRG_8000, (value >> 4) & 7);
    chr_map_8k(bit(value, 7) << 3 | (value & 7));
}

// Sunsoft-3 and Sunsoft-4 keep their four 2 KB CHR registers $1000 apart, from $8000.
void write_chr_register(uint16_t address, uint8_t value) { chr_map_2k(2 * ((address >> 12) & 3), value); }

// Sunsoft-3: a one-shot 16-bit counter of CPU cycles.

struct Sunsoft3Registers {
    uint8_t enabled;
    uint8_t toggle;  // the counter's high byte has been written and the low byte comes next
    uint16_t counter;
    uint8_t delay;
};

Sunsoft3Registers sunsoft3_registers;

void sunsoft3_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = sunsoft3_registers;
    switch (address & 0xF800) {
        case 0x8800:
        case 0x9800:
        case 0xA800:
        case 0xB800: write_chr_register(address, value); break;
        case 0xC000:
        case 0xC800:
            regs.toggle ^= 1;
            regs.counter = regs.toggle ? value << 8 | (regs.counter & 0xFF) : (regs.counter & 0xFF00) | value;
            break;
        case 0xD800:
            regs.enabled = value & 0x10;
            regs.toggle = 0;
            cpu_irq_clear(IRQ_MAPPER);
            break;
        case 0xE800: set_mirroring_vh01(value); break;
        case 0xF800: prg_map_16k(PRG_8000, value); break;
        default: break;
    }
}

void sunsoft3_cpu_cycle() {
    auto& regs = sunsoft3_registers;
    step_irq_delay(regs.delay);
    if (regs.enabled && regs.counter != 0 && --regs.counter == 0) {
        regs.enabled = 0;
        regs.counter = 0xFFFF;
        regs.delay = 1;
    }
}

int sunsoft3_save_state(StateIoMode mode, FILE* file) {
    auto& regs = sunsoft3_registers;
    return state_io(mode, file, regs.enabled, regs.toggle, regs.counter, regs.delay)
           || state_require(only_bits(regs.enabled, 0x10) && regs.toggle <= 1 && regs.delay <= 1);
}

void sunsoft3_init() {
    mapper_hooks.cpu_write = sunsoft3_cpu_write;
    mapper_hooks.cpu_cycle = sunsoft3_cpu_cycle;
    mapper_set_registers(bytes_of(sunsoft3_registers), sunsoft3_save_state);
    if (machine_powering_on()) sunsoft3_registers = {};
}

// Sunsoft-4: its two nametables can be pages of CHR ROM, from the second 128 KB.

constexpr GameQuirk SUNSOFT4_BATTERY = 8;

struct Sunsoft4Registers {
    std::array<uint32_t, 2> nametable_offset;  // in bytes, not yet wrapped into CHR memory
    uint8_t chr_nametables;
    uint8_t nametable_mode;
};

Sunsoft4Registers sunsoft4_registers;

constexpr uint32_t nametable_offset_of(uint8_t value) { return (value | 0x80) * KB; }
constexpr bool is_nametable_offset(uint32_t offset) { return offset == nametable_offset_of(offset / KB); }

void sunsoft4_update_nametables() {
    const auto& regs = sunsoft4_registers;
    if (!regs.chr_nametables) {
        set_mirroring_vh01(regs.nametable_mode);
        return;
    }
    constexpr uint8_t layouts[4][4] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    for (unsigned window = 0; window < 4; window++) {
        nametable_map_chr(window, regs.nametable_offset[layouts[regs.nametable_mode][window]] / KB);
    }
}

void sunsoft4_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = sunsoft4_registers;
    switch (address & 0xF000) {
        case 0xC000:
        case 0xD000:
            regs.nametable_offset[bit(address, 12)] = nametable_offset_of(value);
            sunsoft4_update_nametables();
            break;
        case 0xE000:
            regs.nametable_mode = value & 3;
            regs.chr_nametables = value & 0x10;
            sunsoft4_update_nametables();
            break;
        case 0xF000: prg_map_16k(PRG_8000, value); break;
        default: write_chr_register(address, value);
    }
}

int sunsoft4_save_state(StateIoMode mode, FILE* file) {
    auto& regs = sunsoft4_registers;
    if (state_io(mode, file, regs.nametable_offset, regs.nametable_mode, regs.chr_nametables)
        || state_require(is_nametable_offset(regs.nametable_offset[0])
                         && is_nametable_offset(regs.nametable_offset[1]) && regs.nametable_mode <= 3
                         && only_bits(regs.chr_nametables, 0x10))) {
        return 1;
    }
    if (mode == STATE_IO_LOAD && regs.chr_nametables) sunsoft4_update_nametables();
    return 0;
}

void sunsoft4_init() {
    mapper_hooks.cpu_write = sunsoft4_cpu_write;
    mapper_set_registers(bytes_of(sunsoft4_registers), sunsoft4_save_state);
    if (machine_powering_on()) {
        sunsoft4_registers = {.nametable_offset = {nametable_offset_of(0), nametable_offset_of(0)}};
        set_mirroring(mapper_state.mirroring);  // takes the windows off CHR ROM
    }
    if (cart_info.quirk == SUNSOFT4_BATTERY) cart_info.prg_ram_pages = cart_info.battery_pages = 1;
}

}  // namespace

void sunsoft_init() {
    switch (board_type) {
        case SUNSOFT1:
            mapper_hooks.cpu_write = sunsoft1_cpu_write;
            cart_info.hook_low_writes = 1;
            break;
        case SUNSOFT3: sunsoft3_init(); break;
        case SUNSOFT4: sunsoft4_init(); break;
        default: mapper_hooks.cpu_write = sunsoft2_cpu_write;
    }
}
