// The blocks that the MMC3 clones and the small boards put into a state file.

#include <gtest/gtest.h>

#include "support/board_cases.h"

namespace {

// A row gives the writes made after power-on and the exact bytes that they must leave. Wider
// numbers lie low byte first: mapper 142 keeps 8 KB bank 9 as its offset 0x12000, in the bytes 0,
// 0x20, 1, 0.
struct BlockCase {
    int mapper;
    BusWrites writes;
    Bytes block;
    std::vector<std::pair<size_t, uint8_t>> refused;  // offsets, and values that the block cannot have there
    BoardVariant variant = VARIANT_NONE;
};

void expect_blocks(const std::vector<BlockCase>& cases, size_t counter_bytes) {
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.mapper);
        boot({.mapper = c.mapper, .prg_kb = 128, .chr_kb = 64, .variant = c.variant});
        poke(c.writes);
        const Bytes file = save_state();
        // The block runs from board_block_offset() to the picture; the last counter_bytes before
        // the picture are cut off and not compared.
        EXPECT_EQ(Bytes(file.begin() + board_block_offset(), file.end() - sizeof ppu_screen - counter_bytes),
                  c.block);
        // The untouched file has to load first, or a refusal below would say nothing about the
        // changed byte.
        EXPECT_EQ(load_state(file), 0);
        for (const auto& [offset, value] : c.refused) expect_board_byte_refused(offset, value);
    }
}

// clang-format off
TEST(BoardBlocks, Mmc3Clones) {
    // 128 KB of PRG is sixteen 8 KB banks, so 14 and 15 in the blocks of 114 and 115 are the last
    // two, and a 16 is refused as a bank there.
    expect_blocks({
        {114, {{0xA000, 0x84}, {0x6000, 0x80}}, {1, 1, 0, 1, 14, 15, 0, 6, 0, 4}, {{0, 2}, {2, 16}, {7, 8}}},
        {182, {{0xA000, 0x44}, {0xC000, 3}}, {0, 4, 2, 0}, {{1, 8}}},
        {121, {{0x8003, 0x28}, {0x8003, 0x26}, {0x5000, 1}}, {0, 14, 12, 8, 0x83, 0, 0, 0, 0},
         {{1, 16}, {2, 1}, {3, 1}, {4, 1}, {7, 1}}},
        {208, {{0x5000, 9}, {0x5801, 0}}, {9, 0, 0x49, 0, 0, 0, 0, 2, 0}, {{6, 8}}},
        {115, {{0x6000, 0x86}, {0x6001, 3}, {0x8001, 255}},
         {3, 0, 1, 14, 15, 3, 255, 0, 0, 1, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0, 0, 0, 0, 0x80},
         {{0, 64}, {1, 16}, {7, 1}, {25, 1}, {26, 1}}},
        {12, {{0x4100, 0x11}}, {0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0x11, 0, 0, 0, 0}, {{3, 1}, {18, 8}}},
        {117, {}, {0}, {{0, 3}}},
    }, 13);
}

TEST(BoardBlocks, SmallBoards) {
    // For mapper 18, $F001 = 3 leaves the 12-bit mask 0x0FFF, then come the latch 5 and the
    // counter 4, because the starting write already counts once. Mapper 142 counts up instead,
    // from its latch 0x20 to 0x21.
    expect_blocks({
        {183, {{0xF008, 0}, {0xF000, 5}, {0xF008, 7}, {0xB004, 7}}, {7, 4, 5, 0, 0x30, 1, 2, 3, 4, 5, 6, 7},
         {{1, 114}, {3, 2}, {4, 64}}},
        {32, {{0x8000, 99}, {0x9000, 3}}, {2, 99}, {{0, 4}}},
        {65, {{0x9005, 1}, {0x9006, 5}, {0x9004, 0}, {0x9003, 0xFF}}, {0x80, 4, 1, 5, 1, 0}, {{0, 1}, {5, 2}}},
        {77, {}, Bytes(6144), {}},
        {18, {{0xE000, 5}, {0xF000, 0}, {0xF001, 3}}, {0, 1, 2, 3, 4, 5, 6, 7, 1, 0xFF, 0x0F, 5, 0, 4, 0, 255},
         {{0, 64}, {8, 2}, {9, 0}, {15, 0}}},
        {142, {{0xE000, 4}, {0xF400, 9}, {0x9000, 2}, {0xC000, 3}}, {3, 0x21, 0, 0x20, 0, 0, 4, 0, 0x20, 1, 0},
         {{0, 16}, {5, 2}, {7, 1}, {9, 2}, {10, 0x80}}},
        {138, {{0x4100, 10}, {0x4101, 99}}, {10, 0, 0, 99, 0, 0, 0, 0, 0}, {}},
        {150, {{0x4100, 14}, {0x4101, 3}}, {6, 3}, {{0, 8}, {1, 8}}},
        {136, {{0x4102, 0x2E}}, {0x21}, {{0, 0x40}}},
        {185, {{0x8001, 0}}, {1}, {{0, 2}}, 4},
        {178, {{0x4802, 3}}, {12}, {{0, 16}}},
        {112, {{0x8000, 3}, {0xA000, 9}, {0xC000, 7}, {0xE000, 2}}, {3, 7, 2, 0, 4, 0, 0, 0, 0}, {{0, 8}, {3, 0x80}}},
        {120, {{0x41FF, 3}}, {0, 0x60, 0, 0}, {{2, 1}}},
        {186, {{0x4200, 0x80}}, {0, 0x40, 0, 0}, {{1, 0x80}}},
        {41, {{0x6024, 0}}, {0x24}, {}},
        {175, {{0xA000, 0x13}}, {3}, {{0, 16}}},
    }, 0);
}
// clang-format on

}  // namespace
