// MMC2 and MMC4 (mappers 9 and 10): each pattern table has two banks, and the PPU itself switches between
// them by fetching tile $FD or $FE.

#include "boards/board.h"

namespace {

struct Mmc2Registers {
    std::array<uint8_t, 4> chr_bank;  // $0000 after $FD and after $FE, then $1000 likewise
    uint8_t latch0;                   // which of them $0000 shows: 0 or 1
    uint8_t latch1;                   // which of them $1000 shows: 2 or 3
};

Mmc2Registers mmc2_registers;
auto& regs = mmc2_registers;

bool is_mmc2() { return cart_info.mapper == 9; }

void set_latch0(uint8_t latch) {
    regs.latch0 = latch;
    chr_map_4k(CHR_0000, regs.chr_bank[latch]);
}

void set_latch1(uint8_t latch) {
    regs.latch1 = latch;
    chr_map_4k(CHR_1000, regs.chr_bank[latch]);
}

void mmc2_cpu_write(uint16_t address, uint8_t value) {
    switch (address & 0xF000) {
        case 0xA000: return is_mmc2() ? prg_map_8k(PRG_8000, value & 15) : prg_map_16k(PRG_8000, value & 15);
        case 0xB000:
        case 0xC000:
        case 0xD000:
        case 0xE000: regs.chr_bank[(address - 0xB000) >> 12] = wrap_bank(value & 31, chr_4k_last); break;
        case 0xF000: return set_mirroring_horizontal_if(bit(value, 0));
        default: break;
    }
    set_latch0(regs.latch0);
    set_latch1(regs.latch1);
}

// The tile that flips a latch has itself been read from the old bank.
void mmc2_pattern_fetch(uint16_t address) {
    switch (address & 0xFFF0) {
        case 0x0FD0: return set_latch0(0);
        case 0x0FE0: return set_latch0(1);
        case 0x1FD0: return set_latch1(2);
        case 0x1FE0: return set_latch1(3);
        default: return;
    }
}

int mmc2_save_state(StateIoMode mode, FILE* file) {
    return state_io(mode, file, regs.chr_bank, regs.latch0, regs.latch1)
           || state_require(regs.latch0 <= 1 && (regs.latch1 | 1) == 3
                            && all_at_most(regs.chr_bank, std::min<unsigned>(chr_4k_last, 31)));
}

}  // namespace

void mmc2_init() {
    mapper_hooks.cpu_write = mmc2_cpu_write;
    mapper_hooks.pattern_fetch = mmc2_pattern_fetch;
    mapper_set_registers(bytes_of(regs), mmc2_save_state);
    if (machine_powering_on()) regs = {.latch1 = 2};

    // The MMC2 is wired to the last three banks, which no register reaches.
    if (is_mmc2()) prg_map_8k(PRG_A000, static_cast<uint8_t>(cart_info.prg_8k_count - 3));
}
