/*
 * Runs tables of cartridges and bus writes against the windows they must produce, and joins such
 * tables. Another check changes one byte of the board's block in a saved state and expects the
 * load to be refused.
 */
#include "support/board_cases.h"

#include <gtest/gtest.h>

void expect_board_cases(const std::vector<BoardCase>& cases) {
    for (const BoardCase& test : cases) {
        SCOPED_TRACE("mapper " + std::to_string(test.cartridge.mapper) + ": " + test.what);
        boot(test.cartridge);
        poke(test.writes);
        // An expectation that was left out falls back to the present value, so the comparison
        // holds by itself.
        EXPECT_EQ(prg_banks(), test.prg.value_or(prg_banks()));
        EXPECT_EQ(chr_banks(), test.chr.value_or(chr_banks()));
        EXPECT_EQ(nametable_pages(), test.nametables.value_or(nametable_pages()));
        for (const BusWrite& read : test.reads) {
            EXPECT_EQ(peek(read.address), read.value) << "at $" << std::hex << read.address;
        }
    }
}

BusWrites operator+(BusWrites first, const BusWrites& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

void expect_board_byte_refused(size_t offset, uint8_t value) {
    const Bytes good = save_state();
    Bytes bad = good;
    bad.at(board_block_offset() + offset) = value;
    EXPECT_EQ(load_state(bad), 1) << "byte " << offset;
    EXPECT_TRUE(save_state() == good) << "the refused load changed the machine";
}
