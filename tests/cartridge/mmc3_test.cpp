/*
 * Checks the MMC3 board: the banks, nametable pages and RAM access its registers select, when its
 * line counter raises the IRQ, and what resets and saved states do. Bank cases are tables of bus
 * writes with the mapping they should give. Counter tests call arm() and then make PPU address
 * line A12 rise, by rendering or through $2006 and $2007. Arming acknowledges an IRQ left by
 * earlier rises and asks for the reload that the next rise performs.
 */
#include "cartridge/mmc3.h"

#include <gtest/gtest.h>

#include "support/board_cases.h"

namespace {

const TestCartridge mmc3{.mapper = 4, .prg_kb = 128, .chr_kb = 128};

// $E000 comes first because it disables and acknowledges the IRQ; $C001 only asks for a reload,
// which waits for the next clock of the counter.
BusWrites arm(uint8_t latch) { return {{0xE000, 0}, {0xC000, latch}, {0xC001, 0}, {0xE001, 0}}; }

// Goes to $0FF0 and then to $1000, so that A12 is low before it rises: one call is one clock.
void clock_through_address() { poke({{0x2006, 0x0F}, {0x2006, 0xF0}, {0x2006, 0x10}, {0x2006, 0x00}}); }

TEST(Mmc3, Banks) {
    // R0 to R7 get $91, $93 and so on up to $9F. Of 16 PRG banks, R6 = $9D wraps to 13. Of 128 CHR
    // banks, R0 = $91 wraps to 17, and as a 2 KB register it drops its low bit and maps 16 and 17.
    BusWrites all;
    for (uint8_t reg = 0; reg < 8; ++reg)
        all = all + BusWrites{{0x8000, reg}, {0x8001, static_cast<uint8_t>(0x91 + 2 * reg)}};
    const BusWrites store{{0x6000, 1}};
    expect_board_cases({
        {"all registers, wrapped", mmc3, all, Prg{13, 15, 14, 15}, Chr{16, 17, 18, 19, 21, 23, 25, 27}},
        {"both modes swapped", mmc3, all + BusWrites{{0x9FFE, 0xC0}}, Prg{14, 15, 13, 15},
         Chr{21, 23, 25, 27, 16, 17, 18, 19}},
        {"written while swapped",
         mmc3,
         {{0x8000, 0xC6}, {0x8001, 3}, {0x8000, 0xC1}, {0x8001, 40}},
         Prg{14, 1, 3, 15},
         Chr{4, 5, 6, 7, 0, 1, 40, 41}},
        {"vertical", mmc3, {{0xA000, 0}}, {}, {}, PAGES_VERTICAL},
        {"four screens stay",
         {.mapper = 4, .mirroring = MIRROR_FOUR_SCREEN},
         {{0xA000, 1}},
         {},
         {},
         Prg{0, 1, 2, 3}},
        {"wired vertical", {.mapper = 4, .variant = 5}, {}, {}, {}, PAGES_VERTICAL},
        {.what = "RAM protected",
         .cartridge = mmc3,
         .writes = store + BusWrites{{0xA001, 0xC0}, {0x6000, 2}},
         .reads = {{0x6000, 1}}},
        {.what = "RAM hidden",
         .cartridge = mmc3,
         .writes = store + BusWrites{{0xA001, 0x40}},
         .reads = {{0x8001, 0xFF}, {0x6000, 0xFF}}},
    });
}

TEST(Mmc3, CountsLinesWhereA12Rises) {
    const struct {
        uint8_t control;
        int line, dot;
    } cases[] = {{0x08, 9, 259}, {0x20, 9, 259}, {0x10, 8, 323}};
    for (const auto& test : cases) {
        SCOPED_TRACE(+test.control);
        boot(mmc3);
        run_to(241);
        poke(arm(10) + BusWrites{{0x2000, test.control}, {0x2001, 0x18}});
        // Without the PPU being brought up to date by anything but the cycles themselves.
        while (!mapper_irq() && ppu.frame_count < 3) cpu_tick();
        ppu_catch_up();
        EXPECT_EQ(ppu.visible_line, test.line);
        // A CPU cycle spans three dots, so a rise at dot 259 may be seen at 260, 261 or 262.
        EXPECT_NEAR(ppu.dot, test.dot + 2, 1);
    }
}

TEST(Mmc3, LatchOfZeroFiresOncePerReload) {
    boot(mmc3);
    poke(arm(0));
    clock_through_address();
    EXPECT_TRUE(mapper_irq());
    poke({{0xE000, 0}, {0xE001, 0}});
    clock_through_address();
    EXPECT_FALSE(mapper_irq());

    poke(arm(3));
    // Clock 1 loads 3, clocks 2 and 3 count down to 2 and 1, and clock 4 reaches 0.
    for (int clock = 1; clock <= 4; ++clock) {
        clock_through_address();
        EXPECT_EQ(mapper_irq(), clock == 4);
    }
}

TEST(Mmc3, CountsRisesOfTheAddressThatTheCpuSets) {
    const struct {
        const char* what;
        uint16_t from;
        BusWrites writes;  // none for a read of $2007
        bool clocks;
    } cases[] = {
        {"$2006 into the upper table", 0x0FF0, {{0x2006, 0x10}, {0x2006, 0x00}}, true},
        {"$2006 within it", 0x1000, {{0x2006, 0x1F}, {0x2006, 0xF0}}, false},
        {"a $2007 write that carries into it", 0x0FFF, {{0x2007, 0}}, true},
        {"a $2007 read that carries into it", 0x0FFF, {}, true},
    };
    boot(mmc3);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        (void)peek(0x2002);
        poke({{0x2006, static_cast<uint8_t>(test.from >> 8)}, {0x2006, static_cast<uint8_t>(test.from)}});
        // Armed after the start address is set, so that neither a rise made by setting it nor the
        // IRQ of the case before is counted.
        poke(arm(0));
        if (test.writes.empty()) (void)peek(0x2007);
        poke(test.writes);
        EXPECT_EQ(mapper_irq(), test.clocks);
    }
}

