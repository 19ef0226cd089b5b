/*
 * Checks the mapper 5 board one unit at a time: PRG and CHR banking, work RAM and its battery
 * file, ExRAM, nametables, the split screen, the scanline IRQ, the sound channels and save states.
 * Tables of writes serve where the windows alone show the result. What depends on rendering is
 * read from drawn frames, or by stopping the PPU at a chosen line and dot. Mode registers decide
 * what later writes mean, so the order within each list of writes is part of the test.
 */
#include <gtest/gtest.h>

#include "boards/mmc5/mmc5.h"
#include "drawn_banks.h"
#include "support/board_cases.h"
#include "support/sound.h"

namespace {

TestCartridge mmc5(BoardVariant variant = VARIANT_NONE, int chr_kb = 256) {
    return {.mapper = 5, .prg_kb = 256, .chr_kb = chr_kb, .variant = variant};
}

// Writes to work RAM count only while both registers hold exactly these values, so tests send this
// pair before they store anything there.
const BusWrites UNLOCK_RAM{{0x5102, 2}, {0x5103, 1}};

// Mode 2 lets the CPU write ExRAM at any time, whether or not a frame is being drawn. It stays in
// force, so a test that needs another mode must set it afterwards.
void put_exram(uint16_t index, uint8_t value) { poke({{0x5104, 2}, {uint16_t(0x5C00 + index), value}}); }

TEST(Mmc5, PrgBanks) {
    // Bit 7 picks ROM in the first three registers, so these are banks 3, 7, 9 and 15. Larger
    // windows drop low bits: in mode 2, bank 7 becomes the pair 6 and 7, and in mode 0, bank 15
    // becomes 32 KB bank 3. In the multiplier case, 200 times 3 is 600, or 0x258, read as 0x58 and
    // 2.
    const BusWrites banks{{0x5114, 0x83}, {0x5115, 0x87}, {0x5116, 0x89}, {0x5117, 0x0F}};
    expect_board_cases({
        {"power-on", mmc5(), {}, Prg{0, 1, 30, 31}, chr_8k(7)},
        {"an unchanged register does nothing", mmc5(), {{0x5117, 0xFF}, {0x5100, 3}}, Prg{0, 1, 30, 31}},
        {"the first change applies all four", mmc5(), {{0x5114, 0xA2}}, Prg{2, 31, 31, 31}},
        {"mode 3", mmc5(), banks, Prg{3, 7, 9, 15}},
        {"mode 2", mmc5(), banks + BusWrites{{0x5100, 2}}, Prg{6, 7, 9, 15}},
        {"mode 1", mmc5(), banks + BusWrites{{0x5100, 1}}, Prg{6, 7, 14, 15}},
        {"mode 0", mmc5(), banks + BusWrites{{0x5100, 0}}, prg_32k(3)},
        {"mode 0 with 16 KB", {.mapper = 5, .prg_kb = 16}, {{0x5100, 0}}, Prg{0, 1, 0, 1}},
        {"absent RAM", mmc5(), banks + BusWrites{{0x5115, 0}}, Prg{3, 7, 9, 15}},
        {"multiplier", mmc5(), {{0x5205, 200}, {0x5206, 3}}, {}, {}, {}, {{0x5205, 0x58}, {0x5206, 2}}},
    });
}

TEST(Mmc5, ChrBanks) {
    // Fills consecutive registers with 10, 11, 12 and so on, so a bank in the result names the
    // register it came from. In 4 KB mode, 13 and 17 are the fourth and the eighth register of set
    // A.
    const auto in_mode = [](uint8_t mode, uint16_t first, int count) {
        BusWrites writes{{0x5101, mode}};
        for (int i = 0; i < count; ++i) writes.push_back({uint16_t(first + i), uint8_t(10 + i)});
        return writes;
    };
    // Set B has four registers, which serve both halves unless the mode is 8 KB. The set written
    // last is the one in view, even if the write changes no value. The upper bits are taken at the
    // moment of the bank write: 2 * 256 + 9 is 521, and the later 1 in $5130 does not alter it.
    expect_board_cases({
        {"set A, 8 KB", mmc5(), in_mode(0, 0x5120, 8), {}, chr_8k(17)},
        {"set A, 4 KB", mmc5(), in_mode(1, 0x5120, 8), {}, chr_4k(13, 17)},
        {"set A, 2 KB", mmc5(), in_mode(2, 0x5120, 8), {}, chr_2k(11, 13, 15, 17)},
        {"set A, 1 KB", mmc5(), in_mode(3, 0x5120, 8), {}, Chr{10, 11, 12, 13, 14, 15, 16, 17}},
        {"set B, 8 KB", mmc5(), in_mode(0, 0x5128, 4), {}, chr_8k(13)},
        {"set B, 4 KB", mmc5(), in_mode(1, 0x5128, 4), {}, chr_4k(13, 13)},
        {"set B, 2 KB", mmc5(), in_mode(2, 0x5128, 4), {}, chr_2k(11, 13, 11, 13)},
        {"set B, 1 KB", mmc5(), in_mode(3, 0x5128, 4), {}, Chr{10, 11, 12, 13, 10, 11, 12, 13}},
        {"a new mode applies the last set", mmc5(), {{0x512B, 5}, {0x5101, 1}}, {}, chr_4k(5, 5)},
        {"an old value still changes the set",
         mmc5(),
         {{0x5101, 1}, {0x512B, 5}, {0x5120, 0}},
         {},
         chr_4k(3, 7)},
        {"high bits count when written",
         mmc5(VARIANT_NONE, 1024),
         {{0x5101, 3}, {0x5130, 2}, {0x5121, 9}, {0x5130, 1}},
         {},
         Chr{0, 521, 2, 3, 4, 5, 6, 7}},
    });
}

TEST(Mmc5, RamPagesAndTheBatteryByVariant) {
    struct Case {
        TestCartridge cartridge;
        Bytes seen;     // in banks 0..7, after each was written its own number plus 1
        Bytes battery;  // the first byte of each page of the file
    };
    // Banks that share a page end with the number written last. With variant 4, banks 0-3 share
    // one page and end at 4, banks 4-7 share another and end at 8, and only the first page goes to
    // the file. With variant 5, banks 3 to 7 all come out at the fourth page.
    const std::vector<Case> cases{
        {mmc5(2), {8, 8, 8, 8, 8, 8, 8, 8}, {8}},
        {mmc5(4), {4, 4, 4, 4, 8, 8, 8, 8}, {4}},
        {mmc5(5), {1, 2, 3, 8, 8, 8, 8, 8}, {1, 2, 3, 8}},
        {{.mapper = 5, .battery = true}, {8, 8, 8, 8, 8, 8, 8, 8}, {8}},
        {{.mapper = 5, .variant = 3, .battery = true}, {8, 8, 8, 8, 8, 8, 8, 8}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.cartridge.variant});
        boot(c.cartridge);
        poke(UNLOCK_RAM);
        for (uint8_t bank = 0; bank < 8; ++bank) poke({{0x5113, bank}, {0x6000, uint8_t(bank + 1)}});
        for (uint8_t bank = 0; bank < 8; ++bank) {
            poke(0x5113, bank);
            EXPECT_EQ(peek(0x6000), c.seen[bank]);
        }
        // Booting again makes the emulator write the battery file, which the test then reads.
        reboot(c.cartridge);
        const Bytes file = read_file(test_folder() + "/game.prb");
        ASSERT_EQ(file.size(), c.battery.size() * 8 * KB);
        for (size_t page = 0; page < c.battery.size(); ++page)
            EXPECT_EQ(file[page * 8 * KB], c.battery[page]);
    }
}

