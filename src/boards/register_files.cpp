// Boards with a handful of registers and no counter: mappers 112, 193, 120, 156 and 186.

#include "boards/glue.h"

namespace {

// Mapper 112: an index and a data register for two PRG and six CHR banks, and one more bit for each of those.

struct Mapper112Registers {
    uint8_t index;
    uint8_t chr_high;                // bits 2-7 are the top bits of the six CHR banks
    uint8_t control;                 // bit 0: horizontal mirroring; bit 1: chr_high counts
    std::array<uint8_t, 6> chr_reg;  // two banks of 2 KB, then four of 1 KB
};

Mapper112Registers mapper112_registers;

void mapper112_update_chr() {
    const auto& regs = mapper112_registers;
    const unsigned high = bit(regs.control, 1) ? regs.chr_high : 0;
    chr_map_2k(CHR_0000, bit(high, 2) << 7 | regs.chr_reg[0]);
    chr_map_2k(CHR_0800, bit(high, 3) << 7 | regs.chr_reg[1]);
    for (unsigned window = CHR_1000; window <= CHR_1C00; ++window) {
        chr_map_1k(window, bit(high, window) << 8 | regs.chr_reg[window - 2]);
    }
}

void mapper112_cpu_write(uint16_t address, uint8_t value) {
    auto& regs = mapper112_registers;
    switch (address & 0xE001) {
        case 0x8000: regs.index = value & 7; return;
        case 0xA000:
            if (regs.index <= 1) return prg_map_8k(regs.index, value);
            regs.chr_reg[regs.index - 2] = regs.index <= 3 ? value >> 1 : value;
            break;
        case 0xC000: regs.chr_high = value; break;
        case 0xE000:
            regs.control = value;
            set_mirroring_horizontal_if(bit(value, 0));
            break;
        default: break;
    }
    mapper112_update_chr();
}

int mapper112_save_state(StateIoMode mode, FILE* file) {
    auto& regs = mapper112_registers;
    return state_io(mode, file, regs.index, regs.chr_high, regs.control, regs.chr_reg)
           || state_require(regs.index <= 7 && (regs.chr_reg[0] | regs.chr_reg[1]) <= 0x7F);
}

// Mapper 193: three CHR registers, which count in 1 KB, and one for the first 8 KB of PRG.

void mapper193_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xE003) {
        case 0x6000: chr_map_4k(CHR_0000, value >> 2); break;
        case 0x6001: chr_map_2k(CHR_1000, value >> 1); break;
        case 0x6002: chr_map_2k(CHR_1800, value >> 1); break;
        case 0x6003: prg_map_8k(PRG_8000, value); break;
        default: break;
    }
}

// The rest of the last 32 KB stays at $A000-$FFFF.
void mapper193_map_fixed_prg() {
    if (prg_32k_last == 0xFFFF) return;  // a 16 KB ROM stays where the power-on put it
    const unsigned first = prg_32k_last * 4;
    if (machine_powering_on()) prg_map_8k(PRG_8000, first);
    for (const unsigned window : {PRG_A000, PRG_C000, PRG_E000}) prg_map_8k(window, first + window);
}

// Mapper 120: a disk game on a cartridge, with eight banks of ROM where the disk drive had RAM.

RomPage mapper120_rom_page;

void mapper120_cpu_write(uint16_t address, uint8_t value) {
    if ((address & 0xE3C0) == 0x41C0) mapper120_rom_page.select(value & 7);
}

uint8_t mapper120_cpu_read(uint16_t address, uint8_t value) {
    return mapper120_rom_page.read(address, value);
}

int mapper120_save_state(StateIoMode mode, FILE* file) {
    return mapper120_rom_page.save_state(mode, file, 7);
}

// Mapper 156: eight 1 KB CHR registers and one for 16 KB of PRG.

void mapper156_cpu_write(uint16_t address, uint8_t value) {
    if (address_in(address, 0xC000, 0xC003)) chr_map_1k(CHR_0000 + (address & 3), value);
    if (address_in(address, 0xC008, 0xC00B)) chr_map_1k(CHR_1000 + (address & 3), value);
    if (address == 0xC010) prg_map_16k(PRG_8000, value);
}

// Mapper 186, a study cartridge: registers at $4200-$43FF, RAM at $4400-$4EFF and ROM at $6000-$7FFF.

RomPage mapper186_rom_page;

constexpr bool mapper186_is_ram(uint16_t address) { return address_in(address, 0x4400, 0x4EFF); }

void mapper186_cpu_write(uint16_t address, uint8_t value) {
    if (mapper186_is_ram(address)) cpu_prg_ram[address & 0x1FFF] = value;
    if (!address_in(address, 0x4200, 0x43FF)) return;
    if (bit(address, 0)) {
        prg_map_16k(PRG_8000, value);
    } else {
        mapper186_rom_page.select(value >> 6);
    }
}

uint8_t mapper186_cpu_read(uint16_t address, uint8_t value) {
    constexpr std::array<uint8_t, 4> status{0x00, 0x00, 0x40, 0x00};
    if (address_in(address, 0x4200, 0x4203)) return status[address & 3];
    if (address_in(address, 0x4204, 0x43FF)) return 0xFF;
    if (mapper186_is_ram(address)) return cpu_prg_ram[address & 0x1FFF];
    return mapper186_rom_page.read(address, value);
}

int mapper186_save_state(StateIoMode mode, FILE* file) {
    return mapper186_rom_page.save_state(mode, file, 3);
}

}  // namespace

void mapper112_init() {
    if (board_type == REGISTERS_MAPPER193) {
        install_board(mapper193_cpu_write, LOW_WRITES);
        set_mirroring(MIRROR_VERTICAL);
        mapper193_map_fixed_prg();
        return;
    }
    install_board(mapper112_cpu_write);
    mapper_set_registers(bytes_of(mapper112_registers), mapper112_save_state);
    if (!machine_powering_on()) return;
    mapper112_registers = {};
    set_mirroring(MIRROR_VERTICAL);
}

void mapper120_init() {
    install_board(mapper120_cpu_write, LOW_WRITES);
    mapper_hooks.cpu_read = mapper120_cpu_read;
    mapper_set_registers(bytes_of(mapper120_rom_page), mapper120_save_state);
    prg_map_32k(2);
    if (machine_powering_on()) mapper120_rom_page.select(0);
}

void mapper156_init() {
    install_board(mapper156_cpu_write);
    set_mirroring(MIRROR_SINGLE_PAGE0);
}

void mapper186_init() {
    install_board(mapper186_cpu_write, LOW_WRITES);
    mapper_hooks.cpu_read = mapper186_cpu_read;
    mapper_set_registers(bytes_of(mapper186_rom_page), mapper186_save_state);
    cart_info.prg_ram_pages = cart_info.battery_pages = 0;  // whatever the header says
    prg_map_16k(PRG_C000, 0);
    if (machine_powering_on()) mapper186_rom_page.select(0);
}
