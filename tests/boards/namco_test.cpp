/*
 * Checks two families of Namco boards. The simpler one is tested through bank tables, its select
 * register and its saved block. The other adds CHR ROM as nametables, a cycle counter with an IRQ,
 * and a sound chip whose RAM is reached through an address register and a data port. The sound
 * tests write a wave and its channel registers through that port, then measure pitch and levels in
 * the recorded output or look into a state file.
 */
#include <gtest/gtest.h>

#include <set>

#include "support/board_cases.h"
#include "support/sound.h"

namespace {

TestCartridge namco(int mapper, int chr_kb = 128, GameQuirk quirk = QUIRK_NONE) {
    return {.mapper = mapper, .prg_kb = 128, .chr_kb = chr_kb, .quirk = quirk};
}

// Selects a register and writes its data through $C000 and $A001, which these boards take like
// $8000 and $8001. The index may carry mode bits, as in 0x46.
BusWrites set(uint8_t index, uint8_t value) { return {{0xC000, index}, {0xA001, value}}; }

TEST(Namco118, Banks) {
    // The 0x1B in register 7 is 27, which wraps to 11 in the 16 PRG banks.
    const BusWrites all =
        set(0, 3) + set(1, 8) + set(2, 5) + set(3, 6) + set(4, 7) + set(5, 9) + set(6, 4) + set(7, 0x1B);
    // On these boards, registers 2 to 5 reach the second 64 KB of CHR, so 5 becomes 0x45. The 2 KB
    // registers 0 and 1 stay in the first.
    const Chr upper_half{2, 3, 8, 9, 0x45, 0x46, 0x47, 0x49};
    expect_board_cases({
        {"206", namco(206, 64), all, Prg{4, 11, 14, 15}, Chr{2, 3, 8, 9, 5, 6, 7, 9}, PAGES_HORIZONTAL},
        {"88", namco(88), all + set(0x46, 2), Prg{2, 11, 14, 15}, upper_half, PAGES_HORIZONTAL},
        {"154", namco(154), all, {}, upper_half, PAGES_SINGLE0},
        {"154 at power-on", namco(154), {}, {}, {}, PAGES_SINGLE0},
        {"154, page 1", namco(154), {{0x8000, 0x40}}, {}, {}, PAGES_SINGLE1},
        {"95", namco(95, 32), set(0, 0x22), {}, Chr{2, 3, 2, 3, 4, 5, 6, 7}, std::array{1, 0, 1, 1}},
        {"95, 1 KB registers", namco(95, 32), set(3, 0x20) + set(4, 0), {}, {}, std::array{0, 1, 0, 1}},
        {"76", namco(76), all, Prg{4, 11, 14, 15}, chr_2k(5, 6, 7, 9)},
        {"76, other PRG mode", namco(76), set(0x46, 3) + set(0, 9), Prg{0, 1, 3, 15}, chr_8k(0)},
    });
}

TEST(Namco118, State) {
    for (const auto& [mapper, block] : {std::pair{206, Bytes{5}}, {76, Bytes{5, 2}}}) {
        boot(namco(mapper));
        // Of 0x45 only the low three bits are saved, as 5, which makes 8 the first number that a
        // state must refuse.
        poke(0x8000, 0x45);
        const Bytes file = save_state();
        EXPECT_EQ(Bytes(file.begin() + board_block_offset(), file.end() - sizeof(Screen)), block);
        expect_board_byte_refused(block.size() - 1, 8);
    }
}

TEST(Namco118, OnlyAPowerOnClearsTheSelectRegister) {
    for (const auto& [kind, banks] :
         {std::pair{RESET_SOFT, Prg{5, 1, 14, 15}}, {RESET_HARD, Prg{0, 1, 14, 15}}}) {
        boot(namco(206));
        poke(0x8000, 6);
        reset(kind);
        // This datum goes wherever the select register points. After a soft reset that is still
        // register 6, a PRG bank. After a hard reset it is register 0, so the PRG windows do not
        // move.
        poke(0x8001, 5);
        EXPECT_EQ(prg_banks(), banks) << kind;
    }
}

TEST(Namco163, BanksAndTheSoundPort) {
    const BusWrites nametables{{0xC000, 0xE1}, {0xC800, 5}, {0xD000, 0xFE}, {0xD800, 0xE0}};
    // Bit 7 of $F800 makes the address advance after each access, and the rest is the address.
    // From 0x7F, the 0x12 goes to the last cell and the 0x34 wraps to cell 0. Without bit 7, cell
    // 0 is read twice.
    const BusWrites two_bytes{{0xF800, 0xFF}, {0x4800, 0x12}, {0x4FFF, 0x34}};
    expect_board_cases({
        {"PRG", namco(19), {{0xE000, 3}, {0xE800, 0xC5}, {0xF7FF, 7}, {0xF800, 9}}, Prg{3, 5, 7, 15}},
        {"CHR", namco(19), {{0x8000, 9}, {0x9800, 0x8A}, {0xBFFF, 11}}, {}, Chr{9, 1, 2, 10, 4, 5, 6, 11}},
        {"nametables", namco(19), nametables, {}, {}, std::array{1, -1, 2, 0}},
        {"wired vertical", namco(19, 128, 8), nametables, {}, {}, PAGES_VERTICAL},
        {"wired horizontal",
         {.mapper = 19, .quirk = 9, .mirroring = MIRROR_VERTICAL},
         nametables,
         {},
         {},
         PAGES_HORIZONTAL},
        {"the address wraps",
         namco(19),
         two_bytes + BusWrites{{0xF800, 0xFF}},
         {},
         {},
         {},
         {{0x4800, 0x12}, {0x4800, 0x34}}},
        {"the address stays",
         namco(19),
         two_bytes + BusWrites{{0xF800, 0}},
         {},
         {},
         {},
         {{0x4800, 0x34}, {0x4800, 0x34}}},
    });
}

TEST(Namco163, TheDatabaseCanAddABattery) {
    boot(namco(19, 128, 10));
    poke(0x6123, 0x42);
    reboot(namco(19, 128, 10));
    EXPECT_EQ(peek(0x6123), 0x42);
}

TEST(Namco163, ANametableInChrRomIsNotWrittenAndComesBackFromAState) {
    boot(namco(19));
    // Page 0x85 is 133, which wraps to 5 in 128 KB of CHR. The 5 read back later shows both the
    // right page and that the 0x99 was not stored.
    poke(0xC800, 0x85);
    vram_poke(0x2400, 0x99);
    const Bytes file = save_state();
    EXPECT_EQ(file.size() - board_block_offset() - sizeof(Screen), 600U);

    reset(RESET_HARD);
    EXPECT_EQ(nametable_pages(), PAGES_HORIZONTAL);
    ASSERT_EQ(load_state(file), 0);
    EXPECT_EQ(vram_peek(0x2400), 5);

    expect_board_byte_refused(14, 2);     // a page beyond the ROM
    expect_board_byte_refused(165, 128);  // the sound address
    expect_board_byte_refused(167, 8);    // the first channel
    expect_board_byte_refused(579, 1);    // a channel that plays without a period
}

// The reset button empties the sound RAM, but the nametable sources and the counter stay.
TEST(Namco163, ResetKinds) {
    for (const ResetKind kind : {RESET_SOFT, RESET_HARD}) {
        boot(namco(19));
        poke({{0xC800, 5}, {0x5000, 0x34}, {0x5800, 0x12}, {0xF800, 0x85}, {0x4800, 0x66}});
        reset(kind);
        const bool kept = kind == RESET_SOFT;
        EXPECT_EQ(peek(0x5000), kept ? 0x34 : 0);
        EXPECT_EQ(peek(0x5800), kept ? 0x12 : 0);
        if (kept) {
            EXPECT_EQ(nametable_pages()[1], -1);
        }
        poke({{0x4800, 0x11}, {0x4800, 0x22}, {0xF800, 0x80}});  // to RAM 0 and 1, one after the other
        EXPECT_EQ(peek(0x4800), 0x11) << kind;
        EXPECT_EQ(peek(0x4800), 0x22) << kind;
        // Cell 5 held 0x66 before the reset, so a 0 here shows that the sound RAM was emptied.
        poke(0xF800, 0x85);
        EXPECT_EQ(peek(0x4800), 0) << kind;
    }
}

TEST(Namco163, TheIrqFollowsTheEndOfTheCountByOneCycle) {
    boot(namco(19));
    // The counter has 15 bits, and bit 7 of $5800 enables it. With that bit clear the count must
    // stay where it is.
    poke({{0x5000, 0xF0}, {0x5800, 0x7F}});
    EXPECT_EQ(cycles_until_irq(100), -1);
    EXPECT_EQ(peek(0x5000), 0xF0);

    poke(0x5800, 0xFF);
    // From 0x7FF0 the count takes 15 cycles to reach 0x7FFF, where it stops.
    EXPECT_EQ(cycles_until_irq(), 15 + 1);
    EXPECT_EQ(peek(0x5000), 0xFF);
    EXPECT_EQ(peek(0x5800), 0xFF);
    EXPECT_TRUE(mapper_irq());
    poke(0x5000, 0xFF);
    EXPECT_EQ(cycles_until_irq(100), -1);
}

void put_sound(uint8_t address, const Bytes& bytes) {
    // Setting bit 7 makes the address advance, so the bytes land in consecutive cells.
    poke(0xF800, 0x80 | address);
    for (const uint8_t byte : bytes) poke(0x4800, byte);
}

// A square wave of 16 samples, on the lowest of `count` channels.
void play(int count, uint32_t frequency, uint8_t volume = 15) {
    const auto count_bits = uint8_t((count - 1) << 4);
    // Eight bytes hold 16 samples of four bits. Channels address the wave in samples, so the byte
    // address 0x10 becomes 0x20 in the registers below.
    put_sound(0x10, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    put_sound(0x7F, {count_bits});
    // The volume byte must repeat the channel count: with one channel it lands on 0x7F itself, and
    // would otherwise overwrite the count set just before.
    put_sound(0x80 - 8 * count, {uint8_t(frequency), 0, uint8_t(frequency >> 8), 0,
                                 uint8_t(0x10 | frequency >> 16), 0, 0x20, uint8_t(count_bits | volume)});
}

TEST(Namco163, PitchFallsWithTheNumberOfChannels) {
    struct Case {
        int count;
        uint32_t frequency;
        int period;
    };
    // Each channel gets its turn every 15 cycles times the count, and moves one sample per 0x10000
    // of phase. At 0x1000, 16 turns of 15 cycles make 240. With eight channels at 0x10000, one
    // turn takes 120. With three at 0x30C0, about 5.25 turns of 45 cycles make 236.
    for (const Case& c : {Case{1, 0x1000, 240}, {8, 0x10000, 120}, {3, 0x30C0, 236}}) {
        boot(namco(19));
        play(c.count, c.frequency);
        run_cycles(c.period);  // to the first sample
        EXPECT_NEAR(pitch_of(record_sound(0.1)), CPU_HZ / c.period / 16, 1);
    }
}

std::set<int> levels_heard() {
    run_cycles(300);
    std::set<int> levels;
    for (const int16_t sample : record_sound(0.01)) levels.insert(sample / 256);
    return levels;
}

TEST(Namco163, Levels) {
    boot(namco(19));
    play(2, 0x2000);
    EXPECT_EQ(levels_heard(), (std::set{16, 31}));  // samples 8 and 15, times 3, times 0.694
    play(2, 0x2000, 7);
    EXPECT_EQ(levels_heard(), (std::set{5, 10}));
    put_sound(0x7F, {0});  // leaves the channel out
    EXPECT_EQ(levels_heard(), std::set{0});
    play(1, 0x2000);
    reset(RESET_SOFT);
    EXPECT_EQ(levels_heard(), std::set{0});
}

TEST(Namco163, AStateHoldsTheWaveAtTheCycleItWasSaved) {
    boot(namco(19));
    play(1, 0x1000);
    // The run stops 100 cycles into a period of 240, so the saved counter must have 140 cycles
    // left.
    run_cycles(21 * 240 + 100);
    const Bytes file = save_state();
    const size_t channel7 = board_block_offset() + 600 - 22;
    EXPECT_EQ(file[channel7 + 12], 240 - 100);  // the counter
    EXPECT_EQ(file[channel7 + 17], 21 - 16);    // the step
}

}  // namespace
