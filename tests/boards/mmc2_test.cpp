/*
 * Checks the mapper 9 and 10 boards, first through a table of register writes and the bank layouts
 * that must follow, then through drawn frames in which tiles $FD and $FE switch a CHR latch. The
 * drawn tests put a different bank in each CHR register, so the bank seen in the picture or in the
 * windows names the register in use. The last tests compare the two kinds of reset and check the
 * saved board block byte by byte.
 */
#include <gtest/gtest.h>

#include "drawn_banks.h"
#include "support/board_cases.h"

namespace {

const TestCartridge MMC2{.mapper = 9, .prg_kb = 128, .chr_kb = 128};
const BusWrites FOUR_BANKS{{0xB000, 1}, {0xC000, 2}, {0xD000, 3}, {0xE000, 4}};

TEST(Mmc2, Banks) {
    const TestCartridge mmc4{.mapper = 10, .prg_kb = 512, .chr_kb = 256};
    expect_board_cases({
        {"power-on", MMC2, {}, Prg{0, 13, 14, 15}, chr_8k(0)},
        {"16 KB of PRG", {.mapper = 9, .prg_kb = 16}, {}, Prg{0, 1, 0, 1}},
        {"MMC2 PRG", MMC2, {{0xAFFF, 5}}, Prg{5, 13, 14, 15}, chr_8k(0)},
        {"MMC4 PRG has four bits", mmc4, {{0xA000, 0x15}}, prg_16k(5, 31)},
        {"the $FD banks show first", MMC2, FOUR_BANKS, {}, chr_4k(1, 3)},
        {"CHR has five bits", mmc4, {{0xD000, 0x27}}, {}, chr_4k(0, 7)},
        {"$8000 refreshes CHR", MMC2, {{0x8000, 9}}, Prg{0, 13, 14, 15}, chr_4k(0, 0)},
        {"vertical", MMC2, {{0xF000, 0}}, {}, chr_8k(0), PAGES_VERTICAL},
        {"horizontal", MMC2, {{0xF000, 0}, {0xF000, 1}}, {}, {}, PAGES_HORIZONTAL},
    });
}

TEST(Mmc2, BackgroundTilesFlipTheLatchAfterTheyAreFetched) {
    for (const int table : {0, 1}) {
        boot(MMC2);
        poke(FOUR_BANKS);
        vram_poke(0x2004, 0xFE);
        vram_poke(0x2008, 0xFD);
        draw_frame(table ? 0x10 : 0);

        // In units of 1 KB, the 4 KB banks 1 and 2 of the left table start at 4 and 8, and banks 3
        // and 4 of the right one at 12 and 16.
        const int fd_bank = table ? 12 : 4;
        const int fe_bank = fd_bank + 4;
        EXPECT_EQ(drawn_bank(3, 0), fd_bank);
        EXPECT_EQ(drawn_bank(4, 0), fd_bank + 3);  // tile $FE lies in the fourth KB
        EXPECT_EQ(drawn_bank(5, 0), fe_bank);
        EXPECT_EQ(drawn_bank(8, 0), fe_bank + 3);
        EXPECT_EQ(drawn_bank(9, 0), fd_bank);
    }
}

TEST(Mmc2, ASpriteFlipsTheLatchAndTheOtherRegisterTakesOver) {
    boot(MMC2);
    poke(FOUR_BANKS);
    put_sprite(2, 50, 0xFE);
    draw_frame(0x08);
    EXPECT_EQ(chr_banks(), chr_4k(1, 4));
    // With the latch at $FE, this register is out of view and its new bank must not show. The next
    // write goes to the register in view.
    poke(0xD000, 9);
    EXPECT_EQ(chr_banks(), chr_4k(1, 4));
    poke(0xE000, 10);
    EXPECT_EQ(chr_banks(), chr_4k(1, 10));
}

TEST(Mmc2, TheFixedBanksOutlastTheResetButton) {
    boot(MMC2);
    reset(RESET_SOFT);
    EXPECT_EQ(prg_banks(), (Prg{0, 13, 14, 15}));
}

// The reset button leaves the banks, the latches and the windows that they selected.
TEST(Mmc2, OnlyAPowerOnClearsTheBanksAndLatches) {
    for (const auto& [kind, banks] : {std::pair{RESET_SOFT, chr_4k(1, 4)}, {RESET_HARD, chr_4k(0, 0)}}) {
        boot(MMC2);
        poke(FOUR_BANKS);
        put_sprite(2, 50, 0xFE);
        draw_frame(0x08);
        ASSERT_EQ(chr_banks(), chr_4k(1, 4));
        reset(kind);
        EXPECT_EQ(chr_banks(), kind == RESET_SOFT ? banks : chr_8k(0)) << kind;
        // The write makes the board derive its CHR windows from registers and latches again, which
        // shows whether the reset cleared those or just the windows.
        poke(0x8000, 0);
        EXPECT_EQ(chr_banks(), banks) << kind;
    }
}

TEST(Mmc2, State) {
    boot(MMC2);
    poke(FOUR_BANKS);
    const Bytes file = save_state();
    EXPECT_EQ(Bytes(file.begin() + board_block_offset(), file.end() - sizeof(Screen)),
              (Bytes{1, 2, 3, 4, 0, 2}));
    expect_board_byte_refused(0, 32);
    expect_board_byte_refused(4, 2);
    expect_board_byte_refused(5, 1);
}

}  // namespace