TEST(Mmc3, IrqTwoCyclesFromTheEndOfAnInstructionIsHeldBack) {
    for (const int budget : {2, 3}) {
        boot(mmc3);
        run_to(241);
        poke(arm(1) + BusWrites{{0x2000, 0x08}, {0x2001, 0x18}});
        while (!mapper_irq() && ppu.frame_count < 3) {
            // Set again before each cycle, as it is not known beforehand which one raises the IRQ.
            cpu.cycle_budget = budget;
            cpu_tick();
        }
        EXPECT_EQ(cpu_irq.delay, budget == 2);
    }
}

// The reset button does not reach the cartridge: the registers, the counter and the windows stay, and the
// game's usual writes after it give what they gave before.
TEST(Mmc3, SoftResetKeepsTheRegistersAndHardResetClearsThem) {
    const TestCartridge wired_vertical{.mapper = 4, .prg_kb = 128, .chr_kb = 128, .variant = 4};
    for (const ResetKind kind : {RESET_SOFT, RESET_HARD}) {
        SCOPED_TRACE(+kind);
        boot(wired_vertical);
        poke(BusWrites{{0x8000, 0xC6}, {0x8001, 3}, {0xA000, 1}} + arm(0));
        reset(kind);
        const bool kept = kind == RESET_SOFT;
        EXPECT_EQ(prg_banks(), (kept ? Prg{14, 1, 3, 15} : Prg{0, 1, 14, 15}));
        EXPECT_EQ(chr_banks(), (kept ? Chr{4, 5, 6, 7, 0, 1, 2, 3} : chr_8k(0)));
        EXPECT_EQ(nametable_pages(), kept ? PAGES_HORIZONTAL : PAGES_VERTICAL);
        // Writes the mode bits again together with R6, which is why both kinds of reset must end
        // in the same banks.
        poke({{0x8000, 0xC6}, {0x8001, 5}});
        clock_through_address();
        EXPECT_EQ(prg_banks(), (Prg{14, 1, 5, 15})) << "R6 at $C000";
        EXPECT_EQ(chr_banks(), (Chr{4, 5, 6, 7, 0, 1, 2, 3}));
        EXPECT_EQ(mapper_irq(), kept) << "the reload asked for before the reset";
    }
}

TEST(Mmc3, StateBlock) {
    boot(mmc3);
    EXPECT_EQ(save_state().size(), 139151U + 4 + 13);
    expect_board_byte_refused(2, 1);  // prg_mode
    expect_board_byte_refused(4, 0);  // the counter's present flag
}

}  // namespace
