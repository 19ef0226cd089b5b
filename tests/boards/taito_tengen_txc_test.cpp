// The Taito, RAMBO-1, TxSROM, TXC and UxROM boards.

#include <gtest/gtest.h>

#include "cartridge/mmc3.h"
#include "support/board_cases.h"

namespace {

using Pages = std::array<int, 4>;

// These sizes fix the wrapping in the cases below: 32 PRG banks of 8 KB, so the last is 31, and
// 128 CHR banks of 1 KB, so 0x80 + 70 comes out as 70.
TestCartridge cart(int mapper, BoardVariant variant = VARIANT_NONE) {
    return {.mapper = mapper, .prg_kb = 256, .chr_kb = 128, .variant = variant};
}

// A register behind $8000 and $8001; `select` carries the mode bits.
BusWrites bank(uint8_t select, uint8_t value) { return {{0x8000, select}, {0x8001, value}}; }

// Writes to consecutive addresses.
BusWrites from(uint16_t address, const Bytes& values) {
    BusWrites writes;
    for (const uint8_t value : values) writes.push_back({address++, value});
    return writes;
}

// Sets the PPU address to $0000 and then to $1000. The first pair brings A12 down, so the second
// gives a rise even when the previous call left the line high.
void raise_a12() { poke({{0x2006, 0}, {0x2006, 0}, {0x2006, 0x10}, {0x2006, 0}}); }

// Cuts the board's own bytes out of a save state. The screen ends the state, and when an MMC3
// counter is present 13 more bytes lie between the block and the screen. Whatever is added behind
// the block must be subtracted here too.
Bytes board_block() {
    const Bytes state = save_state();
    const size_t after = sizeof ppu_screen + (mmc3_irq.present ? 13 : 0);
    return {state.begin() + board_block_offset(), state.end() - after};
}

// Mapper 80 takes a PRG bank as it is, so 0x24 wraps to 4, while mapper 82 drops the two lowest
// bits: 0x0C gives 3 and 0xA4 gives 41, which wraps to 9. Mapper 80's RAM opens with 0xA3 at $7EF8
// or $7EF9. While it is locked, writes are dropped and reads return 0x7F, the high byte of the
// address.
TEST(Taito, BanksMirroringAndReads) {
    const BusWrites tc_banks = from(0x8000, {0x45, 0x47, 3, 9}) + from(0xAFFC, {40, 50, 60, 0x80 + 70});
    const BusWrites x1_chr = from(0x7EF0, {7, 18, 40, 50, 60, 0x80 + 70});
    const Chr chr{6, 7, 18, 19, 40, 50, 60, 70};
    const Chr swapped{40, 50, 60, 70, 6, 7, 18, 19};
    const BusWrites ignored{{0x9000, 0x41}, {0xB000, 9}, {0xF000, 0x40}};
    // clang-format off
    expect_board_cases({
        {"TC0190", cart(33), BusWrites{{0x8000, 0}} + tc_banks + ignored, Prg{5, 7, 30, 31}, chr, PAGES_HORIZONTAL},
        {"TC0190: mirroring at $8000 only", cart(33), {{0x8000, 0}, {0x8001, 0x40}, {0xE000, 0x40}},
         {}, {}, PAGES_VERTICAL},
        {"TC0690", cart(33, 3), tc_banks + ignored, Prg{5, 7, 30, 31}, chr, PAGES_VERTICAL},
        {"TC0690: mirroring", cart(33, 3), {{0xE000, 0x40}}, {}, {}, PAGES_HORIZONTAL},
        {"X1-005", cart(80), x1_chr + BusWrites{{0x7EF7, 1}, {0x7EFA, 3}, {0x7EFD, 0x24}, {0x7EFF, 9}, {0xFEFA, 1}},
         Prg{3, 4, 9, 31}, chr, PAGES_VERTICAL},
        {"X1-005: single screen", cart(80, 5), {{0x7EF6, 1}}, {}, {}, PAGES_SINGLE0},
        {"X1-005: single screen, page 1", cart(80, 5), x1_chr, {}, chr, PAGES_SINGLE1},
        {"X1-005: RAM", cart(80), {{0x7EF9, 0xA3}, {0x7F05, 0x42}, {0x7EF0, 8}},
         {}, {}, {}, {{0x7F85, 0x42}, {0x7EF8, 0xA3}, {0x7EF0, 8}}},
        {"X1-005: locked RAM", cart(80), {{0x7EF8, 0xA2}, {0x7F05, 0x42}}, {}, {}, {}, {{0x7F05, 0x7F}, {0x7EF9, 0xA2}}},
        {"X1-005: locked RAM drops writes", cart(80), {{0x7F05, 0x42}, {0x7EF8, 0xA3}}, {}, {}, {}, {{0x7F05, 0}}},
        {"X1-017", cart(82), x1_chr + from(0x7EF6, {1, 9, 9, 9, 0x0C, 0x13, 0xA4, 8}), Prg{3, 4, 9, 31}, chr, PAGES_VERTICAL},
        {"X1-017: swapped afterwards", cart(82), x1_chr + from(0x7EF6, {2}), {}, swapped, PAGES_HORIZONTAL},
        {"X1-017: swapped beforehand", cart(82), from(0x7EF6, {2}) + x1_chr, {}, swapped},
    });
    // clang-format on
}

TEST(Taito, X1005KeepsItsRamThroughResetsAndInItsFileWhateverTheHeaderSays) {
    for (const bool battery : {false, true}) {
        const TestCartridge game{.mapper = 80, .battery = battery};
        boot(game);
        poke(0x7EF8, 0xA3);
        EXPECT_EQ(peek(0x7F7F), 0);
        poke(0x7F7F, 0x42);
        reset(RESET_SOFT);
        EXPECT_EQ(peek(0x7F7F), 0x42);
        reset(RESET_MODE_CHANGE);
        EXPECT_EQ(peek(0x7F7F), 0x7F);
        reboot(game);
        EXPECT_EQ(read_file(test_folder() + "/game.prb").size(), 128U);
        poke(0x7EF8, 0xA3);
        EXPECT_EQ(peek(0x7F7F), 0x42);
    }
}

// The soft reset must come first, while the written value still stands. Each written mirroring
// differs from the power-on one, so losing it too early and keeping it too long both show.
TEST(Taito, TheResetButtonKeepsTheMirroringThatAPowerOnSets) {
    const struct {
        TestCartridge cartridge;
        BusWrites writes;
        Pages written, power_on;
    } cases[] = {
        {cart(33, 3), {{0xE000, 0x40}}, PAGES_HORIZONTAL, PAGES_VERTICAL},
        {cart(80), {{0x7EF6, 1}}, PAGES_VERTICAL, PAGES_HORIZONTAL},
        {cart(80, 5), {{0x7EF0, 0x80}}, PAGES_SINGLE1, PAGES_SINGLE0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cartridge.mapper);
        boot(c.cartridge);
        poke(c.writes);
        reset(RESET_SOFT);
        EXPECT_EQ(nametable_pages(), c.written);
        reset(RESET_HARD);
        EXPECT_EQ(nametable_pages(), c.power_on);
    }
}

TEST(Taito, X1017KeepsItsRegistersUntilTheNextCartridge) {
    boot(cart(82));
    poke(0x7EF2, 40);
    reset(RESET_HARD);
    // This write maps the CHR banks from the registers again, so it shows what $7EF2 still holds:
    // 40 after a hard reset, 0 after a new boot.
    poke(0x7EF6, 0);
    EXPECT_EQ(chr_banks()[4], 40);
    boot(cart(82));
    poke(0x7EF6, 0);
    EXPECT_EQ(chr_banks()[4], 0);
}

TEST(Rambo1, BanksAndMirroring) {
    // In 2 KB mode the lowest bit is dropped, so 11 maps 10 and 11, and 0x80 + 21 maps 20 and 21.
    // Bit 5 of the select register makes them 1 KB banks, and registers 8 and 9 fill the gaps with
    // 48 and 49. Registers 10 and 14 must change nothing.
    const BusWrites chr = bank(0, 11) + bank(1, 0x80 + 21) + bank(2, 32) + bank(3, 33) + bank(4, 34)
                          + bank(5, 35) + bank(8, 48) + bank(9, 49) + bank(10, 1) + bank(14, 1);
    const BusWrites prg = bank(6, 4) + bank(7, 5) + bank(15, 0x26);
    // clang-format off
    expect_board_cases({
        {"power-on", cart(64), {}, Prg{0, 1, 2, 31}, Chr{0, 1, 0, 1, 2, 3, 4, 5}},
        {"plain", cart(64), chr + prg + BusWrites{{0xA000, 0}},
         Prg{4, 5, 6, 31}, Chr{10, 11, 20, 21, 32, 33, 34, 35}, PAGES_VERTICAL},
        {"1 KB banks", cart(64), chr + from(0x8000, {0x20}), {}, Chr{11, 48, 21, 49, 32, 33, 34, 35}},
        {"swapped", cart(64), chr + from(0x8000, {0x80}), {}, Chr{32, 33, 34, 35, 10, 11, 20, 21}, PAGES_HORIZONTAL},
        {"all modes", cart(64), chr + prg + from(0x8000, {0xE0}), Prg{6, 4, 5, 31}, Chr{32, 33, 34, 35, 11, 48, 21, 49}},
        {"A12 is decoded", cart(64), {{0x9000, 0x40}, {0xB000, 0}}, Prg{0, 1, 2, 31}, {}, PAGES_HORIZONTAL},
        {"16 KB of PRG", {.mapper = 64, .prg_kb = 16}, {}, Prg{0, 1, 0, 1}},
    });
    // clang-format on
}

TEST(Rambo1, CountsEveryFourthCycle) {
    boot(cart(64));
    poke({{0xC000, 3}, {0xE001, 0}, {0xC001, 1}});
    EXPECT_EQ(1 + cycles_until_irq(), 5 * 4 + 3);  // 4, 3, 2, 1, 0 and the delay
    // The counter has already reloaded 3 by itself, so four steps of four cycles remain, and the 2
    // stands for the cycles of these two writes. The first run was one step longer because the
    // write to $C001 makes it load latch + 1. The delay falls on both interrupts and cancels out.
    poke({{0xE000, 0}, {0xE001, 0}});
    EXPECT_EQ(2 + cycles_until_irq(), 4 * 4);

    reset(RESET_HARD);  // it counts cycles without being asked
    poke({{0xC000, 3}, {0xE001, 0}});
    EXPECT_GT(cycles_until_irq(30), 0);
}

// Mapper 64 loads latch + 1: with 2 it loads 3 on the first rise and reaches 0 on the fourth, and
// 0xFF wraps to 0 and fires at once. The MMC3 boards load the latch itself, so 2 takes three rises
// and 0 just one.
TEST(ScanlineCounters, FireOnTheirRiseOfA12AfterTheirDelay) {
    const struct {
        int mapper;
        uint8_t latch;
        int rises, delay;
    } cases[] = {{64, 0, 2, 3}, {64, 2, 4, 3}, {64, 0xFF, 1, 3}, {118, 0, 1, 1}, {119, 2, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        boot(cart(c.mapper));
        poke({{0xC000, c.latch}, {0xC001, 0}, {0xE001, 0}});
        for (int rise = 1; rise <= c.rises; rise++) {
            raise_a12();
            EXPECT_EQ(cycles_until_irq(20), rise == c.rises ? c.delay : -1);
        }
    }
}

TEST(ScanlineCounters, FollowTheSpriteFetches) {
    const BusWrites ten_lines{{0xC000, 10}, {0xC001, 0}, {0xE001, 0}};
    const struct {
        TestCartridge cartridge;
        BusWrites writes;
        int line, late_cycles;
        uint16_t acknowledge;
    } cases[] = {
        {cart(33, 3), from(0xC000, {256 - 10, 0, 0}), 9, 0, 0xC003},
        {cart(64), ten_lines, 10, 2, 0xE000},
        {cart(118), ten_lines, 9, 0, 0xE000},
        {cart(189), ten_lines, 9, 0, 0xE000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cartridge.mapper);
        boot(c.cartridge);
        run_to(241);
        // 0x08 puts the sprites at $1000 with the background at $0000, and 0x18 turns both on, so
        // A12 rises where the sprite fetches of a line begin.
        poke(c.writes + BusWrites{{0x2000, 0x08}, {0x2001, 0x18}});
        ASSERT_GT(cycles_until_irq(), 0);
        EXPECT_EQ(ppu.visible_line, c.line);
        EXPECT_NEAR(ppu.dot, 261 + 3 * c.late_cycles, 1);  // just past the cycle of dot 259
        EXPECT_EQ(mmc3_irq.delay_threshold, c.cartridge.mapper == 33 ? 4 : 0);
        poke(c.acknowledge, 0);
        EXPECT_FALSE(mapper_irq());
    }
}

// A clear bit 7 in a CHR bank picks nametable page 1, a set one page 0. Registers 0 and 1 decide
// for two nametables each, so 0x04 and 0x86 give 1, 1, 0, 0. With the halves exchanged, registers
// 2 to 5 decide for one each; register 4 is not written there and still gives page 1.
TEST(Txsrom, ChrBanksChooseTheNametablesAsOnMapper158) {
    for (const int mapper : {118, 158}) {
        SCOPED_TRACE(mapper);
        // clang-format off
        expect_board_cases({
            {"2 KB banks", cart(mapper), bank(0, 0x04) + bank(1, 0x86) + bank(2, 0x80) + bank(3, 1) + bank(4, 2) + bank(5, 3),
             {}, Chr{4, 5, 6, 7, 0, 1, 2, 3}, Pages{1, 1, 0, 0}},
            {"1 KB banks", cart(mapper), bank(0x82, 0) + bank(0x83, 0x80) + bank(0x85, 0x80) + bank(0x80, 0) + bank(0x86, 0),
             {}, {}, Pages{1, 0, 1, 0}},
            {"no mirroring register", cart(mapper), {{0xA000, 0}}, {}, {}, PAGES_HORIZONTAL},
        });
        // clang-format on
    }
}

TEST(Tqrom, RamWindowsTakeWritesMoveWithTheirHalfAndSurviveALoad) {
    boot(cart(119));
    poke(bank(3, 0x43) + bank(1, 0x4B));  // page 3 at $1400; pages 2 and 3 at $0800
    vram_poke(0x1400, 0xAA);
    EXPECT_EQ(vram_peek(0x0C00), 0xAA);

    poke(0x8000, 0x80);
    const Bytes state = save_state();
    poke(bank(0x83, 9));
    vram_poke(0x0400, 0xBB);
    EXPECT_EQ(vram_peek(0x0400), 9);

    // The load has to turn $0400 from ROM bank 9 back into a RAM window. Reading 0xAA proves the
    // mapping and the contents, and the 0xCC seen at $1C00 proves that the window takes writes
    // again.
    ASSERT_EQ(load_state(state), 0);
    EXPECT_EQ(vram_peek(0x0400), 0xAA);
    vram_poke(0x0400, 0xCC);
    EXPECT_EQ(vram_peek(0x1C00), 0xCC);
}

TEST(Tqrom, RamWindowsOutliveTheResetButtonButNotAPowerOn) {
    boot(cart(119));
    poke(bank(2, 0x41));
    vram_poke(0x1000, 0xAA);
    reset(RESET_SOFT);
    EXPECT_EQ(vram_peek(0x1000), 0xAA);
    vram_poke(0x1000, 0xBB);
    ASSERT_EQ(load_state(save_state()), 0);
    EXPECT_EQ(vram_peek(0x1000), 0xBB);
    reset(RESET_HARD);
    vram_poke(0x1000, 0xCC);
    // ROM bank 4 is back at $1000, so the 0xCC was dropped. Mapping RAM page 1 again then reads 0,
    // because the power-on cleared it.
    EXPECT_EQ(vram_peek(0x1000), 4);
    poke(bank(2, 0x41));
    EXPECT_EQ(vram_peek(0x1000), 0);
}

TEST(Tqrom, AnImageWithoutChrRomHasRamInItsPlace) {
    boot({.mapper = 119, .chr_kb = 0});
    poke(bank(2, 0x3F) + bank(3, 0x47));
    vram_poke(0x1000, 0xAA);
    EXPECT_EQ(vram_peek(0x1C00), 0xAA);
    EXPECT_EQ(vram_peek(0x1400), 0);
}

TEST(Txc, BanksAndReads) {
    const BusWrites regs = from(0x4100, {9, 1, 5, 9, 9, 9, 9});
    // Mappers 132 and 173 apply their registers on this write: the 5 at $4102 gives PRG bank 1
    // from its bit 2 and CHR bank 5. On mapper 172 the value written here counts too, as 0x20
    // gives CHR bank 2 and 0x10 bank 1.
    const BusWrites apply{{0x8000, 0}};
    // clang-format off
    expect_board_cases({
        {"132: nothing moves yet", cart(132), regs, prg_32k(0), chr_8k(0), {}, {{0x4100, 0x44}, {0x4101, 1}}},
        {"132", cart(132), regs + apply, prg_32k(1), chr_8k(5)},
        {"132: 16 KB of PRG", {.mapper = 132, .prg_kb = 16, .chr_kb = 64}, regs + apply, prg_16k(0, 0), chr_8k(5)},
        {"173", cart(173), regs + apply, prg_32k(1), chr_8k(5), {}, {{0x4100, 0x45}}},
        {"172: bit 4", cart(172), {{0x4102, 0x30}, {0x8000, 0x20}}, prg_32k(4), chr_8k(2)},
        {"172: bit 5", cart(172), {{0x4102, 0x30}, {0x8000, 0x10}}, {}, chr_8k(1)},
        {"189: the nibbles are joined", cart(189), BusWrites{{0x4120, 0x21}, {0x411F, 4}} + bank(0x42, 9),
         prg_32k(3), Chr{0, 1, 2, 3, 9, 5, 6, 7}},
        {"189: starts on bank 0 in the second PRG mode", cart(189), bank(0x46, 9), Prg{0, 1, 9, 3}},
        {"189: 16 KB of PRG", {.mapper = 189, .prg_kb = 16}, {{0x7FFF, 0xFF}}, prg_16k(0, 0)},
    });
    // clang-format on
}

TEST(Uxrom, BanksOfTheFamilyAndOfMappers15And99And108) {
    // With a bus conflict the ROM byte is ANDed into the value, so the fill decides the bank: 0x17
    // & 0xF5 is 0x15, whose low four bits are 5, and without the conflict it is 7. On mapper 94,
    // 0x7C & 0xEF is 0x6C and bits 2 to 5 give 11. Mapper 180 has a fill of 0, which would force
    // bank 0 if it had a conflict.
    const auto large = [](int mapper, BoardVariant variant, uint8_t fill) {
        return TestCartridge{.mapper = mapper, .prg_kb = 512, .variant = variant, .prg_fill = fill};
    };
    // clang-format off
    expect_board_cases({
        {"2: bus conflict", large(2, VARIANT_NONE, 0xF5), {{0x8001, 0x17}}, prg_16k(5, 31)},
        {"2: no bus conflict", large(2, 5, 0xF5), {{0x8001, 0x17}}, prg_16k(7, 31)},
        {"94", large(94, VARIANT_NONE, 0xEF), {{0x8001, 0x7C}}, prg_16k(11, 31)},
        {"180", large(180, VARIANT_NONE, 0), {{0x8001, 0x39}}, prg_16k(0, 25)},
        {"15: power-on", cart(15), {}, prg_32k(0)},
        {"15: two banks", cart(15), {{0x8000, 0x0F}}, prg_16k(15, 0), {}, PAGES_VERTICAL},
        {"15: the last bank fixed", cart(15), {{0x8000, 0}, {0x8001, 0x42}}, prg_16k(2, 15), {}, PAGES_HORIZONTAL},
        {"15: 8 KB", cart(15), {{0x8002, 0x85}}, Prg{11, 11, 11, 11}},
        {"15: 16 KB", cart(15), {{0xFFFF, 0x13}}, prg_16k(3, 3)},
        {"15: 16 KB of PRG", {.mapper = 15, .prg_kb = 16}, {}, prg_16k(0, 0)},
        {"99", {.mapper = 99, .prg_kb = 48, .chr_kb = 16}, {{0x4016, 4}, {0x8000, 0}}, Prg{4, 1, 2, 3}, chr_8k(1)},
        {"99: and back", {.mapper = 99, .prg_kb = 48, .chr_kb = 16}, {{0x4016, 4}, {0x4016, 1}}, prg_32k(0), chr_8k(0)},
        {"99: 16 KB of PRG", {.mapper = 99, .prg_kb = 16}, {{0x4016, 4}}, prg_16k(0, 0)},
        {"108", cart(108), {{0x8FFF, 0x23}, {0x8FFE, 4}, {0x6000, 5}, {0x5FFF, 6}},
         prg_32k(7), {}, {}, {{0x6000, 3}, {0x6001, 0xFF}, {0x5FFF, 6}}},
        {"108: 16 KB of PRG", {.mapper = 108, .prg_kb = 16}, {{0x8FFF, 0xFF}}, prg_16k(0, 0), {}, {}, {{0x6000, 1}}},
    });
    // clang-format on

    boot(cart(15));
    poke(0x8003, 3);
    reset(RESET_SOFT);
    EXPECT_EQ(prg_banks(), prg_32k(0));
}

TEST(BoardBatteries, TheBoardDecidesWhetherThereIsAFile) {
    const std::pair<TestCartridge, size_t> cases[] = {
        {{.mapper = 80, .quirk = 101, .battery = true}, 0},
        {{.mapper = 82}, 8 * KB},
        {{.mapper = 118, .variant = 2}, 8 * KB},
        {{.mapper = 118}, 0},
        {{.mapper = 108, .battery = true}, 0},
    };
    for (const auto& [game, size] : cases) {
        boot(game);
        // The first cartridge's RAM is written out when the reboot replaces it. The header's flag
        // does not decide: mapper 82 leaves a file without it, mapper 108 none with it.
        reboot(game);
        EXPECT_EQ(read_file(test_folder() + "/game.prb").size(), size) << game.mapper;
    }
}

TEST(BoardStates, TaitoTengenAndTxcBlocksHaveTheirLayoutAndLimits) {
    boot(cart(80));
    poke({{0x7EF8, 0xA3}, {0x7F7F, 7}});
    Bytes x1005(127);
    x1005.insert(x1005.end(), {7, 0xA3});
    EXPECT_EQ(board_block(), x1005);

    boot(cart(82));
    poke(from(0x7EF0, {2, 4, 3, 4, 5, 0x86, 7}));
    // The first two banks are kept in 2 KB units, so 2 and 4 become 1 and 2, and 0x86 wraps to 6.
    // 128 KB hold 64 such units, which makes 64 the first value out of range.
    EXPECT_EQ(board_block(), (Bytes{1, 2, 3, 4, 5, 6, 7}));
    expect_board_byte_refused(0, 64);

    boot(cart(64));
    poke(bank(0xE9, 0x89) + bank(0xE0, 0x89) + from(0xC001, {1}));
    EXPECT_EQ(board_block(), (Bytes{0x40, 0xA0, 0, 0x89, 1, 2, 3, 4, 5, 6, 9, 0, 1, 2, 3, 1, 0, 1}));
    expect_board_byte_refused(2, 16);

    boot(cart(118));
    poke(0x8000, 0xC5);
    EXPECT_EQ(board_block(), (Bytes{0, 0, 5, 2, 4}));
    expect_board_byte_refused(2, 8);

    boot(cart(119));
    poke(bank(0, 0x42));
    Bytes tqrom{0, 1, 0, 0, 0, 0, 8, 0, 0, 1, 0, 0, 0, 0, 12};
    tqrom.resize(8261);
    EXPECT_EQ(board_block(), tqrom);
    expect_board_byte_refused(6, 0x20);  // a window beyond the RAM

    boot(cart(132));
    poke(from(0x4100, {1, 2, 3, 4}));
    EXPECT_EQ(board_block(), (Bytes{1, 2, 3, 4}));

    boot(cart(189));
    EXPECT_EQ(board_block(), (Bytes{0, 0, 2, 0}));

    boot(cart(108));
    poke(0x8FFF, 3);
    // The bank is kept as a byte offset, lowest byte first: 3 * 0x2000 is 0x6000. A 4 in the third
    // byte gives 0x46000, beyond the 0x40000 bytes of ROM.
    EXPECT_EQ(board_block(), (Bytes{0, 0x60, 0, 0}));
    expect_board_byte_refused(2, 4);  // a bank beyond the ROM
}

}  // namespace
