#pragma once

// The glue logic that the small boards have in common.

#include <algorithm>
#include <initializer_list>

#include "boards/board.h"

constexpr bool address_in(uint16_t address, uint16_t first, uint16_t last) {
    return address >= first && address <= last;
}

// The decoding of many unlicensed boards: $4100-$5FFF with A8 set.
constexpr bool selects_4100(uint16_t address) { return (address & 0xE100) == 0x4100; }

// A register that is loaded four bits at a time, after the low bits of `value` went into nibble `n`.
constexpr unsigned with_nibble(unsigned reg, unsigned n, unsigned value) {
    return (reg & ~(15U << 4 * n)) | (value & 15) << 4 * n;
}

// The same for the register of a 1 KB CHR window, which keeps no more bits than the memory has use for.
inline void chr_load_nibble(std::array<uint8_t, 8>& banks, unsigned window, unsigned n, unsigned value) {
    banks[window] = wrap_bank(with_nibble(banks[window], n, value), chr_1k_last);
    chr_map_1k(window, banks[window]);
}

constexpr bool is_one_of(unsigned value, std::initializer_list<unsigned> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

enum BoardWiring : uint8_t {
    LOW_WRITES = 1,  // it has registers below $8000
    PRG_32K = 2,     // it switches PRG ROM 32 KB at a time, and powers on in bank 0
};

inline void install_board(void (*cpu_write)(uint16_t, uint8_t), unsigned wiring = 0) {
    mapper_hooks.cpu_write = cpu_write;
    if (wiring & LOW_WRITES) cart_info.hook_low_writes = 1;
    if ((wiring & PRG_32K) && machine_powering_on()) prg_map_32k(0);
}

// A bank of PRG ROM that answers reads of $6000-$7FFF, over the RAM that still takes the writes.
struct RomPage {
    static constexpr uint32_t SIZE = 8 * KB;

    uint32_t offset;  // into PRG ROM, as state files hold it

    void select(unsigned bank) { offset = wrap_bank(bank, prg_8k_last) * SIZE; }

    [[nodiscard]] uint8_t read(uint16_t address, uint8_t otherwise) const {
        return address_in(address, 0x6000, 0x7FFF) ? prg_rom_byte(offset / SIZE, address) : otherwise;
    }

    // `highest_bank` is the largest number that the board's register can hold.
    [[nodiscard]] int save_state(StateIoMode mode, FILE* file, unsigned highest_bank) {
        return state_io(mode, file, offset)
               || state_require(offset % SIZE == 0
                                && offset / SIZE <= std::min<unsigned>(highest_bank, prg_8k_last));
    }
};
