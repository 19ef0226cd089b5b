/*
 * Checks the VRC1, 2, 3, 4, 6 and 7 boards from the outside: writes go to a booted cartridge, and
 * the banks, interrupts, save states and sound that result are compared with fixed values. The
 * bank tests are tables handed to expect_board_cases. One list of boards goes through a common
 * interrupt script, with its own register addresses and delay for each. The sound tests either
 * record a tone and measure its pitch or read mapper_hooks.audio_mix directly, mostly cycle by
 * cycle.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/board_cases.h"
#include "support/sound.h"

namespace {

TestCartridge vrc(int mapper, BoardVariant variant = VARIANT_NONE) {
    return {.mapper = mapper, .prg_kb = 512, .chr_kb = 256, .variant = variant};
}

TEST(Vrc, Vrc1AndVrc3Banks) {
    // Bits 1 and 2 of $9000 are the fifth bits of the two 4 KB CHR banks: with 6, the digits 3 and
    // 5 become 0x13 and 0x15. Writing 5 clears the first and sets mirroring bit 0, giving 3, 0x15
    // and horizontal. 64 KB of CHR hold 16 such banks, where the fifth bit wraps away.
    const BusWrites both_high{{0x9000, 6}, {0xE000, 0xF3}, {0xFFFF, 5}};
    expect_board_cases({
        {"VRC1 PRG",
         vrc(75),
         {{0x8000, 0x13}, {0xAFFF, 4}, {0xC000, 5}, {0xB000, 9}, {0xD000, 9}},
         Prg{3, 4, 5, 63}},
        {"VRC1 fifth CHR bits", vrc(75), both_high, {}, chr_4k(0x13, 0x15), PAGES_VERTICAL},
        {"VRC1 one taken back",
         vrc(75),
         both_high + BusWrites{{0x9000, 5}},
         {},
         chr_4k(3, 0x15),
         PAGES_HORIZONTAL},
        {"VRC1 small CHR", {.mapper = 75, .chr_kb = 64}, both_high, {}, chr_4k(3, 5)},
        {"VRC3", vrc(73), {{0xF123, 0x15}, {0xE000, 2}}, prg_16k(5, 31)},
    });
}

// A CHR bank arrives as two nibbles, and a write replaces one and keeps the other: 0xA in the
// upper half of the last bank turns its power-on 7 into 0xA7. The VRC2A has the two lowest address
// lines exchanged, so the upper nibble goes to $B002 instead of $B001.
TEST(Vrc, Vrc2Banks) {
    expect_board_cases({
        {"PRG", vrc(23), {{0x8003, 0x13}, {0xA001, 0x14}, {0xF000, 9}}, Prg{3, 4, 62, 63}, chr_8k(0)},
        {"mirroring", vrc(23), {{0x9FFF, 3}}, {}, {}, PAGES_SINGLE1},
        {"VRC2B",
         vrc(23),
         {{0xB000, 0xFE}, {0xB001, 2}, {0xC002, 9}, {0xE003, 0xA}},
         {},
         Chr{0x2E, 1, 2, 9, 4, 5, 6, 0xA7}},
        // The VRC2A's chip joins the nibbles into a byte, and the board drops its lowest bit: $2E, $16, $FE.
        {"VRC2A",
         vrc(22),
         {{0xB000, 0x1E}, {0xB002, 2}, {0xC001, 6}, {0xC003, 1}, {0xE001, 0xE}, {0xE003, 0xF}},
         {},
         Chr{0x17, 1, 2, 0x0B, 4, 5, 6, 0x7F}},
        {"VRC2A, wrapped",
         {.mapper = 22, .chr_kb = 16},
         {{0xB000, 0x1E}, {0xB002, 2}},
         {},
         Chr{7, 1, 2, 3, 4, 5, 6, 7}},
        // 24 banks wrap by $17: bank $20 is stored as 0, and the next nibble joins that.
        {"the wrapped bank is kept",
         {.mapper = 23, .chr_kb = 24},
         {{0xB001, 2}, {0xB000, 9}},
         {},
         Chr{9, 1, 2, 3, 4, 5, 6, 7}},
    });
}

TEST(Vrc, Vrc4Wirings) {
    struct Wiring {
        TestCartridge cartridge;
        uint16_t low, high;  // the address bits of the select pins
    };
    for (const Wiring& w : {Wiring{vrc(21), 2, 4}, Wiring{vrc(25), 2, 1}, Wiring{vrc(21, 2), 0x40, 0x80},
                            Wiring{vrc(25, 3), 8, 4}, Wiring{vrc(23, 4), 4, 8}}) {
        // With every other address line high.
        const auto at = [&w](int page, int reg) -> uint16_t {
            // Starts from the page's highest address and takes away the select lines that should
            // be low. With select bits 2 and 4, register 1 at $9000 becomes $9FFF - 4 = $9FFB. If
            // a board decoded a line that it should ignore, the write would miss its register.
            return (page | 0xFFF) - (reg & 1 ? 0 : w.low) - (reg & 2 ? 0 : w.high);
        };
        expect_board_cases({{"select pins " + std::to_string(w.low) + ", " + std::to_string(w.high),
                             w.cartridge,
                             {{at(0x8000, 3), 0x33},
                              {at(0xA000, 1), 0x34},
                              {at(0x9000, 1), 2},
                              {at(0x9000, 2), 2},
                              {at(0xB000, 0), 8},
                              {at(0xC000, 1), 9},
                              {at(0xD000, 2), 10},
                              {at(0xE000, 3), 11}},
                             Prg{62, 0x14, 0x13, 63},
                             Chr{8, 1, 0x92, 3, 4, 10, 6, 0xB7},
                             PAGES_SINGLE0}});
    }
}

TEST(Vrc, Vrc4SwapModeAndChrBanksOutliveASoftReset) {
    boot(vrc(21));
    poke({{0x9004, 2}, {0x9006, 2}, {0x8000, 5}, {0xB002, 3}});
    EXPECT_EQ(prg_banks(), (Prg{62, 1, 5, 63}));
    for (const ResetKind kind : {RESET_SOFT, RESET_HARD}) {
        reset(kind);
        poke({{0x8000, 7}, {0xB000, 1}});
        EXPECT_EQ(prg_banks(), kind == RESET_SOFT ? (Prg{62, 1, 7, 63}) : (Prg{7, 1, 62, 63}));
        EXPECT_EQ(chr_banks()[0], kind == RESET_SOFT ? 0x31 : 1);
    }
}

TEST(Vrc, Vrc6AndVrc7Banks) {
    // 0x12 is a 16 KB bank, hence 36 and 37 in 8 KB banks. Mapper 26 has A0 and A1 exchanged, so
    // $D001 and $D002 trade slots, and $E001 reaches slot 6 instead of 5.
    const BusWrites vrc6{{0x8002, 0x12}, {0xC001, 0x29}, {0xB003, 0x09}, {0xD000, 10}, {0xD001, 11},
                         {0xD002, 12},   {0xD003, 13},   {0xE001, 200},  {0xE003, 255}};
    const auto vrc7 = [](uint16_t second) {
        BusWrites writes{{0x9000, 40}, {0xE000, 0xC3}};
        for (const int page : {0x80, 0xA0, 0xB0, 0xC0, 0xD0}) {
            writes.push_back({uint16_t(page << 8), uint8_t(page)});
            writes.push_back({uint16_t(page << 8 | second), uint8_t(page + 5)});
        }
        return writes;
    };
    const Chr vrc7_chr{0xA0, 0xA5, 0xB0, 0xB5, 0xC0, 0xC5, 0xD0, 0xD5};
    expect_board_cases({
        {"24", vrc(24), vrc6, Prg{36, 37, 0x29, 63}, Chr{10, 11, 12, 13, 4, 200, 6, 255}, PAGES_SINGLE0},
        {"26", vrc(26), vrc6, Prg{36, 37, 0x29, 63}, Chr{10, 12, 11, 13, 4, 5, 200, 255}, PAGES_SINGLE0},
        {"VRC7A", vrc(85, 0), vrc7(0x10), Prg{0, 5, 40, 63}, vrc7_chr, PAGES_SINGLE1},
        {"VRC7B", vrc(85), vrc7(0x08), Prg{0, 5, 40, 63}, vrc7_chr, PAGES_SINGLE1},
        {"VRC7A gaps", vrc(85, 0), {{0x8008, 9}, {0x8018, 9}, {0x8020, 9}, {0x9020, 9}}, Prg{0, 1, 62, 63}},
        {"VRC7B ignores A5", vrc(85), {{0x8010, 9}, {0x9020, 7}}, Prg{0, 1, 7, 63}},
    });
}

// A write reaches the board before its own cycle, which so is the first that a counter counts.
struct CounterBoard {
    TestCartridge cartridge;
    // Sets the latch to 0xFD, which overflows after 0x100 - 0xFD = 3 steps; the first board takes
    // it in two nibbles.
    BusWrites latch_fd;
    uint16_t control, acknowledge;
    int delay;
};

const std::vector<CounterBoard> counter_boards{
    {vrc(21, 2), {{0xF004, 0xD}, {0xF040, 0xF}}, 0xF080, 0xF0C0, 0},
    {vrc(24), {{0xF000, 0xFD}}, 0xF001, 0xF002, 1},
    {vrc(26), {{0xF000, 0xFD}}, 0xF002, 0xF001, 1},
    {vrc(85, 0), {{0xE010, 0xFD}}, 0xF000, 0xF010, 1},
    {vrc(85), {{0xE008, 0xFD}}, 0xF000, 0xF008, 1},
};

TEST(Vrc, CounterFiresToTheCycle) {
    for (const CounterBoard& board : counter_boards) {
        SCOPED_TRACE(board.cartridge.mapper);
        boot(board.cartridge);
        poke(board.latch_fd);
        // 3 sets the enable bit and the bit that keeps the counter on after an acknowledge. Three
        // scanlines are 3 * 341 dots, or 341 cycles at three dots each.
        poke(board.control, 3);  // three scanlines, over and over
        EXPECT_EQ(1 + cycles_until_irq(), 341 + board.delay);
        EXPECT_EQ(cpu_irq.delay, board.delay == 0);
        poke(board.acknowledge, 0);
        ASSERT_EQ(load_state(save_state()), 0);
        // The counter has run on from the overflow, so the delay, present at both ends of the
        // period, cancels out. Loading a state in between must not disturb the count.
        EXPECT_EQ(1 + cycles_until_irq(), 341);

        run_cycles(50);
        poke(board.control, 2);  // starts the scanline anew
        EXPECT_EQ(1 + cycles_until_irq(), 341 + board.delay);

        poke(board.control, 6);  // three cycles, once
        EXPECT_EQ(1 + cycles_until_irq(), 3 + board.delay);
        poke(board.acknowledge, 0);
        EXPECT_EQ(cycles_until_irq(1000), -1);

        poke(board.control, 2);
        reset(RESET_SOFT);
        EXPECT_EQ(cycles_until_irq(1000), -1);
    }
}

TEST(Vrc, ScanlinesTake114And114And113Cycles) {
    boot(vrc(21));
    poke({{0xF000, 0xF}, {0xF002, 0xF}, {0xF004, 3}});
    // A scanline is 341 dots, and a cycle covers three. 114 cycles overshoot by one dot, the next
    // 114 by another, and 113 then end exactly: 342 + 342 + 339 = 3 * 341. The fourth line starts
    // the pattern again.
    for (const int cycles : {114, 114, 113, 114}) {
        EXPECT_EQ(1 + cycles_until_irq(), cycles);
        poke(0xF006, 0);
    }
}

TEST(Vrc, AnAcknowledgeDoesNotStopAnIrqOnItsWay) {
    boot(vrc(24));
    // The latch of 0xFF overflows in the very cycle of the second write, but this board holds its
    // interrupt back for one cycle. The acknowledge falls into that gap and must not cancel it.
    poke({{0xF000, 0xFF}, {0xF001, 6}});
    EXPECT_FALSE(mapper_irq());
    poke(0xF002, 0);
    EXPECT_TRUE(mapper_irq());
}

TEST(Vrc, Vrc3CountsInSixteenOrEightBits) {
    boot(vrc(73));
    EXPECT_EQ(cart_info.prg_ram_pages, 1);
    // The latch comes in nibbles, lowest first, and makes 0xFDE4: 0x10000 - 0xFDE4 is 540 cycles.
    // With 6 the counter uses just the low byte, 0x100 - 0xE4 = 28 cycles, and stops at the
    // acknowledge.
    poke({{0x8000, 0xF4}, {0x9000, 0xE}, {0xA000, 0xD}, {0xB000, 0xF}, {0xC000, 3}});
    EXPECT_EQ(1 + cycles_until_irq(), 0x10000 - 0xFDE4);
    EXPECT_EQ(cpu_irq.delay, 1);
    poke(0xD000, 0);
    ASSERT_EQ(load_state(save_state()), 0);
    EXPECT_EQ(1 + cycles_until_irq(), 0x10000 - 0xFDE4);
    poke(0xC000, 6);
    EXPECT_EQ(1 + cycles_until_irq(), 0x100 - 0xE4);
    poke(0xD000, 0);
    EXPECT_EQ(cycles_until_irq(1000), -1);
}

TEST(Vrc, StateBlocks) {
    struct Block {
        TestCartridge cartridge;
        BusWrites writes;
        Bytes start;
        size_t size;
        // Pairs of offset and value that a load must reject, such as bank 32 when the CHR-ROM has
        // 32 banks.
        std::vector<std::pair<size_t, uint8_t>> refused;
    };
    const std::vector<Block> blocks{
        {vrc(75), {}, {}, 0, {}},
        {{.mapper = 23, .chr_kb = 32}, {{0xE003, 1}}, {0, 1, 2, 3, 4, 5, 6, 0x17}, 8, {{7, 32}}},
        {vrc(22), {{0xE001, 0xE}, {0xE003, 0xF}}, {0, 1, 2, 3, 4, 5, 6, 0x7F}, 8, {{7, 0x80}}},
        {vrc(21),
         {{0x9004, 2}, {0xF000, 9}, {0xF004, 3}},
         {0, 1, 2, 3, 4, 5, 6, 7, 2, 2, 9, 0, 1, 9, 3, 0},
         16,
         {{8, 4}, {15, 2}}},
        {vrc(73), {{0xB000, 1}, {0xC000, 7}}, {2, 0, 0x10, 4, 1, 0xFF, 0, 1, 0x10}, 9, {{6, 1}}},
        // The channels step in every cycle of the reset, so only the start of this block is plain to see.
        {vrc(24),
         {{0x9000, 0x35}, {0x9002, 0x80}, {0xF000, 0xFF}, {0xF001, 6}},
         {2, 0xFF, 4, 0, 0xFF, 0, 0, 1, 0x80, 3},
         40,
         {{7, 2}, {10, 16}, {13, 0}, {27, 0x10}, {32, 14}, {39, 1}}},
        {vrc(85, 0),
         {{0x9010, 0x21}, {0xE010, 7}, {0xF000, 3}},
         {0x21, 2, 7, 0, 1, 7, 3, 0, 0},
         9 + 1658,
         {{8, 2}}},
    };
    for (const Block& block : blocks) {
        SCOPED_TRACE(block.cartridge.mapper);
        boot(block.cartridge);
        poke(block.writes);
        const Bytes file = save_state();
        const auto start = file.begin() + board_block_offset();
        EXPECT_EQ(file.end() - start, block.size + 256 * 240 * 2);
        EXPECT_EQ(Bytes(start, start + block.start.size()), block.start);
        for (const auto& [offset, value] : block.refused) expect_board_byte_refused(offset, value);
    }
}

TEST(Vrc6Sound, ChannelsSoundAtTheirPitch) {
    struct Tone {
        int mapper;
        BusWrites writes;
        int cycles;
    };
    // A pulse wave takes 16 and a sawtooth 14 times period + 1 cycles: period 0xFD gives 16 * 0xFE
    // = 4064. On mapper 26 the exchanged address lines put the low period byte at $A002 and the
    // enable bit at $A001.
    for (const Tone& tone : {Tone{24, {{0x9000, 0x7F}, {0x9001, 0xFD}, {0x9002, 0x80}}, 16 * 0xFE},
                             Tone{26, {{0xA000, 0x2F}, {0xA001, 0x81}, {0xA002, 0x20}}, 16 * 0x121},
                             Tone{24, {{0xB000, 42}, {0xB001, 0x20}, {0xB002, 0x81}}, 14 * 0x121}}) {
        boot(vrc(tone.mapper));
        poke(tone.writes);
        EXPECT_NEAR(pitch_of(record_sound(0.1)), CPU_HZ / tone.cycles, 0.5);
    }
}

// What the board adds to a silent APU over the next cycles.
std::vector<int> levels(int cycles) {
    std::vector<int> result;
    while (cycles-- > 0) {
        run_cycles(1);
        result.push_back(mapper_hooks.audio_mix(0) / 256);
    }
    return result;
}

// Looks for the expected wave in two copies laid end to end, so the step at which the channel
// stands does not matter. With equal lengths a match means the same cycle from another start.
bool is_rotation_of(const std::vector<int>& wave, const std::vector<int>& expected) {
    std::vector<int> twice = wave;
    twice.insert(twice.end(), wave.begin(), wave.end());
    return std::search(twice.begin(), twice.end(), expected.begin(), expected.end()) != twice.end();
}

TEST(Vrc6Sound, WaveShapes) {
    boot(vrc(24));
    poke({{0x9000, 0x24}, {0x9002, 0x80}});  // three steps high; 4 x 0.752
    EXPECT_TRUE(is_rotation_of(levels(16), {3, 3, 3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3, -3}));
    poke({{0x9001, 0xFF}, {0x9000, 0x8F}});  // a constant level, without waiting for a step
    EXPECT_EQ(levels(16), std::vector(16, 11));
    reset(RESET_SOFT);
    EXPECT_EQ(levels(1)[0], 11);

    reset(RESET_HARD);
    // The sum is eight bits wide, so 252 + 63 wraps to 59. It goes back to 0 on the seventh step,
    // and with a period of 0 each step takes two cycles, which makes 14 in a round.
    poke({{0xB000, 63}, {0xB002, 0x80}});  // 63, 126, 189, 252, 59, 122; each / 8 x 0.635
    run_cycles(14);
    EXPECT_TRUE(is_rotation_of(levels(14), {0, 0, 0, 4, 4, 9, 9, 14, 14, 19, 19, 4, 4, 9}));
    poke(0xB002, 0);
    EXPECT_EQ(levels(14), std::vector(14, 0));
}

TEST(Vrc6Sound, ALoudMixSaturates) {
    boot(vrc(24));
    // Two constant pulses at 15 add 2 * 11.28, or 22 when cut. An input of -200 counts as -127,
    // and 120 + 22 exceeds the range and stops at 32767.
    poke({{0x9000, 0x8F}, {0x9002, 0x80}, {0xA000, 0x8F}, {0xA002, 0x80}});
    EXPECT_EQ(mapper_hooks.audio_mix(-200), (22 - 127) * 256);
    EXPECT_EQ(mapper_hooks.audio_mix(120), 32767);
    poke({{0x9000, 0x0F}, {0xA000, 0x0F}});
    EXPECT_NE(cycles_until([] { return mapper_hooks.audio_mix(-120) == -32768; }, 16), -1);
}

}  // namespace
