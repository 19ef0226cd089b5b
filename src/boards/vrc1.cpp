// VRC1 (mapper 75): three 8 KB PRG windows and two 4 KB CHR windows. The windows are its whole state.

#include "boards/board.h"

namespace {

// A CHR bank has its low four bits in one register and the fifth in another.
constexpr unsigned CHR_LOW_BITS = 0x0F;
constexpr unsigned CHR_HIGH_BIT = 0x10;

void set_chr_bits(unsigned window, unsigned mask, unsigned bits) {
    const unsigned bank = (chr_bank_at(window) / 4) & (CHR_HIGH_BIT | CHR_LOW_BITS);
    chr_map_4k(window, (bank & ~mask) | (bits & mask));
}

void vrc1_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0x8000: prg_map_8k(PRG_8000, value & 0x0F); break;
        case 0xA000: prg_map_8k(PRG_A000, value & 0x0F); break;
        case 0xC000: prg_map_8k(PRG_C000, value & 0x0F); break;
        case 0x9000:
            set_mirroring_horizontal_if(bit(value, 0));
            set_chr_bits(CHR_0000, CHR_HIGH_BIT, bit(value, 1) << 4);
            set_chr_bits(CHR_1000, CHR_HIGH_BIT, bit(value, 2) << 4);
            break;
        case 0xE000: set_chr_bits(CHR_0000, CHR_LOW_BITS, value); break;
        case 0xF000: set_chr_bits(CHR_1000, CHR_LOW_BITS, value); break;
        default: break;
    }
}

}  // namespace

void vrc1_init() { mapper_hooks.cpu_write = vrc1_cpu_write; }
