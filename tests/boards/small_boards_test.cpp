// Irem, Jaleco, Kaiser and Sachen, the latch boards and the small register files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "support/board_cases.h"

namespace {

// The last PRG bank is 31 in 8 KB, 15 in 16 KB and 7 in 32 KB. The mirroring starts horizontal.
TestCartridge cart(int mapper, BoardVariant variant = VARIANT_NONE, GameQuirk quirk = QUIRK_NONE) {
    // 256 KB of CHR is 1 KB banks 0 to 255 or 8 KB banks 0 to 31. A number beyond the end wraps,
    // as 39 on mapper 3 becomes 7.
    return {.mapper = mapper, .prg_kb = 256, .chr_kb = 256, .variant = variant, .quirk = quirk};
}

// For rows in which the ROM size itself matters, such as where a bank number wraps or what a
// single 16 KB PRG bank shows.
TestCartridge sized(int mapper, int prg_kb, int chr_kb, BoardVariant variant = VARIANT_NONE) {
    return {.mapper = mapper, .prg_kb = prg_kb, .chr_kb = chr_kb, .variant = variant};
}

// The same with `rom` under every write, to show whether there is a bus conflict.
TestCartridge over(uint8_t rom, int mapper, BoardVariant variant = VARIANT_NONE) {
    TestCartridge cartridge = cart(mapper, variant);
    // On a bus conflict the board receives the written value ANDed with this byte, so the fill
    // lacks bits that the value has, and the expected banks tell the two cases apart. The rows
    // write to $8001 because $8000 does not hold the fill.
    cartridge.prg_fill = rom;
    return cartridge;
}

// Pairs of index and data for a Sachen register file.
BusWrites sachen(const std::vector<std::pair<uint8_t, uint8_t>>& registers) {
    BusWrites writes;
    // $4100 takes the index and $4101 the data, and the last index stays selected. The row "150
    // PRG" relies on that: if $6101 or $4201 were decoded, register 5 would change from 6 to 1.
    for (const auto& [index, data] : registers) writes = writes + BusWrites{{0x4100, index}, {0x4101, data}};
    return writes;
}

// In 8 KB windows this is 0, 1, 30 and 31. Rows expect it where no write may move the PRG.
constexpr Prg UNSWITCHED = prg_16k(0, 15);
// The first nametable shows page 0 and the other three show page 1.
constexpr std::array<int, 4> PAGES_ONE_AND_THREE{0, 1, 1, 1};

// clang-format off
TEST(Irem, Banks) {
    // Bit 1 of $9000 on mapper 32 swaps the switchable window with the fixed bank 30, whether it
    // is written before or after the bank. Mapper 97 has a bus conflict: 0x87 over 0xF3 arrives as
    // 0x83, which is bank 3 with vertical mirroring. On mapper 65 the last window stays at 31
    // although $E000 is written.
    expect_board_cases({
        {"32 power-on", cart(32), {}, Prg{0, 31, 30, 31}},
        {"32", cart(32), {{0x8FFF, 5}, {0xA000, 6}, {0xB00F, 99}, {0x9000, 0}, {0xC000, 7}},
         Prg{5, 6, 30, 31}, Chr{0, 1, 2, 3, 4, 5, 6, 99}, PAGES_VERTICAL},
        {"32 PRG mode", cart(32), {{0x8000, 5}, {0x9000, 3}}, Prg{30, 31, 5, 31}, {}, PAGES_HORIZONTAL},
        {"32 one page", cart(32, 4, 8), {{0x9000, 3}, {0x8000, 5}}, Prg{30, 31, 5, 31}, {}, PAGES_SINGLE0},
        {"65", cart(65), {{0x8000, 3}, {0xA000, 4}, {0xC000, 5}, {0xE000, 6}, {0xB002, 99}, {0x9009, 0x7F}},
         Prg{3, 4, 5, 31}, Chr{0, 1, 99, 3, 4, 5, 6, 7}, PAGES_VERTICAL},
        {"97 power-on", cart(97), {}, prg_16k(15, 0)},
        {"97", over(0xF3, 97), {{0x8001, 0x87}}, prg_16k(15, 3), {}, PAGES_VERTICAL},
    });
}

TEST(Jaleco, Banks) {
    // Mapper 18 writes a bank number one nibble at a time and keeps the other nibble: $9000 = 2
    // turns the power-on bank 30, 0x1E, into 0x12. Mapper 78 shows a conflict: 0xDB over 0x7E
    // arrives as 0x5A, giving PRG bank 2, CHR bank 5 and, from bit 3, page 1. On mapper 87 the two
    // low bits change places, so 0xFD selects bank 2.
    expect_board_cases({
        {"18 PRG", cart(18), {{0x8000, 5}, {0x8001, 1}, {0x8003, 0xF1}, {0x9000, 2}, {0x8004, 9}, {0x9003, 9}},
         Prg{0x15, 0x11, 0x12, 31}},
        {"18 CHR", cart(18), {{0xA000, 9}, {0xA003, 2}, {0xC001, 3}, {0xD002, 8}, {0xD003, 0xA}, {0xF002, 1}},
         {}, Chr{9, 0x21, 2, 3, 0x34, 5, 6, 0xA8}, PAGES_VERTICAL},
        {"18 one page", cart(18), {{0xF002, 3}}, {}, {}, PAGES_SINGLE0},
        {"72", over(0xF7, 72), {{0x8001, 0x8D}, {0x8001, 0x43}, {0x8001, 7}}, prg_16k(5, 15), chr_8k(3)},
        {"92", over(0xF7, 92), {{0x8001, 0x43}, {0x8001, 0x8D}}, prg_16k(0, 5), chr_8k(3)},
        {"78", over(0x7E, 78), {{0x8001, 0xDB}}, prg_16k(2, 15), chr_8k(5), PAGES_SINGLE1},
        {"78 two screens", cart(78, 9), {{0x8001, 0x08}}, {}, {}, PAGES_VERTICAL},
        {"86", cart(86), {{0x6FFF, 0xED}, {0x7000, 0}}, prg_32k(2), chr_8k(5)},
        {"87", cart(87), {{0x7FFF, 0xFD}, {0x8001, 0}, {0x5FFF, 0}}, UNSWITCHED, chr_8k(2)},
        {"140", cart(140), {{0x7FFF, 0xE9}, {0x8001, 0}}, prg_32k(2), chr_8k(9), {}, {{0x7FFF, 0xE9}}},
    });
}

TEST(Kaiser, Banks) {
    // On mapper 56, $E000 chooses which window gets the low nibble, counted from 1, while the low
    // address bits at $F000-$F003 choose which window gets bit 4. With $E000 = 0 no low nibble is
    // taken, so $F001 = 0x1F turns bank 1 into 0x11. Mapper 142 shows ROM at $6000, where bank 35
    // wraps to 3 and the write of 9 is lost.
    expect_board_cases({
        {"both halves of a bank", cart(56), {{0xE000, 1}, {0xF000, 0x1A}}, Prg{0x1A, 1, 30, 31}},
        {"each half alone", cart(56), {{0xE000, 0xF3}, {0xF400, 2}, {0xE000, 0}, {0xF001, 0x1F}, {0xF003, 0}},
         Prg{0, 0x11, 0x12, 31}},
        {"CHR and mirroring", cart(56), {{0xFC05, 99}, {0xF800, 1}},
         UNSWITCHED, Chr{0, 1, 2, 3, 4, 99, 6, 7}, PAGES_VERTICAL},
        {"56 RAM of its own", cart(56), {{0x6020, 9}, {0x4020, 1}, {0xE000, 4}, {0xF400, 3}},
         {}, {}, {}, {{0x6020, 9}}},
        {"142 ROM at $6000", cart(142), {{0xE000, 4}, {0xF400, 35}, {0x6000, 9}, {0x5000, 8}},
         UNSWITCHED, {}, {}, {{0x6000, 3}, {0x5000, 8}}},
        {"171", cart(171), {{0xF080, 5}, {0xF100, 6}, {0xE080, 7}}, {}, chr_4k(6, 5)},
        {"175 waits", cart(175), {{0xA000, 3}, {0x8000, 0}}, prg_16k(0, 0), chr_8k(0), PAGES_VERTICAL},
    });
}

TEST(Sachen, RegisterFiles) {
    // Register 4 adds 8 to the banks here, so 1 to 4 become 9 to 12 on mapper 138. Mapper 141
    // doubles them and adds the window's low bit, giving 18, 21, 22 and 25; mapper 139 multiplies
    // by 4 and adds the window number, giving 36, 41, 46 and 51. From 0xF9 just the low 1 is kept.
    const BusWrites chr = sachen({{0, 0xF9}, {1, 2}, {2, 3}, {3, 4}, {4, 1}});
    // Bit 0 of register 7 makes all four windows follow register 0. It is set before the banks, so
    // the later bank writes have to respect it too.
    const BusWrites simple = sachen({{7, 3}}) + chr;
    // In "138 decoding", index 13 counts as 5, and $4201 is ignored because address bit 8 is
    // clear. Mapper 137 spreads the bits of register 4 over windows 1 to 3: 5 adds 16 to windows 1
    // and 3, and register 6 adds 8 to window 3, so 4 + 16 + 8 = 28. On mapper 150 the CHR bank 14
    // is 2 from register 6, 4 from register 4 and 8 from register 2.
    expect_board_cases({
        {"138", cart(138), chr + sachen({{5, 2}, {7, 4}}), prg_32k(2), chr_2k(9, 10, 11, 12), PAGES_ONE_AND_THREE},
        {"141", cart(141), chr + sachen({{7, 6}}), prg_32k(0), chr_2k(18, 21, 22, 25), PAGES_SINGLE0},
        {"139", cart(139), chr + sachen({{7, 0}, {7, 2}}), {}, chr_2k(36, 41, 46, 51), PAGES_HORIZONTAL},
        {"138 simple", cart(138), simple, {}, chr_2k(9, 9, 9, 9), PAGES_VERTICAL},
        {"139 simple", cart(139), simple, {}, chr_8k(9)},
        {"138 decoding", cart(138), {{0x7FFE, 13}, {0x7FFF, 3}, {0x4201, 1}, {0xC101, 1}}, prg_32k(3)},
        {"137", cart(137), chr + sachen({{4, 5}, {6, 1}}), {}, Chr{1, 18, 3, 28, 252, 253, 254, 255}},
        {"150", cart(150), sachen({{2, 1}, {4, 1}, {6, 0xFE}, {7, 4}}), prg_32k(1), chr_8k(14), PAGES_ONE_AND_THREE},
        {"150 PRG", cart(150), sachen({{5, 6}}) + BusWrites{{0x6101, 1}, {0x4201, 1}}, prg_32k(6)},
        {"243", cart(243), sachen({{2, 1}, {4, 1}, {6, 2}, {5, 3}, {7, 3}}), prg_32k(1), chr_8k(13), PAGES_SINGLE0},
        {"243 home", cart(243), sachen({{2, 1}, {5, 1}, {0, 9}}), prg_32k(0), chr_8k(3)},
    });
}

TEST(Sachen, Latches) {
    // Mapper 136 adds 3 to the low nibble: 0x2E is kept as 0x21, since 14 + 3 wraps to 1, and the
    // 0x40 in the value read is not part of the latch. The low six bits read on mapper 143 are the
    // inverted address, 0x3E at $4101 and 0x3F at $4100. Mapper 148 has a conflict, 0x1B over 0x0E
    // arriving as 0x0A; mapper 149 has none, or the fill 0 would give bank 0.
    expect_board_cases({
        {"133", cart(133), {{0x5EFF, 0x0D}, {0x6000, 0}}, prg_32k(3), chr_8k(13)},
        {"136", cart(136), {{0x4102, 0x2E}, {0x4103, 0}, {0x8002, 0}}, {}, chr_8k(1), {}, {{0x4100, 0x61}, {0x4103, 0}}},
        {"143", cart(143), {{0x4101, 0x80}}, {}, {}, {}, {{0x4101, 0xBE}, {0x4100, 0x3F}, {0x4200, 0}}},
        {"145", cart(145), {{0x4100, 0x80}, {0x4200, 0}, {0x6100, 0}}, UNSWITCHED, chr_8k(1)},
        {"147", cart(147), {{0xFFF2, 0xAC}, {0x4103, 0}, {0x40FE, 0}}, prg_32k(3), chr_8k(21)},
        {"147 low", cart(147), {{0x4102, 0x0C}}, prg_32k(1), chr_8k(1)},
        {"148", over(0x0E, 148), {{0x8001, 0x1B}}, prg_32k(1), chr_8k(10)},
        {"149", over(0, 149), {{0x8001, 0xFF}}, UNSWITCHED, chr_8k(1)},
    });
}

TEST(Latches, AtRomAddresses) {
    // With variant 2, mapper 7 has the conflict for the bank, 0x1F over 3 giving 3, but still
    // shows page 1, so bit 4 counts as written. Mapper 11 gains or loses its conflict by variant:
    // 0xD7 over 0x7E is 0x56, banks 2 and 5, and without the conflict banks 3 and 13. On mapper
    // 144 bit 0 comes from the ROM, so 0xD2 over 0x7F acts as 0x53.
    expect_board_cases({
        {"3", over(1, 3), {{0x8001, 39}}, UNSWITCHED, chr_8k(7)},
        {"185", over(5, 185), {{0x8001, 7}}, {}, chr_8k(5)},
        {"7", over(3, 7), {{0x8001, 0x16}}, prg_32k(6), {}, PAGES_SINGLE0},
        {"7 conflict", over(3, 7, 2), {{0x8001, 0x1F}}, prg_32k(3), {}, PAGES_SINGLE1},
        {"11", over(0x7E, 11), {{0x8001, 0xD7}}, prg_32k(2), chr_8k(5)},
        {"11 no conflict", over(0x7E, 11, 2), {{0x8001, 0xD7}}, prg_32k(3), chr_8k(13)},
        {"144", over(0x7F, 144), {{0x8001, 0xD2}}, prg_32k(3), chr_8k(5)},
        {"34", over(6, 34), {{0x8001, 7}, {0x7FFD, 1}}, prg_32k(6)},
        {"34 no conflict", over(6, 34, 3), {{0x8001, 7}}, prg_32k(7)},
        {"66", over(0xEF, 66), {{0x8001, 0x75}}, prg_32k(2), chr_8k(1)},
        {"70", over(0xEE, 70), {{0x8001, 0xB9}}, prg_16k(10, 15), chr_8k(8), PAGES_HORIZONTAL},
        {"152", sized(152, 128, 128), {{0x8001, 0xB9}}, prg_16k(3, 7), chr_8k(9), PAGES_SINGLE1},
        {"107", over(0, 107), {{0x8001, 11}}, prg_32k(5), chr_8k(11)},
        {"177", over(0, 177), {{0x8001, 5}}, prg_32k(5), {}, PAGES_VERTICAL},
        {"177 fixed mirroring", cart(177, 4), {{0x8001, 5}}, prg_32k(5), {}, PAGES_HORIZONTAL},
    });
}

TEST(Latches, Camerica) {
    // 1024 KB is four blocks of sixteen 16 KB banks. A $8000 write sets the block when bit 3 is
    // set: 0x0A selects block 2, so inner bank 4 becomes 32 + 4 = 36 and the fixed bank 47. The
    // following write of 1 lacks bit 3 and is ignored.
    const TestCartridge multicart = sized(71, 1024, 8, 5);
    expect_board_cases({
        {"71", over(0, 71), {{0x8001, 0x19}}, prg_16k(9, 15), {}, PAGES_HORIZONTAL},
        {"71 mirroring", cart(71, 4), {{0xC000, 0x0B}, {0x9000, 0x10}}, prg_16k(3, 15), {}, PAGES_SINGLE0},
        {"71 outer at power-on", multicart, {}, prg_16k(0, 15)},
        {"71 outer", multicart, {{0xC000, 4}, {0x8000, 0x0A}, {0x8000, 1}}, prg_16k(36, 47)},
        {"71 inner", multicart, {{0x8000, 0x09}, {0xC000, 0xF5}}, prg_16k(21, 31)},
        {"232", cart(232, 4), {{0x8000, 0x18}, {0xC000, 2}}, prg_16k(14, 15)},
        {"71 as 232", cart(71, 3), {{0xC000, 6}, {0xBFFF, 0x08}}, prg_16k(6, 7)},
    });
}

TEST(Latches, BelowTheRom) {
    // Mapper 41 latches the address, not the data: $6014 gives PRG bank 4 and CHR bits worth 8,
    // and its bit 2 lets the write of 1 through, making 9. After $6013 that bit is clear, so the
    // write of 2 is refused. On mapper 178, $4801 takes effect together with the $4802 value
    // before it, 4 + 1 = 5; the later $4802 = 0 changes no bank by itself.
    expect_board_cases({
        {"34 registers", cart(34, 2), {{0x7FFD, 6}, {0x7FFE, 0x15}, {0x7FFF, 9}, {0x8001, 0}},
         prg_32k(2), chr_4k(5, 9), {}, {{0x7FFE, 0x15}}},
        {"38", cart(38), {{0x4020, 0x0E}, {0x8001, 0}}, prg_32k(2), chr_8k(3)},
        {"41", cart(41), {{0x600D, 0}, {0x8001, 7}, {0x6800, 0}}, prg_32k(5), chr_8k(7), PAGES_VERTICAL},
        {"41 inner locked", cart(41), {{0x6014, 0}, {0x8001, 1}, {0x6013, 0}, {0x8001, 2}},
         prg_32k(3), chr_8k(9), PAGES_HORIZONTAL},
        {"79", cart(79), {{0x4100, 0x0D}, {0x4200, 0}, {0x6100, 0}, {0x8101, 0}}, prg_32k(1), chr_8k(5)},
        {"146 any address", cart(146, VARIANT_NONE, 3), {{0x8001, 0x0D}}, prg_32k(1), chr_8k(5)},
        {"113", cart(113), {{0x5FFF, 0xEA}, {0x4200, 0}}, prg_32k(5), chr_8k(10), PAGES_VERTICAL},
        {"176", cart(176), {{0x5FF1, 7}, {0x5FF2, 9}, {0x5FF0, 0}}, prg_32k(3), chr_8k(9)},
        {"177 at $5000", cart(177, 3), {{0x5FFF, 7}, {0x8001, 0}}, prg_32k(3), {}, PAGES_HORIZONTAL},
        {"178", cart(178), {{0x4802, 1}, {0x4801, 2}, {0x4802, 0}, {0x4800, 0}, {0x8000, 1}},
         prg_32k(5), {}, PAGES_VERTICAL},
        {"178 at $8000", cart(178, 3), {{0x8000, 6}, {0x8001, 1}}, prg_32k(6)},
    });
}

TEST(RegisterFiles, Banks) {
    // $8000 selects a register and $A000 fills it: 0 and 1 are PRG, 2 and 3 are 2 KB CHR pairs, so
    // 11 shows 10 and 11, and index 15 counts as 7. The closing $C000 holds a high bit for each
    // CHR register.
    const BusWrites banks{{0x8000, 0}, {0xA000, 5}, {0x8000, 1}, {0xA000, 6}, {0x8000, 2}, {0xA000, 11},
                          {0x8000, 3}, {0xA000, 20}, {0x8000, 15}, {0xA000, 99}, {0xC000, 0x94}};
    // $C000 alone moves no window; the high bits, worth 256, show after the next write. 0x94 has
    // bits 2, 4 and 7, so 10 becomes 266, 0 becomes 256 and 99 becomes 355. In the refresh row,
    // $A001 stores nothing but maps the windows again from registers that are still 0, which
    // replaces the power-on banks 0 to 7.
    expect_board_cases({
        {"112", sized(112, 256, 512), banks, Prg{5, 6, 30, 31}, Chr{10, 11, 20, 21, 0, 0, 0, 99}, PAGES_VERTICAL},
        {"112 high bits", sized(112, 256, 512), banks + BusWrites{{0xE000, 3}},
         {}, Chr{266, 267, 20, 21, 256, 0, 0, 355}, PAGES_HORIZONTAL},
        {"112 PRG leaves CHR", cart(112), {{0x8000, 1}, {0xA000, 6}}, {}, chr_8k(0)},
        {"112 refresh", cart(112), {{0xA001, 6}}, UNSWITCHED, Chr{0, 1, 0, 1, 0, 0, 0, 0}},
        {"193", cart(193), {{0x6000, 13}, {0x7FFD, 21}, {0x6002, 30}, {0x6003, 4}, {0x8003, 9}},
         Prg{4, 29, 30, 31}, chr_2k(6, 7, 10, 15), PAGES_VERTICAL},
        {"120", cart(120), {{0x41FF, 0x0B}, {0x4100, 1}}, prg_32k(2), {}, {}, {{0x6000, 3}, {0x41FF, 0x0B}}},
        {"156", cart(156), {{0xC001, 20}, {0xC00A, 18}, {0xC004, 9}, {0xC010, 3}},
         prg_16k(3, 15), Chr{0, 20, 2, 3, 4, 5, 18, 7}, PAGES_SINGLE0},
        {"186", cart(186), {{0x4200, 0xC0}, {0x43FF, 2}, {0x4C00, 7}}, prg_16k(2, 0), {}, {},
         {{0x6000, 3}, {0x4C00, 7}, {0x4800, 0}, {0x4200, 0}, {0x4202, 0x40}, {0x4204, 0xFF}}},
    });
}
// clang-format on

TEST(SmallBoards, PowerOnInThe32KbBankZeroButDoNotResetIntoIt) {
    for (const int mapper :
         {7, 11, 34, 38, 41, 66, 77, 79, 86, 107, 113, 137, 140, 144, 147, 148, 150, 177, 178}) {
        SCOPED_TRACE(mapper);
        boot(sized(mapper, 64, 8));
        EXPECT_EQ(prg_banks(), prg_32k(0));
        // This moves the windows behind the board's back, so a reset that mapped them again would
        // put bank 0 back.
        prg_map_32k(1);  // as the game's own write would
        reset(RESET_SOFT);
        EXPECT_EQ(prg_banks(), prg_32k(1));
        // A PRG of 16 KB is smaller than the 32 KB bank, so the same 16 KB has to show in both
        // halves.
        boot(sized(mapper, 16, 8));
        EXPECT_EQ(prg_banks(), prg_16k(0, 0));
    }
}

// Windows that no register reaches come back on every reset, whatever moved them.
TEST(SmallBoards, FixedWindowsComeBackOnTheResetButton) {
    const struct {
        TestCartridge cartridge;
        std::vector<std::pair<int, int>> prg, chr;  // windows, and the banks that they must show
    } cases[] = {
        {cart(97), {{0, 30}, {1, 31}}, {}},
        {cart(120), {{0, 8}, {1, 9}, {2, 10}, {3, 11}}, {}},
        {cart(186), {{2, 0}, {3, 1}}, {}},
        {cart(193), {{1, 29}, {2, 30}, {3, 31}}, {}},
        {cart(137), {}, {{4, 252}, {5, 253}, {6, 254}, {7, 255}}},
        {{.mapper = 13, .chr_kb = 0}, {}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cartridge.mapper);
        boot(c.cartridge);
        // Bank 5 is in none of the expected lists, so a window that the reset leaves alone fails
        // the check.
        for (unsigned window = 0; window < 4; ++window) prg_map_8k(window, 5);
        for (unsigned window = 0; window < 8; ++window) chr_map_1k(window, 5);
        reset(RESET_SOFT);
        for (const auto& [window, bank] : c.prg) EXPECT_EQ(prg_banks()[window], bank) << window;
        for (const auto& [window, bank] : c.chr) EXPECT_EQ(chr_banks()[window], bank) << window;
    }
}

// In the counter tests, the write that starts a counter is its first cycle, and the IRQ is one cycle late.

TEST(Irem, Mapper65CountsDownOnce) {
    boot(cart(65));
    // $9005 and $9006 are the high and low byte of the latch, 0x110. $9004 copies it to the
    // counter, and bit 7 of $9003 starts the count.
    poke({{0x9005, 1}, {0x9006, 0x10}, {0x9004, 0}, {0x9003, 0x80}});
    EXPECT_EQ(cycles_until_irq(), 0x110);
    // Filling the counter again does not restart it after an IRQ; that takes another $9003 write.
    poke(0x9004, 0);
    EXPECT_EQ(cycles_until_irq(1000), -1);
    poke(0x9003, 0x80);
    EXPECT_EQ(cycles_until_irq(), 0x110);
    poke(0x9003, 0);
    EXPECT_FALSE(mapper_irq());
}

TEST(Jaleco, Mapper18CountsInFourWidths) {
    boot(cart(18));
    poke({{0xE000, 4}, {0xE001, 3}, {0xE002, 2}, {0xE003, 1}});
    // The control value sets how many low digits of 0x1234 take part: 4, 8, 12 or 16 bits.
    const std::pair<uint8_t, int> widths[] = {{0x0F, 0x4}, {0x07, 0x34}, {0x03, 0x234}, {0x01, 0x1234}};
    for (const auto& [control, cycles] : widths) {
        // Stop first, then reload, so that no cycle is counted before the control write below.
        poke({{0xF001, 0}, {0xF000, 0}});
        cpu_irq.delay = 0;
        poke(0xF001, control);
        EXPECT_EQ(cycles_until_irq(), cycles);
        EXPECT_EQ(cpu_irq.delay, 1);
        // Repeating the control write acknowledges without a reload. A 4-bit counter still running
        // would fire again within 16 cycles.
        poke(0xF001, control);
        EXPECT_EQ(cycles_until_irq(5000), -1);
    }
}

TEST(Kaiser, CounterRepeatsUntilDisabled) {
    boot(cart(142));
    // The latch is written one nibble at a time, lowest first: 0xFFE0, which is 32 steps short of
    // overflow for a counter that counts up.
    poke({{0x8000, 0}, {0x9000, 0xE}, {0xA000, 0xF}, {0xB000, 0xF}, {0xC000, 8}});
    EXPECT_EQ(cycles_until_irq(), 31);
    // $D000 acknowledges. The counter has already gone back to the latch, so the next IRQ comes
    // without another $C000 write.
    poke(0xD000, 0);
    EXPECT_EQ(cycles_until_irq(), 30);
    poke(0xC000, 0x10);
    EXPECT_EQ(cycles_until_irq(1000), -1);
}

TEST(Kaiser, Mapper175SwitchesAtTheResetVector) {
    boot(cart(175));
    // This is the byte that $FFFC shows when 16 KB bank 3 is in the upper half. Reading it back as
    // 0x5A proves that the switch happens before the read is answered.
    prg_rom[4 * 16 * KB - 4] = 0x5A;
    poke(0xA000, 0x13);
    // The neighbouring vector byte must not trigger the switch.
    peek(0xFFFD);
    EXPECT_EQ(prg_banks(), prg_16k(0, 0));
    EXPECT_EQ(peek(0xFFFC), 0x5A);
    EXPECT_EQ(prg_banks(), prg_16k(3, 3));
    EXPECT_EQ(chr_banks(), chr_8k(3));
}

TEST(Kaiser, Mapper175KeepsTheWaitingBankInAState) {
    boot(cart(175));
    poke(0xA000, 3);
    const Bytes file = save_state();
    // A new power-on clears the waiting bank, so it can come from nowhere but the file.
    boot(cart(175));
    ASSERT_EQ(load_state(file), 0);
    peek(0xFFFC);
    EXPECT_EQ(prg_banks(), prg_16k(3, 3));

    // The block of this board is a single byte, and the older form of the file leaves it out.
    ASSERT_EQ(load_state(state_as_version1(file, 0, 1)), 0);  // the bank of a power-on
    peek(0xFFFC);
    EXPECT_EQ(prg_banks(), prg_16k(0, 0));
}

TEST(Latches, Mapper41KeepsItsOuterLatchInAState) {
    boot(cart(41));
    // Address $6024 sets PRG bank 4, and its bit 2 lets the inner CHR latch be written.
    poke(0x6024, 0);
    const Bytes file = save_state();
    boot(cart(41));
    ASSERT_EQ(load_state(file), 0);
    poke(0x8001, 3);
    EXPECT_EQ(chr_banks(), chr_8k(3));

    // The windows still come from the file, hence PRG bank 4, but with the latch at 0 the write of
    // 2 below has no effect.
    ASSERT_EQ(load_state(state_as_version1(file, 0, 1)), 0);  // the latch of a power-on locks the inner one
    EXPECT_EQ(prg_banks(), prg_32k(4));
    poke(0x8001, 2);
    EXPECT_EQ(chr_banks(), chr_8k(0));
}

TEST(Irem, Mapper77KeepsItsChrRam) {
    // With 32 KB of CHR ROM or with none, the first 2 KB refuse writes and the 6 KB from $0800 on
    // are RAM.
    for (const int chr_kb : {32, 0}) {
        SCOPED_TRACE(chr_kb);
        boot(sized(77, 128, chr_kb));
        vram_poke(0x0400, 0x55);
        vram_poke(0x0800, 0x66);
        vram_poke(0x1FFF, 0x77);
        EXPECT_NE(vram_peek(0x0400), 0x55);
        const Bytes state = save_state();
        // Overwritten before the load, so that 0x66 can come back from the state alone.
        vram_poke(0x0800, 0);
        ASSERT_EQ(load_state(state), 0);
        EXPECT_EQ(vram_peek(0x0800), 0x66);
        reset(RESET_SOFT);
        run_frames(2);
        EXPECT_EQ(vram_peek(0x1FFF), 0x77);
    }
    boot(over(0x7E, 77));
    // 0xD3 over 0x7E arrives as 0x52: PRG bank 2 and 2 KB CHR bank 5. That bank is the 1 KB banks
    // 10 and 11, and 11 is the first byte of the second.
    poke(0x8001, 0xD3);
    EXPECT_EQ(prg_banks(), prg_32k(2));
    EXPECT_EQ(vram_peek(0x0400), 11);
}

TEST(Jaleco, Mapper18QuirksAddABattery) {
    for (const GameQuirk quirk : {GameQuirk{0}, GameQuirk{1}, QUIRK_NONE}) {
        boot(cart(18, VARIANT_NONE, quirk));
        poke(0x6000, 0x42);
        reboot(cart(18, VARIANT_NONE, quirk));
        // RAM outlives the reboot where a battery exists, so quirks 0 and 1 must keep 0x42 and
        // QUIRK_NONE must lose it.
        EXPECT_EQ(peek(0x6000) == 0x42, quirk != QUIRK_NONE);
    }
}

TEST(Sachen, ChrDigestOverridesTheMapperNumber) {
    const struct {
        int header, actual;
        std::string_view digest;
        int chr_bank;
    } cases[] = {{243, 150, "5066c2d12ff2ac45ef395d3a4353e897fce19f78", 4},
                 {150, 243, "c6bf926ed14c21f1a5b64fbccf3288005ff54be5", 1}};
    for (const auto& c : cases) {
        boot(cart(c.header));
        // The digest is planted after the boot, so the hard reset is the moment at which the board
        // is chosen again.
        std::copy(c.digest.begin(), c.digest.end(), cart_info.chr_sha1_hex.begin());
        reset(RESET_HARD);
        // Register 4 tells the boards apart: the same 1 selects CHR bank 4 on mapper 150 and bank
        // 1 on 243.
        poke(sachen({{4, 1}}));
        EXPECT_EQ(cart_info.mapper, c.actual);
        EXPECT_EQ(chr_banks(), chr_8k(c.chr_bank));
    }
}

TEST(Latches, Mapper185AnswersOnlyToItsKey) {
    const std::pair<int, int> keys[] = {{4, 3}, {5, 1}, {6, 2}, {7, 0}};
    for (const auto& [variant, key] : keys) {
        boot(sized(185, 32, 32, variant));
        for (uint8_t value = 0; value < 4; ++value) {
            poke(0x8001, value);
            // With the right value $0400 reads 1, the number of the second 1 KB bank, so 8 KB bank
            // 0 shows even for key 3. With a wrong value the CHR is hidden and reads 0xFF.
            EXPECT_EQ(vram_peek(0x0400), value == key ? 1 : 0xFF) << variant;
        }
    }
}

TEST(Latches, Mapper185KeepsItsKeyThroughTheResetButton) {
    boot(sized(185, 32, 32, 4));
    poke(0x8001, 0);
    reset(RESET_SOFT);
    // The wrong value written before still hides the CHR; a hard reset shows it again before any
    // write.
    EXPECT_EQ(vram_peek(0x0400), 0xFF);
    reset(RESET_HARD);
    EXPECT_EQ(vram_peek(0x0400), 1);
}

TEST(Latches, Mapper13HasFourBanksOfChrRam) {
    // The fill 0x03 lets both bank bits through the bus conflict.
    boot({.mapper = 13, .chr_kb = 0, .prg_fill = 0x03});
    for (uint8_t bank = 0; bank < 4; ++bank) {
        poke(0x8001, bank);
        vram_poke(0x1000, 10 + bank);
    }
    poke(0x8001, 2);
    EXPECT_EQ(vram_peek(0x1000), 12);
    // The lower 4 KB stay at bank 0, which received its 10 through the upper window.
    EXPECT_EQ(vram_peek(0x0000), 10);
    poke(0x8000, 3);  // the ROM holds 0 there
    EXPECT_EQ(vram_peek(0x1000), 10);
}

TEST(Latches, Mapper13StaysInsideAChrRom) {
    boot({.mapper = 13, .chr_kb = 8});
    EXPECT_EQ(cart_info.chr_8k_count, 1);  // the board's 16 KB are only ever RAM
    // 8 KB are two 4 KB banks, so 3 wraps to 1.
    poke(0x8001, 3);
    EXPECT_EQ(chr_banks(), chr_4k(0, 1));
}

TEST(RegisterFiles, Mapper186HasNoBatteryWhateverTheHeaderSays) {
    const TestCartridge cartridge{.mapper = 186, .battery = true};
    boot(cartridge);
    // The reboot is when a battery file would be written, as the mapper 18 test relies on.
    reboot(cartridge);
    EXPECT_FALSE(std::filesystem::exists(test_folder() + "/game.prb"));
}

}  // namespace
