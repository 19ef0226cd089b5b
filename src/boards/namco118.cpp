// The Namco 118 and its rewirings: even addresses select a register, odd addresses load it.

#include "boards/board.h"

namespace {

// Mappers 88, 95, 154 and 206

uint8_t namco118_bank_select;

void write_chr_register(unsigned index, uint8_t value) {
    if (board_type == NAMCO_95) nametable_map_ciram(index >> 1, bit(value, 5));
    if (index < 2) {
        chr_map_2k(2 * index, value >> 1);
    } else {
        // PPU A12 is also A16 of the CHR ROM, on boards that have that much.
        chr_map_1k(index + 2, value | 0x40);
    }
}

void namco118_cpu_write(uint16_t address, uint8_t value) {
    if (!bit(address, 0)) {
        namco118_bank_select = value & 7;
        if (board_type == NAMCO_154) set_mirroring_single_page(bit(value, 6));
    } else if (namco118_bank_select < 6) {
        write_chr_register(namco118_bank_select, value);
    } else {
        prg_map_8k(namco118_bank_select == 6 ? PRG_8000 : PRG_A000, value);
    }
}

int namco118_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, namco118_bank_select) || state_require(namco118_bank_select <= 7);
}

// Mapper 76: the four 1 KB registers select 2 KB each.

struct Mapper76Registers {
    uint8_t bank_select;
    uint8_t prg_mode;  // the window of register 6: PRG_8000 or PRG_C000
};

Mapper76Registers mapper76_registers;

void mapper76_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = mapper76_registers;
    if (!bit(address, 0)) {
        regs.bank_select = value & 7;
        regs.prg_mode = bit(value, 6) ? PRG_C000 : PRG_8000;
    } else if (regs.bank_select >= 6) {
        prg_map_8k(regs.bank_select == 6 ? regs.prg_mode : PRG_A000, value);
    } else if (regs.bank_select >= 2) {
        chr_map_2k(2 * (regs.bank_select - 2), value);
    }
}

int mapper76_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper76_registers;
    return state_io(mode, file, regs.bank_select, regs.prg_mode)
           || state_require(regs.bank_select <= 7 && only_bits(regs.prg_mode, PRG_C000));
}

void mapper76_init() {
    mapper_hooks.cpu_write = mapper76_cpu_write;
    mapper_set_registers(bytes_of(mapper76_registers), mapper76_save_state);
    if (machine_powering_on()) mapper76_registers = {};
}

}  // namespace

void namco118_init() {
    if (board_type == NAMCO_76) return mapper76_init();

    mapper_hooks.cpu_write = namco118_cpu_write;
    mapper_set_registers(bytes_of(namco118_bank_select), namco118_save_state);
    if (!machine_powering_on()) return;
    namco118_bank_select = 0;
    // Mapper 154's select register also chooses the page, and keeps it through the reset button.
    if (board_type == NAMCO_154) set_mirroring(MIRROR_SINGLE_PAGE0);
}