TEST(Mmc5, RamInTheRomWindows) {
    boot(mmc5(5));
    poke(UNLOCK_RAM + BusWrites{{0x5116, 2}, {0xC001, 0x22}, {0x5116, 3}, {0xC001, 0x33}, {0xE001, 0x44}});
    EXPECT_EQ(peek(0xE001), 0xFF);
    poke({{0x5116, 4}, {0x5103, 0}, {0xC001, 0x55}});  // no such chip, and write-protected
    EXPECT_EQ(peek(0xC001), 0x33);

    // In mode 1, $5115 covers 16 KB, so RAM pages 2 and 3 appear at $8000 and $A000. Page 3 is at
    // $6000 as well, which lets the later write to $A001 be read back through $6001.
    poke({{0x5100, 1}, {0x5115, 2}, {0x5113, 3}});
    EXPECT_EQ(peek(0x8001), 0x22);
    EXPECT_EQ(peek(0xA001), 0x33);
    EXPECT_EQ(peek(0x6001), 0x33);
    EXPECT_EQ(peek(0xC001), 0xFF);

    // The reset button leaves the RAM in its windows, and the game's own writes after it still reach it.
    reset(RESET_SOFT);
    EXPECT_EQ(peek(0xA001), 0x33);
    poke(UNLOCK_RAM + BusWrites{{0x5100, 1}, {0x5115, 2}, {0xA001, 0x66}});
    EXPECT_EQ(peek(0xA001), 0x66);
    EXPECT_EQ(peek(0x6001), 0x66);
}

