// The UxROM family (mappers 2, 94 and 180), which switches one 16 KB PRG window, and three more boards of
// one latch: mappers 15, 99 and 108.

#include "boards/board.h"

namespace {

void uxrom_cpu_write_no_conflict(uint16_t /*address*/, uint8_t value) { prg_map_16k(PRG_8000, value & 15); }

void uxrom_cpu_write(uint16_t address, uint8_t value) {
    prg_map_16k(PRG_8000, with_bus_conflict(address, value) & 15);
}

void un1rom_cpu_write(uint16_t address, uint8_t value) {
    prg_map_16k(PRG_8000, (with_bus_conflict(address, value) >> 2) & 15);
}

void mapper180_cpu_write(uint16_t /*address*/, uint8_t value) { prg_map_16k(PRG_C000, value); }

// Mapper 15, a multicart: the address chooses the PRG layout of the game.
void mapper15_cpu_write(uint16_t address, uint8_t value) {
    set_mirroring_horizontal_if(bit(value, 6));
    const unsigned bank = wrap_bank(value & 0x3F, prg_16k_last);
    prg_map_16k(PRG_8000, bank);
    switch (address & 3) {
        case 0: prg_map_16k(PRG_C000, bank + 1); break;
        case 1: prg_map_16k(PRG_C000, prg_16k_last); break;
        case 2:
            for (unsigned window = 0; window < 4; window++)
                prg_map_8k(window, (value & 0x3F) << 1 | bit(value, 7));
            break;
        default: prg_map_16k(PRG_C000, bank);
    }
}

// Mapper 99: the banks follow the spare output bits of the controller strobe.
void mapper99_strobe_write(uint8_t value) {
    prg_map_8k(PRG_8000, value & 4);
    chr_map_8k(value >> 2);
}

// Mapper 108: a switchable 8 KB of PRG ROM at $6000, under a fixed 32 KB.

struct Mapper108Registers {
    uint32_t prg_window_offset;
};

Mapper108Registers mapper108_registers;

void mapper108_cpu_write(uint16_t address, uint8_t value) {
    if (address == 0x8FFF) mapper108_registers.prg_window_offset = wrap_bank(value, prg_8k_last) * 8 * KB;
}

uint8_t mapper108_cpu_read(uint16_t address, uint8_t value) {
    return address >= 0x6000 ? prg_rom_byte(mapper108_registers.prg_window_offset / (8 * KB), address)
                             : value;
}

int mapper108_save_state(StateIoMode mode, FILE* file) {
    uint32_t& offset = mapper108_registers.prg_window_offset;
    return state_io(mode, file, offset)
           || state_require(only_bits(offset, 0xFF * 8 * KB) && offset < prg_rom.size());
}

}  // namespace

void uxrom_init() {
    switch (board_type) {
        case UXROM_NO_CONFLICT: mapper_hooks.cpu_write = uxrom_cpu_write_no_conflict; break;
        case UN1ROM: mapper_hooks.cpu_write = un1rom_cpu_write; break;
        case UXROM_UPPER: mapper_hooks.cpu_write = mapper180_cpu_write; break;
        default: mapper_hooks.cpu_write = uxrom_cpu_write;
    }
}

void mapper15_init() {
    mapper_hooks.cpu_write = mapper15_cpu_write;
    prg_map_32k(0);  // the reset button returns to the menu too
}

// Only $8000 follows the strobe: the banks after it are fixed.
void mapper99_init() {
    mapper_hooks.strobe_write = mapper99_strobe_write;
    if (machine_powering_on()) prg_map_8k(PRG_8000, 0);
    for (const unsigned window : {PRG_A000, PRG_C000, PRG_E000}) prg_map_8k(window, window);
}

void mapper108_init() {
    mapper_hooks.cpu_write = mapper108_cpu_write;
    mapper_hooks.cpu_read = mapper108_cpu_read;
    mapper_set_registers(bytes_of(mapper108_registers), mapper108_save_state);
    cart_info.prg_ram_pages = cart_info.battery_pages = 0;
    if (machine_powering_on()) mapper108_registers = {};
    prg_map_32k(prg_32k_last);  // fixed
}
