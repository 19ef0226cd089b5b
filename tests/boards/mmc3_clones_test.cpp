/*
 * Checks eight boards related to the MMC3, mostly by booting one, sending it a list of writes and
 * comparing the PRG, CHR and nametable windows with the expected banks. The table tests cover
 * moved registers, PRG overrides, protection reads and additional bank bits. The IRQ tests step
 * A12 by hand through $2006 or let the PPU and CPU run, and measure when the request arrives.
 * Further tests follow overrides and registers through save states and the reset button.
 */
#include <gtest/gtest.h>

#include "support/board_cases.h"

namespace {

// 32 PRG banks of 8 KB, so that the fixed ones are 30 and 31, and 512 CHR banks of 1 KB.
TestCartridge clone(int mapper) { return {.mapper = mapper, .prg_kb = 256, .chr_kb = 512}; }

// Loads bank registers 0, 1, ... through a pair of select and data addresses.
BusWrites load_banks(uint16_t select, uint16_t data, const Bytes& values, uint8_t modes = 0) {
    BusWrites writes;
    for (const uint8_t value : values) {
        // Two writes per register make size() / 2 the register number: the third value finds four
        // writes and selects register 2. The modes go into each select, so the last one leaves
        // them in force.
        writes.push_back({select, static_cast<uint8_t>(modes | writes.size() / 2)});
        writes.push_back({data, value});
    }
    return writes;
}

// The first pair of writes sets address $0000 and the second $1000, so each call gives one rise.
// A12 stays high afterwards, which is why a call must begin by lowering it.
void raise_a12() { poke({{0x2006, 0x00}, {0x2006, 0x00}, {0x2006, 0x10}, {0x2006, 0x00}}); }

// Returns the number of the rise that raised the IRQ, from 1 to 10, or -1 if ten rises bring none.
int a12_rises_until_irq() {
    for (int rises = 1; rises <= 10; ++rises) {
        raise_a12();
        if (mapper_irq()) return rises;
    }
    return -1;
}

// clang-format off
TEST(Mmc3Clones, MovedRegisters) {
    // The values tell where each select number leads: numbers 4 and 5 reach the PRG windows as 5
    // and 6, number 1 puts 20 in the sixth CHR window, and number 0 puts 11 in the first pair, as
    // 10 and 11.
    const BusWrites scrambled = load_banks(0xA000, 0xC000, {11, 20, 31, 40, 5, 6, 50, 60});
    const BusWrites swapped = load_banks(0xA000, 0xC000, {11, 20, 31, 40, 5, 6, 50, 60}, 0xC0);
    // Select 4 leads to the first PRG bank here. The cases add data writes around this pair:
    // mapper 114 ignores a datum that has no select of its own and keeps 9, while mapper 182 takes
    // the later 3.
    const BusWrites r6_is_9{{0xA000, 4}, {0xC000, 9}};
    expect_board_cases({
        {"114 order", clone(114), scrambled + BusWrites{{0x8000, 0}},
         Prg{5, 6, 30, 31}, Chr{10, 11, 30, 31, 50, 20, 60, 40}, PAGES_VERTICAL},
        {"114 modes", clone(114), swapped, Prg{30, 6, 5, 31}, Chr{50, 20, 60, 40, 10, 11, 30, 31}},
        {"114 one datum per select", clone(114), BusWrites{{0xC000, 8}} + r6_is_9 + BusWrites{{0xC000, 3}},
         Prg{9, 1, 30, 31}, chr_8k(0)},
        {"114 override", clone(114), BusWrites{{0x6000, 0x85}, {0x4FFF, 0}} + r6_is_9, prg_16k(5, 5)},
        {"114 override ends", clone(114), r6_is_9 + BusWrites{{0x7FFF, 0x85}, {0xA000, 0x40}, {0x5000, 0}},
         Prg{30, 1, 9, 31}},
        {"114 override stays through a mode change", clone(114), {{0x6000, 0x85}, {0xA000, 0x40}}, prg_16k(5, 5)},
        {"114 CHR data under the override", clone(114), {{0x6000, 0x85}, {0xA000, 0}, {0xC000, 2}, {0x5000, 0}},
         Prg{0, 1, 30, 31}, Chr{2, 3, 2, 3, 4, 5, 6, 7}},
        {"182 order", clone(182), scrambled + BusWrites{{0x8001, 0}, {0x8000, 1}},
         Prg{5, 6, 30, 31}, Chr{10, 11, 30, 31, 50, 20, 60, 40}, PAGES_VERTICAL},
        {"182 modes", clone(182), swapped, Prg{30, 6, 5, 31}, Chr{50, 20, 60, 40, 10, 11, 30, 31}},
        {"182 select stays", clone(182), r6_is_9 + BusWrites{{0xC000, 3}}, Prg{3, 1, 30, 31}, chr_8k(0)},
    });
}

TEST(Mmc3Clones, Protection) {
    // The final select matters: a value written to $8003 also arrives as data in the selected
    // register. With register 2 selected, 0x28 shows in the fifth CHR window and R6 keeps its 9.
    const BusWrites r6_is_9{{0x8000, 6}, {0x8001, 9}, {0x8000, 2}};
    // For mapper 208, 0x11 gives 32 KB bank 3, from bits 0 and 4. Its four cells repeat through
    // $5800-$5FFF and return the written value XORed with a key: index 9 has the key 0x49, so 0
    // reads as 0x49 and 0xFF as 0xB6.
    std::vector<BoardCase> cases{
        {"121 both overrides", clone(121), r6_is_9 + BusWrites{{0x8003, 0x20}, {0x8003, 0x28}},
         Prg{9, 1, 12, 19}, Chr{0, 1, 2, 3, 0x28, 5, 6, 7}},
        {"121 mode under an override", clone(121), r6_is_9 + BusWrites{{0x8003, 0x28}, {0x8000, 0x42}},
         Prg{30, 1, 12, 31}},
        {"121 overrides end", clone(121),
         {{0x8003, 0x28}, {0x8003, 0x20}, {0x8000, 0x46}, {0x8001, 9}, {0x8003, 1}}, Prg{30, 1, 9, 31}},
        {"121 challenge 1", clone(121), {{0x5000, 1}, {0x6000, 2}}, {}, {}, {}, {{0x5FFF, 0x83}, {0x6000, 2}}},
        {"121 challenge 2", clone(121), {{0x5FFF, 6}}, {}, {}, {}, {{0x5000, 0x42}}},
        {"208 32 KB", clone(208), {{0x4800, 0x11}, {0x47FF, 0}}, prg_32k(3)},
        {"208 starts in PRG mode 2", clone(208), {{0x8000, 0x46}, {0x8001, 9}}, Prg{0, 1, 9, 31}},
        {"208 cells", clone(208), {{0x5000, 9}, {0x5801, 0}, {0x5FFE, 0xFF}}, {}, {}, {},
         {{0x5800, 0}, {0x5805, 0x49}, {0x5802, 0xB6}}},
    };
    const std::pair<uint8_t, int> passwords[] = {{0x26, 8}, {0x29, 27}, {0xAB, 7}, {0xEC, 13}, {0xEF, 13}, {0xFF, 9}};
    for (const auto& [password, bank] : passwords) {
        cases.push_back({"121 password", clone(121), {{0x8003, password}}, Prg{0, 1, 30, bank}});
    }
    expect_board_cases(cases);
}

TEST(Mmc3Clones, Mapper208Keys) {
    // Bit 5 of the index is not connected.
    constexpr uint8_t keys[8][16] = {
        {0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x49, 0x19, 0x09, 0x59, 0x49, 0x19, 0x09},
        {0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x51, 0x41, 0x11, 0x01, 0x51, 0x41, 0x11, 0x01},
        {0x00, 0x10, 0x40, 0x50, 0x00, 0x10, 0x40, 0x50},
        {0x08, 0x18, 0x48, 0x58, 0x08, 0x18, 0x48, 0x58},
        {0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x58, 0x48, 0x18, 0x08, 0x58, 0x48, 0x18, 0x08},
        {0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x59, 0x50, 0x40, 0x10, 0x00, 0x50, 0x40, 0x10, 0x00},
        {0x01, 0x11, 0x41, 0x51, 0x01, 0x11, 0x41, 0x51},
        {0x09, 0x19, 0x49, 0x59, 0x09, 0x19, 0x49, 0x59},
    };
    boot(clone(208));
    for (int index = 0; index < 256; ++index) {
        poke(0x5000, index);
        poke(0x5800, 0);
        // Bits 7, 6 and 4 of the index choose the row and the low four bits the column, so 0x58
        // looks in row 3, column 8. Rows with eight entries are filled up with zeros by the
        // language, and those zeros are expected keys too. Because the cell holds 0, the read
        // gives the bare key.
        EXPECT_EQ(peek(0x5800), keys[(index >> 6) * 2 + ((index >> 4) & 1)][index & 15]) << index;
    }
}

TEST(Mmc3Clones, ExtraBankBits) {
    // The ninth CHR bit adds 256, so 30 becomes 286. A 2 KB register shows its value and the next
    // one: 255 with the ninth bit gives 511 and then 512, which wraps to 0 in a ROM of 512 banks.
    // An override of 0x86 means 32 KB bank 3, the 6 without its lowest bit.
    const BusWrites banks = load_banks(0x8000, 0x8001, {11, 20, 30, 40, 50, 60, 5, 6});
    expect_board_cases({
        {"115 as an MMC3", clone(115), banks + BusWrites{{0xA000, 0}},
         Prg{5, 6, 30, 31}, Chr{11, 12, 20, 21, 30, 40, 50, 60}, PAGES_VERTICAL},
        {"115 ninth bit, modes", clone(115), banks + BusWrites{{0x6001, 1}, {0x6003, 0}, {0x8000, 0xC0}, {0x8001, 2}},
         Prg{30, 6, 5, 31}, Chr{286, 296, 306, 316, 258, 259, 276, 277}},
        {"115 carry out of nine bits", clone(115), {{0x6001, 1}, {0x8001, 255}},
         {}, Chr{511, 0, 258, 259, 260, 261, 262, 263}},
        {"115 override", clone(115), BusWrites{{0x6000, 0x86}} + banks + BusWrites{{0x8000, 0x40}},
         prg_32k(3), Chr{11, 12, 20, 21, 30, 40, 50, 60}},
        {"115 override ends", clone(115), banks + BusWrites{{0x6000, 0x86}, {0x6000, 0x86}, {0x6000, 6}},
         Prg{5, 6, 30, 31}},
        {"115 banks moved under the override", clone(115),
         banks + BusWrites{{0x6000, 0x86}, {0x8000, 0x46}, {0x8001, 9}, {0x8000, 0x47}, {0x8001, 12}, {0x6000, 6}},
         Prg{30, 12, 9, 31}},
        {"115 another override bank, then none", clone(115),
         banks + BusWrites{{0x6000, 0x86}, {0x6000, 0x88}, {0x6000, 8}}, Prg{5, 6, 30, 31}},
        {"115 bank bits without the override", clone(115), banks + BusWrites{{0x6000, 0x0A}}, Prg{5, 6, 30, 31}},
        {"115 no 32 KB bank in 16 KB", {.mapper = 115, .prg_kb = 16, .chr_kb = 512},
         {{0x6000, 0x80}, {0x8000, 6}, {0x8001, 1}}, Prg{1, 1, 0, 1}},
        {"12 upper half", clone(12), banks + BusWrites{{0x4100, 0x10}, {0x40FF, 1}},
         Prg{5, 6, 30, 31}, Chr{11, 12, 20, 21, 286, 296, 306, 316}, {}, {{0x4020, 1}, {0x6000, 1}}},
        {"12 the bit stays with its half", clone(12), banks + BusWrites{{0x7FFF, 1}, {0x8000, 0x80}},
         {}, Chr{286, 296, 306, 316, 11, 12, 20, 21}},
    });
}
// clang-format on

// A game that loads a state in a new run finds its override on, and an R6 write leaves the 32 KB bank in
// view. Files of version 1 lack the override's switch, and load with it off.
TEST(Mmc3Clones, Mapper115OverrideInAStateFile) {
    const BusWrites r6_is_9{{0x8000, 6}, {0x8001, 9}};
    boot(clone(115));
    poke(0x6000, 0x86);
    const Bytes file = save_state();
    boot(clone(115));
    ASSERT_EQ(load_state(file), 0);
    poke(r6_is_9);
    EXPECT_EQ(prg_banks(), prg_32k(3));
    // The 9 written under the override was kept, and comes into view once bit 7 is cleared.
    poke(0x6000, 6);
    EXPECT_EQ(prg_banks(), (Prg{9, 1, 30, 31}));

    const Bytes version1 = state_as_version1(file, 26, 1);  // the last byte of the board's block
    boot(clone(115));
    ASSERT_EQ(load_state(version1), 0);
    poke(r6_is_9);
    // The windows still come from the file, with 32 KB bank 3 in banks 12 to 15. With the switch
    // off, the R6 write replaces the first of them alone.
    EXPECT_EQ(prg_banks(), (Prg{9, 13, 14, 15}));
}

// clang-format off
TEST(Mmc3Clones, OwnRegisterMaps) {
    // Mapper 117 wraps bank 36 to 4 in its 32 banks. Mapper 183 builds a CHR number from two
    // nibbles: 0xA to $B00C and 0x15 to $B008 make 0xA5, without the upper part of 0x15.
    expect_board_cases({
        {"117", clone(117), {{0x8000, 3}, {0x8003, 36}, {0x8004, 9}, {0xA007, 200}, {0xA008, 9}, {0xD000, 0}},
         Prg{3, 1, 30, 4}, Chr{0, 1, 2, 3, 4, 5, 6, 200}, PAGES_VERTICAL},
        {"183 PRG", clone(183), {{0x8803, 3}, {0xA800, 4}, {0xA010, 5}, {0x8804, 9}, {0x9800, 3}, {0x6000, 7}},
         Prg{3, 4, 5, 31}, {}, PAGES_SINGLE1, {{0x6000, 0}, {0x6001, 0xFF}}},
        {"183 CHR", clone(183), {{0xB00C, 0xA}, {0xB008, 0x15}, {0xC004, 1}, {0xD000, 9}, {0xE00C, 2}},
         {}, Chr{0, 0xA5, 0x12, 3, 9, 5, 6, 0x27}},
    });
}
// clang-format on

// The reset button puts mapper 183's CHR registers back to 0-7, and its windows with them.
TEST(Mmc3Clones, Mapper183ChrAfterTheResetButton) {
    boot(clone(183));
    poke({{0xB00C, 0xA}, {0xB008, 5}, {0xE000, 9}, {0x8803, 3}});
    reset(RESET_SOFT);
    EXPECT_EQ(chr_banks(), (Chr{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(prg_banks(), (Prg{3, 1, 30, 31}));
    // Writing just the high nibble reveals the low one: 0x21 proves that the register itself went
    // back to 1, since a leftover 5 would give 0x25.
    poke(0xB00C, 2);
    EXPECT_EQ(chr_banks(), (Chr{0, 0x21, 2, 3, 4, 5, 6, 7}));
}

TEST(Mmc3Clones, ScanlineCounters) {
    const BusWrites as_mmc3{{0xC000, 3}, {0xC001, 0}, {0xE001, 0}};
    const struct {
        int mapper;
        BusWrites start_at_3;
        bool survives_reset;
    } cases[] = {
        {114, {{0xE001, 3}}, true}, {182, {{0xC001, 3}, {0xE001, 0}}, true},
        {121, as_mmc3, false},      {208, as_mmc3, false},
        {115, as_mmc3, false},      {12, as_mmc3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mapper);
        boot(clone(c.mapper));
        poke(c.start_at_3);
        EXPECT_EQ(a12_rises_until_irq(), 4);  // the reload, then 2, 1, 0
        poke(0xE000, 0);
        EXPECT_FALSE(mapper_irq());
        poke(c.start_at_3);
        reset(RESET_SOFT);
        run_frames(2);
        // A result of 4 also needs the two frames to pass without a counted rise, as one would
        // leave 3. A board whose reset turns the IRQ off gives -1.
        EXPECT_EQ(a12_rises_until_irq(), c.survives_reset ? 4 : -1);
    }
}

TEST(Mmc3Clones, Mapper117FiresOnceTwoCyclesLate) {
    boot(clone(117));
    poke({{0xC001, 3}, {0xC003, 0}});
    raise_a12();  // not enabled yet
    poke(0xE000, 1);
    ASSERT_EQ(load_state(save_state()), 0);  // with a `reload` that no MMC3 has
    for (int i = 0; i < 3; ++i) raise_a12();
    EXPECT_EQ(cycles_until_irq(), 2);
    // This write drops the request, and ten more rises must not bring another.
    poke(0xC002, 0);
    EXPECT_EQ(a12_rises_until_irq(), -1);

    // Now the PPU makes the rises itself: with the background in the left table and the sprites in
    // the right one, A12 goes up once a line. The setup falls in vertical blank, so that the
    // pre-render line is the first one counted.
    run_to(241);
    poke({{0x2006, 0}, {0x2006, 0}, {0xC003, 0}, {0x2000, 0x08}, {0x2001, 0x18}});
    ASSERT_GT(cycles_until_irq(), 0);
    EXPECT_EQ(ppu.visible_line, 1);  // after the sprite fetches of the pre-render line and lines 0 and 1
    EXPECT_NEAR(ppu.dot, 264, 1);
}

TEST(Mmc3Clones, Mapper183CountsLinesOf114Cycles) {
    boot(clone(183));
    // The two nibbles make a count of 0xFE, which needs two lines to pass 0xFF.
    poke({{0xF008, 0}, {0xF000, 0xE}, {0xF804, 0xF}, {0xF008, 1}});
    EXPECT_EQ(cycles_until_irq(), 2 * 114 - 4 + 1);  // the prescaler ran during the four writes
    poke(0xF008, 2);
    EXPECT_TRUE(mapper_irq());
    poke({{0xF008, 0}, {0xF00C, 1}});
    // A full count of 256 lines takes 29,184 cycles, so 30,000 would be enough to see one if $F00C
    // had enabled the IRQ.
    EXPECT_EQ(cycles_until_irq(30'000), -1);
}

}  // namespace