TEST(Mmc5, ExramModes) {
    boot(mmc5());
    put_exram(5, 0x11);
    // Mode 3 makes ExRAM read-only, so 0x22 is dropped. The PPU reads zeros from it as a nametable
    // in this mode.
    poke({{0x5104, 3}, {0x5C05, 0x22}, {0x5105, 0x02}});
    EXPECT_EQ(peek(0x5C05), 0x11);
    EXPECT_EQ(vram_peek(0x2005), 0);

    poke(0x5104, 0);
    EXPECT_NE(peek(0x5C05), 0x11);
    EXPECT_EQ(vram_peek(0x2005), 0x11);
    poke(0x5C05, 0x33);
    EXPECT_EQ(vram_peek(0x2005), 0);

    poke(0x2001, 0x08);
    run_to(10);
    poke({{0x5C05, 0x44}, {0x2001, 0}});
    EXPECT_EQ(vram_peek(0x2005), 0x44);
}

TEST(Mmc5, NametablesAndFillMode) {
    boot(mmc5());
    // Each nametable has two bits, the first one the lowest: page 1, page 0, ExRAM, fill mode. The
    // last two lie outside the console's RAM and show as -1. Fill colour 2, repeated for the four
    // quadrants of an attribute byte, gives 0xAA.
    poke({{0x5105, 0b11'10'00'01}, {0x5107, 2}, {0x5106, 0x77}});
    EXPECT_EQ(nametable_pages(), (std::array{1, 0, -1, -1}));
    EXPECT_EQ(vram_peek(0x2FBF), 0x77);
    EXPECT_EQ(vram_peek(0x2FC0), 0xAA);
    // Nothing stores what the PPU writes there, and a state could not bring it back.
    vram_poke(0x2FBF, 0x34);
    vram_poke(0x2FC0, 0x00);
    EXPECT_EQ(vram_peek(0x2FBF), 0x77);
    EXPECT_EQ(vram_peek(0x2FC0), 0xAA);
    reset(RESET_HARD);
    EXPECT_EQ(nametable_pages(), (std::array{1, 0, 0, 0}));
}

TEST(Mmc5, TallSpritesAndTheBackgroundUseASetEach) {
    boot(mmc5());
    poke({{0x5101, 3}, {0x5128, 0x0F}, {0x5120, 0xC0}});
    put_sprite(4, 19, 0);
    draw_frame(0x20);
    EXPECT_EQ(drawn_bank(3, 20), 0x0F);
    // 0xCF is 0xC0 and 0x0F together: the sprite from set A lies over the background from set B.
    EXPECT_EQ(drawn_bank(4, 20), 0xCF);

    // With 8x8 sprites both share the set written last, which is set A until the write to $5128.
    draw_frame(0);
    EXPECT_EQ(drawn_bank(3, 20), 0xC0);
    poke(0x5128, 0x0E);
    draw_frame(0);
    EXPECT_EQ(drawn_bank(4, 20), 0x0E);

    poke({{0x2000, 0x20}, {0x2001, 0x18}});
    // Dot 100 lies in the background fetches, which keep set B in the windows despite a write to
    // set A. By dot 260 the sprite fetches have begun, and the new bank shows.
    run_to(30, 100);
    poke(0x5120, 0x21);
    EXPECT_EQ(chr_banks()[0], 0x0E);
    run_to(30, 260);
    EXPECT_EQ(chr_banks()[0], 0x21);
}

TEST(Mmc5, ExtendedAttributesGiveEachTileABankAndAPalette) {
    // The high bits lie beyond both ROMs, and must wrap.
    for (const auto& [chr_kb, high] : {std::pair{256, 0}, {256, 3}, {32, 1}}) {
        boot(mmc5(VARIANT_NONE, chr_kb));
        // Tile 0x40 lies in the second KB of its 4 KB bank, hence the 1 added below. An ExRAM byte
        // has the palette in its top two bits and the bank in the others: 0xC5 is palette 3, bank
        // 5. With 3 as the high bits the bank is 197, which wraps to 5 in the 64 banks of 256 KB.
        vram_fill(0x2000, 0x3C0, 0x40);
        put_exram(2 * 32 + 2, 0xC5);
        put_exram(2 * 32 + 3, 0x46);
        poke({{0x5104, 1}, {0x5130, uint8_t(high)}});
        draw_frame();
        EXPECT_EQ(drawn_bank(2, 16), 4 * 5 + 1);
        EXPECT_EQ(drawn_palette(2, 16), 3);
        EXPECT_EQ(drawn_bank(3, 23), 4 * 6 + 1);
        EXPECT_EQ(drawn_palette(3, 23), 1);
        EXPECT_EQ(drawn_bank(3, 24), 1);
        EXPECT_EQ(drawn_palette(3, 24), 0);
    }
}

TEST(Mmc5, TheResetButtonKeepsWhatThePowerSwitchClears) {
    const BusWrites setup{{0x5104, 2},    {0x5C10, 0x99}, {0x5105, 0xFF},
                          {0x5106, 0x12}, {0x5205, 7},    {0x5206, 6}};
    for (const ResetKind kind : {RESET_SOFT, RESET_HARD, RESET_MODE_CHANGE}) {
        SCOPED_TRACE(int{kind});
        boot(mmc5());
        poke(setup);
        reset(kind);
        const bool kept = kind == RESET_SOFT;
        EXPECT_EQ(peek(0x5205), kept ? 42 : 0);
        EXPECT_EQ(vram_peek(0x2400), kept ? 0x12 : 0);
        poke(0x5104, 2);
        EXPECT_EQ(peek(0x5C10), kept ? 0x99 : 0);
    }
}

// The split needs the end of one frame to find its first row.
void draw_split(uint8_t control, uint8_t scroll) {
    poke({{0x5101, 3}, {0x5104, 0}, {0x5200, control}, {0x5201, scroll}, {0x5202, 5}});
    draw_frame();
    draw_frame();
}

TEST(Mmc5, TheSplitCoversOneSide) {
    struct Case {
        uint8_t control;
        int first, last;
    };
    // Bit 7 turns the split on, bit 6 puts it on the right, and the low five bits give the column.
    // A left split of 7 includes column 7, and 0xD0 begins at column 16. Split bank 5 of 4 KB is
    // bank 20 in units of 1 KB.
    for (const Case& c : {Case{0x80, 0, 0}, {0x87, 0, 7}, {0xD0, 16, 31}, {0x07, -1, -1}}) {
        boot(mmc5());
        draw_split(c.control, 0);
        for (int column = 0; column < 32; ++column) {
            EXPECT_EQ(drawn_bank(column, 100), column >= c.first && column <= c.last ? 20 : 0) << column;
        }
    }
}

TEST(Mmc5, TheSplitScrollsThroughExram) {
    // The line on which row 2 of the split begins. A scroll of $F5 acts as $E5, 11 lines before the wrap.
    for (const auto& [scroll, y] : {std::pair{0, 16}, {10, 6}, {0xF5, 27}}) {
        boot(mmc5());
        put_exram(2 * 32 + 6, 0x40);
        // This attribute byte covers columns 4-7 of rows 0-3, and its top two bits belong to the
        // quadrant with column 6 and row 2.
        put_exram(0x3C1, 0b10'00'00'00);
        draw_split(0x87, scroll);
        EXPECT_EQ(drawn_bank(6, y - 1), 20);
        EXPECT_EQ(drawn_bank(6, y), 21);
        EXPECT_EQ(drawn_palette(6, y), 2);
        EXPECT_EQ(drawn_bank(6, y + 7), 21);
        EXPECT_EQ(drawn_bank(6, y + 8), 20);
    }
}

void start_counting(uint8_t line, uint8_t enable) {
    boot(mmc5());
    // Starting in vertical blank lets the whole next frame be counted from its first line.
    run_to(241);
    poke({{0x5203, line}, {0x5204, enable}, {0x2001, 0x08}});
}

TEST(Mmc5, TheIrqComesAtDot339OfTheLineBeforeItsTarget) {
    for (const int target : {1, 100, 239}) {
        start_counting(target, 0x80);
        ASSERT_GT(cycles_until_irq(), 0);
        // A CPU cycle lasts three dots, so the IRQ may be noticed up to two dots after dot 340 of
        // the line before the target.
        const int dots_since = (ppu.visible_line - (target - 1)) * DOTS_PER_LINE + ppu.dot - 340;
        EXPECT_TRUE(dots_since >= 0 && dots_since < 3) << target << ": " << dots_since;
        // Bit 7 is the request and bit 6 says that a frame is being drawn. Reading clears the
        // request, so the order of these checks matters.
        EXPECT_EQ(peek(0x5204), 0xC0);
        EXPECT_FALSE(mapper_irq());
        EXPECT_EQ(peek(0x5204), 0x40);
    }
    for (const int target : {0, 240}) {
        start_counting(target, 0x80);
        EXPECT_EQ(cycles_until_irq(60'000), -1);
    }
}

TEST(Mmc5, TheIrqIsOnTimeWhenNobodyLooksAtThePpu) {
    start_counting(3, 0x80);
    const int expected = cycles_until_irq();
    start_counting(3, 0x80);
    int cycles = 0;
    // Only the CPU is ticked here, so the request must arrive without a PPU access to prompt it.
    // If it never came, the loop would end at expected + 1 and fail.
    for (; cycles <= expected && !(cpu_irq.level & IRQ_MAPPER); ++cycles) cpu_tick();
    EXPECT_EQ(cycles, expected);
}

TEST(Mmc5, TheStatusWorksWithTheIrqDisabled) {
    start_counting(10, 0);
    run_to(240);
    EXPECT_FALSE(mapper_irq());
    EXPECT_EQ(peek(0x5204), 0x80);
    run_to(5);
    EXPECT_EQ(peek(0x5204), 0x40);
    poke(0x2001, 0);
    EXPECT_EQ(peek(0x5204), 0);
}

BusWrites pulse_note(uint16_t base, int period) {
    // The write to the second register would start a sweep, if there were one.
    return {{0x5015, 3},
            {base, 0xBF},
            {uint16_t(base + 1), 0x81},
            {uint16_t(base + 2), uint8_t(period)},
            {uint16_t(base + 3), uint8_t(period >> 8)}};
}

TEST(Mmc5, PulsePitch) {
    // Period 253 gives about 440 Hz on an NTSC clock. 0x3FF is the longest period that sounds, and
    // 0x400 must be silent.
    for (const auto& [base, period] : {std::pair{0x5000, 253}, {0x5004, 0x3FF}, {0x5000, 0x400}}) {
        boot(mmc5());
        poke(pulse_note(base, period));
        run_cycles(10'000);
        EXPECT_NEAR(pitch_of(record_sound(0.1)), period < 0x400 ? CPU_HZ / 16 / (period + 1) : 0, 1);
    }
}

TEST(Mmc5, PulsesEndByLengthByDisablingAndByReset) {
    boot(mmc5());
    poke(pulse_note(0x5004, 100) + BusWrites{{0x5003, 3 << 3}});  // two half frames
    EXPECT_EQ(peek(0x5015), 3);
    run_cycles(30'000);
    EXPECT_EQ(peek(0x5015), 2);
    // Disabling the second pulse empties its length counter at once, and the first had already run
    // out.
    poke(0x5015, 1);
    EXPECT_EQ(peek(0x5015), 0);
    poke(pulse_note(0x5000, 100));
    reset(RESET_SOFT);
    EXPECT_EQ(peek(0x5015), 0);
}

TEST(Mmc5, ALengthLoadThatMeetsAHalfFrameIsLostUnlessTheCounterWasEmpty) {
    for (const bool running : {true, false}) {
        boot(mmc5());
        poke(0x5015, 1);
        if (running) poke(0x5003, 0x00);  // a length of 10
        // Landing in an even cycle, the $4017 write takes effect at once, and five-step mode clocks a half
        // frame in the next cycle: that of the load.
        if (!cpu.odd_cycle) run_cycles(1);
        poke({{0x4017, 0xC0}, {0x5003, 0x08}});  // a length of 254
        // A running counter goes from 10 to 9 and loses the new length, while an empty one takes
        // the 254.
        EXPECT_EQ(mmc5_registers.pulse1.length, running ? 9 : 254) << running;
    }
}

TEST(Mmc5, ThePcmLevelIsHeardInWriteMode) {
    boot(mmc5());
    poke({{0x5010, 1}, {0x5011, 200}});
    EXPECT_EQ(record_sound(0.001).back(), 0);
    // The level is written before the mode changes, and is heard once $5010 returns to 0: 201 / 3
    // is 67.
    poke({{0x5011, 201}, {0x5010, 0}});
    EXPECT_EQ(record_sound(0.001).back(), 67 * 256);
}

TEST(Mmc5, AStateBringsBackTheWindowsOnItsOwnMemory) {
    boot(mmc5(5));
    const Bytes untouched = save_state();
    put_exram(1, 0x5A);
    poke(UNLOCK_RAM + BusWrites{{0x5115, 2}, {0xA001, 0x22}, {0x5104, 0}, {0x5105, 0xE4}, {0x5106, 0x77}});
    const Bytes file = save_state();
    EXPECT_EQ(file.size() - board_block_offset() - sizeof(Screen), 1218U + 9);

    boot(mmc5(5));
    ASSERT_EQ(load_state(file), 0);
    EXPECT_EQ(peek(0xA001), 0x22);
    EXPECT_EQ(vram_peek(0x2801), 0x5A);
    EXPECT_EQ(vram_peek(0x2C01), 0x77);

    expect_board_byte_refused(3, 4);        // a nametable mode
    expect_board_byte_refused(26, 0x80);    // a window beyond the RAM
    expect_board_byte_refused(37, 1);       // RAM at $E000
    expect_board_byte_refused(1097, 4);     // the fill colour
    expect_board_byte_refused(1106, 4);     // a split tile beyond the ExRAM
    expect_board_byte_refused(1109, 0x04);  // a split bank beyond the ROM

    // Loading the older state must also take the nametables off ExRAM and fill mode again.
    ASSERT_EQ(load_state(untouched), 0);
    EXPECT_EQ(nametable_pages(), PAGES_HORIZONTAL);
}

}  // namespace
