/*
 * Checks the banks, RAM pages and saved state of mapper 1, whose registers are loaded one bit at a
 * time. serial turns a value into the five writes that load a register, and the tests join such
 * sequences, cut them short or put a reset write between them. The layouts that follow from them
 * are compared with expected bank numbers.
 */
#include <gtest/gtest.h>

#include "support/board_cases.h"

namespace {

constexpr uint16_t CONTROL = 0x8000, CHR0 = 0xA000, CHR1 = 0xC000, PRG = 0xE000;

// Lowest bit first, and the fifth write completes the load: $0D goes out as 1, 0, 1, 1, 0.
BusWrites serial(uint16_t address, uint8_t value) {
    BusWrites writes;
    for (int bit = 0; bit < 5; ++bit) writes.push_back({address, static_cast<uint8_t>((value >> bit) & 1)});
    return writes;
}

// Eight PRG banks of 16 KB, so the last is 7 and bank 13 wraps to 5.
const TestCartridge plain{.mapper = 1, .prg_kb = 128, .chr_kb = 128};

TestCartridge with_chr_ram(BoardVariant variant, int prg_kb = 128) {
    return {.mapper = 1, .prg_kb = prg_kb, .chr_kb = 0, .variant = variant, .battery = true};
}

TEST(Mmc1, Banks) {
    const BusWrites store{{0x6000, 0x55}};
    // In the 32 KB and 8 KB modes the lowest bank bit is dropped: PRG 5 gives bank 2, and CHR0 7
    // gives bank 3. With 512 KB of PRG, bit 4 of CHR0 adds 16 to both PRG banks, hence 18 and 31.
    expect_board_cases({
        {"power-on", plain, {}, prg_16k(0, 7), chr_8k(0)},
        {"last bank fixed, and wrapping", plain, serial(PRG, 0x0D), prg_16k(5, 7)},
        {"first bank fixed",
         plain,
         serial(CONTROL, 0x0A) + serial(PRG, 3),
         prg_16k(0, 3),
         {},
         PAGES_VERTICAL},
        {"32 KB", plain, serial(CONTROL, 0x01) + serial(PRG, 5), prg_32k(2), {}, PAGES_SINGLE1},
        {"8 KB of CHR", plain, serial(CHR0, 7) + serial(CHR1, 9), {}, chr_8k(3)},
        {"4 KB of CHR",
         plain,
         serial(CHR0, 7) + serial(CHR1, 9) + serial(CONTROL, 0x10),
         {},
         chr_4k(7, 9),
         PAGES_SINGLE0},
        {"a reset write drops the bits so far and fixes the last bank", plain,
         serial(CONTROL, 0x03) + serial(PRG, 2) + BusWrites{{PRG, 1}, {PRG, 0x80}} + serial(CHR0, 2),
         prg_16k(2, 7), chr_8k(1), PAGES_HORIZONTAL},
        {"a reset write moves only $C000", plain,
         serial(CONTROL, 0x08) + serial(PRG, 3) + BusWrites{{PRG, 0x80}}, prg_16k(0, 7)},
        {"upper 256 KB", with_chr_ram(4, 512), serial(CHR0, 0x10) + serial(PRG, 2), prg_16k(18, 31)},
        {"no upper half to select", with_chr_ram(4), serial(CHR0, 0x10), prg_16k(0, 7)},
        {.what = "RAM disabled",
         .cartridge = with_chr_ram(2),
         .writes = serial(CHR0, 0x10) + store + serial(PRG, 0),
         .reads = {{0x6000, 0}}},
        {.what = "second RAM page",
         .cartridge = with_chr_ram(3),
         .writes = store + serial(CHR0, 8),
         .reads = {{0x6000, 0}}},
    });
}

TEST(Mmc1, MissesTheSecondWriteOfAResettingIncrement) {
    boot(plain);
    load_program({0xEE, 0x01, 0x80});  // INC $8001 writes $FF, then $00
    run_instructions(1);
    // Had the $00 counted as a first bit, the fifth write would load 0, 1, 1, 0, 0, which is bank
    // 6.
    poke(serial(PRG, 3));
    EXPECT_EQ(prg_banks(), prg_16k(3, 7));
}

// The reset button leaves the chip alone, half-loaded shift register and all.
TEST(Mmc1, OnlyAPowerOnClearsTheRegisters) {
    for (const auto& [kind, banks] : {std::pair{RESET_SOFT, prg_16k(0, 3)},
                                      {RESET_HARD, prg_16k(0, 7)},
                                      {RESET_MODE_CHANGE, prg_16k(0, 7)}}) {
        boot(plain);
        poke(serial(CONTROL, 0x08));
        // Two bits of a load. If they survive the reset, the three zeros after it complete the
        // value 3; if not, the load stays unfinished and the power-on banks remain.
        poke({{PRG, 1}, {PRG, 1}});
        reset(kind);
        poke({{PRG, 0}, {PRG, 0}, {PRG, 0}});
        EXPECT_EQ(prg_banks(), banks) << kind;
    }
}

TEST(Mmc1, BatteryKeepsAllFourRamPages) {
    boot(with_chr_ram(5));
    // Bits 2 and 3 of CHR0 select the RAM page. The four are written before one is read back, so
    // pages that shared memory would be caught.
    for (uint8_t page = 0; page < 4; ++page) poke(serial(CHR0, page << 2) + BusWrites{{0x6000, page}});
    reboot(with_chr_ram(5));
    for (uint8_t page = 0; page < 4; ++page) {
        poke(serial(CHR0, page << 2));
        EXPECT_EQ(peek(0x6000), page);
    }
}

TEST(Mmc1, StateBlock) {
    boot(plain);
    EXPECT_EQ(save_state().size(), 139151U + 10);
    // The fifth bit empties the shift register, so a count runs from 0 to 4.
    expect_board_byte_refused(1, 5);  // shift_count
}

}  // namespace
