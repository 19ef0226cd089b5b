// MMC1 (mapper 1): four 5-bit registers, loaded through a serial port one bit per write.

#include "boards/board.h"

namespace {

// Boards with 8 KB of CHR RAM have other uses for the upper bits of the CHR registers.
enum Mmc1Variant : BoardVariant {
    SNROM = 2,  // bit 4 disables the PRG RAM
    SOROM = 3,  // bit 3 selects one of two RAM pages, bit 4 a half of the PRG ROM
    SUROM = 4,  // bit 4 selects a half of the PRG ROM
    SXROM = 5,  // bits 2-3 select one of four RAM pages, bit 4 a half of the PRG ROM
};

struct Mmc1Registers {
    uint8_t shift;
    uint8_t shift_count;
    uint8_t prg_mode;
    uint8_t chr_4k_mode;
    uint8_t control;
    uint8_t chr0;
    uint8_t chr1;
    uint8_t prg;
    uint8_t ignore_next_write;
    uint8_t prg_outer;  // 0 or 16, in banks of 16 KB
};

Mmc1Registers mmc1_registers;
auto& regs = mmc1_registers;

// Acts on the bits of a CHR register that the board has rewired, and returns those left for the bank.
unsigned apply_chr_register(uint8_t value) {
    switch (cart_info.variant) {
        case SNROM: cpu.prg_ram_readable = cpu.prg_ram_writable = !bit(value, 4); return value & 1;
        case SOROM: prg_ram_map(bit(value, 3)); break;
        case SUROM: break;
        case SXROM: prg_ram_map((value >> 2) & 3); break;
        default: return value;
    }
    regs.prg_outer = value & 16;
    return value & 1;
}

void update_chr0() {
    const unsigned bank = apply_chr_register(regs.chr0);
    if (regs.chr_4k_mode) {
        chr_map_4k(CHR_0000, bank);
    } else if (!mapper_state.chr_is_ram) {
        chr_map_8k(bank >> 1);
    }
}

void update_chr1() {
    if (regs.chr_4k_mode) chr_map_4k(CHR_1000, apply_chr_register(regs.chr1));
}

void map_prg(unsigned window, unsigned bank) { prg_map_16k(window, bank | regs.prg_outer); }

void map_last_prg() { map_prg(PRG_C000, prg_16k_last & 15); }

void update_prg() {
    const unsigned bank = wrap_bank(regs.prg & 15, prg_16k_last);
    if (regs.prg_mode == 3) {
        map_prg(PRG_8000, bank);
        map_last_prg();
    } else if (regs.prg_mode == 2) {
        map_prg(PRG_8000, 0);
        map_prg(PRG_C000, bank);
    } else {
        const unsigned pair = wrap_bank(regs.prg & 14, prg_16k_last);
        map_prg(PRG_8000, pair);
        map_prg(PRG_C000, pair + 1);
    }
}

void set_control(uint8_t value) {
    constexpr std::array layouts{MIRROR_SINGLE_PAGE0, MIRROR_SINGLE_PAGE1, MIRROR_VERTICAL,
                                 MIRROR_HORIZONTAL};
    regs.control = value;
    regs.prg_mode = (value >> 2) & 3;
    regs.chr_4k_mode = bit(value, 4);
    set_mirroring(layouts[value & 3]);
    update_chr0();
    update_chr1();
}

void load_register(uint16_t address, uint8_t value) {
    switch (address & 0xE000) {
        case 0x8000: set_control(value); break;
        case 0xA000:
            regs.chr0 = value;
            update_chr0();
            break;
        case 0xC000:
            regs.chr1 = value;
            update_chr1();
            break;
        default: regs.prg = value; cpu.prg_ram_readable = cpu.prg_ram_writable = 1;
    }
    update_prg();
}

void mmc1_cpu_write(uint16_t address, uint8_t value) {
    // Games reset the chip with INC on a ROM byte of $FF, and count on it missing the second write.
    if (regs.ignore_next_write) {
        regs.ignore_next_write = 0;
        if (cpu.rmw_second_write) return;
    }
    if (value & 0x80) {
        regs.ignore_next_write = 1;
        set_control(regs.control | 0x0C);
        map_last_prg();
    } else {
        regs.shift |= (value & 1) << regs.shift_count;
        if (++regs.shift_count < 5) return;
        load_register(address, regs.shift);
    }
    regs.shift = regs.shift_count = 0;
}

int mmc1_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.shift, regs.shift_count, regs.prg_mode, regs.chr_4k_mode, regs.control,
                    regs.chr0, regs.chr1, regs.prg, regs.ignore_next_write, regs.prg_outer)
           || state_require(regs.shift_count <= 4 && regs.shift >> regs.shift_count == 0 && regs.prg_mode <= 3
                            && (regs.chr_4k_mode | regs.ignore_next_write) <= 1
                            && (regs.control | regs.chr0 | regs.chr1 | regs.prg) <= 31
                            && only_bits(regs.prg_outer, 16));
}

}  // namespace

void mmc1_init() {
    mapper_hooks.cpu_write = mmc1_cpu_write;
    mapper_set_registers(bytes_of(regs), mmc1_save_state);
    if (machine_powering_on()) regs = {.prg_mode = 3, .control = 0x0C, .chr1 = 1};

    switch (cart_info.variant) {
        case SNROM: cart_info.prg_ram_pages = 1; break;
        case SOROM: cart_info.prg_ram_pages = 2; break;
        case SXROM:
            cart_info.prg_ram_pages = 4;
            if (cart_info.battery_pages != 0) cart_info.battery_pages = 4;
            break;
        default: break;
    }
}
