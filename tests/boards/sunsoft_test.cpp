/*
 * Drives the boards of mappers 184, 93, 89, 67, 68 and 69 through bus writes and checks what the
 * console then sees: banks, nametables, IRQ timing, sound, battery RAM and saved states. Plain
 * banking goes through a table of writes and expected windows, while behaviour that depends on
 * order or time is tested step by step. The tests share one running console, so each boots its
 * cartridge before it writes. Several of them save, disturb the board and then load, because a
 * load into an undisturbed board would pass without restoring anything.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/board_cases.h"
#include "support/sound.h"

namespace {

// nametable_pages() gives this for a nametable that the console's own RAM does not supply.
constexpr int NOT_CIRAM = -1;

TestCartridge cart(int mapper, int chr_kb = 256) {
    return {.mapper = mapper, .prg_kb = 256, .chr_kb = chr_kb};
}

// The number goes to $8000 and the value to $A000, so one command costs two bus writes. Sound
// registers work the same way at $C000 and $E000.
BusWrites command(uint8_t number, uint8_t value) { return {{0x8000, number}, {0xA000, value}}; }
BusWrites sound(uint8_t reg, uint8_t value) { return {{0xC000, reg}, {0xE000, value}}; }

// The CHR banks that show as nametables.
std::array<int, 4> nametable_stamps() {
    // The first byte of a 1 KB CHR bank is its number, so one read in each nametable identifies
    // the bank.
    return {vram_peek(0x2000), vram_peek(0x2400), vram_peek(0x2800), vram_peek(0x2C00)};
}

TEST(Sunsoft, BanksAndMirroring) {
    // 0xF7 must act as command 7, and bank 0x80 + 50 = 178 wraps to 50 in 128 KB of CHR. In the
    // open bus row below, the order of the reads counts: $6000 repeats the 0x42 just read from
    // $5000.
    const BusWrites fme7_chr = command(0, 10) + command(1, 11) + command(2, 20) + command(3, 21)
                               + command(4, 30) + command(5, 31) + command(6, 40) + command(0xF7, 0x80 + 50);
    // clang-format off
    expect_board_cases({
        {"1: two CHR banks, and the RAM takes the write too", cart(184), {{0x7000, 0x5B}},
         {}, chr_4k(11, 5), {}, {{0x7000, 0x5B}}},
        {"1: only $6000-$7FFF", cart(184), {{0x5FFF, 0x53}, {0x8000, 0x53}, {0xE000, 0x53}}, {}, chr_8k(0)},
        {"2: no bus conflict, no mirroring", cart(93), {{0x8000, 0xDA}},
         prg_16k(5, 15), chr_8k(10), PAGES_HORIZONTAL},
        {"2: page 1", cart(89), {{0xFFFF, 0x88}}, prg_16k(0, 15), chr_8k(8), PAGES_SINGLE1},
        {"2: page 0", cart(89), {{0xFFFF, 0x77}}, prg_16k(7, 15), chr_8k(7), PAGES_SINGLE0},
        {"3: registers", cart(67), {{0x8800, 5}, {0x9FFF, 6}, {0xA800, 7}, {0xB800, 0x88}, {0xE800, 3}, {0xF800, 0x13}},
         prg_16k(3, 15), chr_2k(5, 6, 7, 8), PAGES_SINGLE1},
        {"3: the lower half of each page is idle", cart(67), {{0x8000, 5}, {0xB7FF, 5}, {0xE000, 3}, {0xF000, 3}},
         prg_16k(0, 15), chr_8k(0), PAGES_HORIZONTAL},
        {"4: registers", cart(68), {{0x8000, 5}, {0x9FFF, 6}, {0xA000, 7}, {0xB000, 0x88}, {0xE000, 0}, {0xF000, 0x13}},
         prg_16k(3, 15), chr_2k(5, 6, 7, 8), PAGES_VERTICAL},
        {"4: to ROM nametables and back", cart(68), {{0xE000, 0x10}, {0xE000, 3}}, {}, {}, PAGES_SINGLE1},
        {"FME-7: PRG and mirroring", cart(69), command(9, 4) + command(10, 0x25) + command(11, 9) + command(12, 2),
         Prg{4, 5, 9, 31}, {}, PAGES_SINGLE0},
        {"FME-7: CHR", cart(69, 128), fme7_chr, {}, Chr{10, 11, 20, 21, 30, 31, 40, 50}},
        {"FME-7: ROM at $6000, RAM below it", cart(69), command(8, 0x25) + BusWrites{{0x6000, 1}, {0x5000, 0x42}},
         {}, {}, {}, {{0x6000, 5}, {0x5000, 0x42}}},
        {"FME-7: disabled RAM reads as open bus", cart(69),
         command(8, 0x40) + BusWrites{{0x6000, 1}, {0x5000, 0x42}}, {}, {}, {}, {{0x5000, 0x42}, {0x6000, 0x42}}},
        {"FME-7: disabled RAM still stores", cart(69),
         command(8, 3) + command(8, 0x40) + BusWrites{{0x6000, 0x77}} + command(8, 0xC0), {}, {}, {}, {{0x6000, 0x77}}},
    });
    // clang-format on
}

TEST(Sunsoft3, CounterFiresOnceACycleAfterItRunsOut) {
    boot(cart(67));
    // The high byte comes first, so the last two writes make 0x012C, which is 300. The 0x77 leaves
    // a pair half written; if $D800 did not drop it, 0x01 would land in the low byte.
    poke({{0xC800, 0x77}, {0xD800, 0}, {0xC800, 0x01}, {0xC000, 0x2C}});  // $D800 starts the pair afresh
    poke(0xD800, 0x10);                                                   // its own cycle counts
    EXPECT_EQ(cycles_until_irq(), 300);
    cpu_irq_clear(IRQ_MAPPER);
    // 70'000 is more than a full turn of 16 bits, so a counter that ran on would fire here. It has
    // stopped at 0xFFFF, where the restart below goes on.
    EXPECT_EQ(cycles_until_irq(70'000), -1);
    poke(0xD800, 0x10);
    EXPECT_EQ(cycles_until_irq(), 0xFFFF);
    poke(0xD800, 0);
    EXPECT_FALSE(mapper_irq());
}

TEST(Sunsoft4, RomNametablesFollowTheModeAndSurviveALoad) {
    boot(cart(68));
    // The board sets bit 7 of both numbers: 0x02 becomes 130, and 0x85 is 133 already.
    poke({{0xC000, 0x02}, {0xD000, 0x85}});
    const std::array<int, 4> expected[] = {
        {130, 133, 130, 133}, {130, 130, 133, 133}, {130, 130, 130, 130}, {133, 133, 133, 133}};
    for (int mode = 0; mode < 4; mode++) {
        poke(0xE000, 0x10 | mode);
        const Bytes state = save_state();
        // Back to the console's RAM, so that the load has to bring the ROM nametables back.
        poke(0xE000, 0);
        ASSERT_EQ(load_state(state), 0);
        EXPECT_EQ(nametable_stamps(), expected[mode]);
    }
}

TEST(Sunsoft4, RomNametablesAreWrappedReadOnlyAndGoneAtPowerOn) {
    boot(cart(68, 64));
    // 0x7F with bit 7 set is 255, which wraps to 63 among 64 banks. The unwritten $D000 gives 128,
    // which wraps to 0.
    poke({{0xC000, 0x7F}, {0xE000, 0x10}});
    vram_poke(0x2000, 0xAA);
    EXPECT_EQ(nametable_stamps(), (std::array{63, 0, 63, 0}));
    reset(RESET_SOFT);
    EXPECT_EQ(nametable_pages()[0], NOT_CIRAM);
    reset(RESET_HARD);
    EXPECT_EQ(nametable_pages(), PAGES_VERTICAL);  // as the $C000 write left them
}

TEST(Sunsoft, DatabaseQuirksGiveABattery) {
    for (const auto& [mapper, quirk] : {std::pair{68, 8}, {69, 9}, {69, 10}}) {
        const TestCartridge game{.mapper = mapper, .quirk = static_cast<GameQuirk>(quirk)};
        boot(game);
        poke(0x6123, 0x5A);
        if (mapper == 69) poke(command(8, 1));  // the file holds the RAM, whatever the window shows
        reboot(game);
        EXPECT_EQ(peek(0x6123), 0x5A) << mapper << " " << quirk;
    }
}

TEST(Fme7, CounterRunsOnAndEveryControlWriteAcknowledges) {
    boot(cart(69));
    poke(command(14, 0x2C) + command(15, 0x01) + command(13, 0x81));  // the last write's cycle counts
    EXPECT_EQ(cycles_until_irq(), 300);
    poke(command(13, 0x81));  // an IRQ handler's acknowledge, which leaves the counter and the IRQ on
    EXPECT_FALSE(mapper_irq());
    // The acknowledging command used two cycles of the counter's full turn of 65536.
    EXPECT_EQ(2 + cycles_until_irq(), 0x10000);
    poke(command(13, 0x80));
    EXPECT_FALSE(mapper_irq());
    // With the IRQ off, the counter passes 0 without raising one.
    poke(command(14, 5) + command(15, 0));
    EXPECT_EQ(cycles_until_irq(100), -1);
    poke(command(13, 0x01));  // the IRQ on, the counter stopped
    EXPECT_EQ(cycles_until_irq(100), -1);
}

// The block of the running board, without the picture.
Bytes board_block() {
    const Bytes state = save_state();
    return {state.begin() + board_block_offset(), state.end() - sizeof ppu_screen};
}

constexpr size_t FME7_SOUND = 12;  // where the sound registers start in the block

TEST(Fme7, TheResetButtonLeavesTheRegistersAsWritten) {
    for (const uint8_t select : {0x00, 0x05, 0x40, 0xC0}) {
        boot(cart(69));
        poke(command(8, select) + command(9, 3));
        const Bytes written = board_block();
        reset(RESET_SOFT);
        // The sound bytes after these twelve are not compared.
        EXPECT_TRUE(std::equal(written.begin(), written.begin() + FME7_SOUND, board_block().begin()))
            << +select;
    }
}

TEST(Fme7, ALoadShowsAt6000WhatTheSaveShowed) {
    constexpr uint8_t IN_RAM = 0x5A;
    const struct {
        BusWrites writes;
        ResetKind then;
        uint8_t shown;
    } cases[] = {
        {{}, RESET_NONE, IN_RAM},       {command(8, 0), RESET_NONE, 0},
        {command(8, 5), RESET_NONE, 5}, {command(8, 5) + command(8, 0xC0), RESET_NONE, IN_RAM},
        {{}, RESET_SOFT, IN_RAM},       {command(8, 0), RESET_SOFT, 0},
        {command(8, 5), RESET_SOFT, 5}, {command(8, 5), RESET_HARD, IN_RAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        boot(cart(69));
        poke(0x6000, IN_RAM);
        poke(c.writes);
        if (c.then != RESET_NONE) reset(c.then);
        EXPECT_EQ(peek(0x6000), c.shown);
        const Bytes state = save_state();
        // ROM bank 9 now covers $6000, so the load must move the window back.
        poke(command(8, 9));
        ASSERT_EQ(load_state(state), 0);
        EXPECT_EQ(peek(0x6000), c.shown);
        // RAM takes the write and ROM does not, so this also checks what kind of memory the load
        // has mapped.
        poke(0x6000, 0x33);
        EXPECT_EQ(peek(0x6000), c.shown == IN_RAM ? 0x33 : c.shown);
    }
}

// Plays one channel alone at full volume. The spare upper bits of the period and volume registers
// are set too, and registers 6 and 11 get 0xFF; none of that may change the tone.
BusWrites tone_on(int channel, int period) {
    return sound(2 * channel + 1, 0xF0 | period >> 8) + sound(2 * channel, period) + sound(8 + channel, 0x1F)
           + sound(7, ~(1 << channel)) + sound(6, 0xFF) + sound(11, 0xFF);
}

// Each time in a new run of the console, whose channels were silent or played something else.
TEST(Fme7, EachChannelSoundsAtItsPeriodUntilDisabledAlsoAfterALoad) {
    for (int channel = 0; channel < 3; channel++) {
        boot(cart(69));
        const int period = 0x110 + 0x40 * channel;
        poke(tone_on(channel, period));
        const Bytes state = save_state();
        boot(cart(69));
        // Channel 2 is sounding before the load, which must silence it as well as start channel 1.
        if (channel == 1) poke(tone_on(2, 0x20) + sound(1, 0));
        ASSERT_EQ(load_state(state), 0);

        const auto tone = record_sound(0.1);
        // A wave lasts 32 * (period + 1) CPU cycles: period 0x110 gives 32 * 273 = 8736, about 205
        // Hz.
        EXPECT_NEAR(pitch_of(tone), CPU_HZ / 32 / (period + 1), 0.3);
        const auto [low, high] = std::minmax_element(tone.begin(), tone.end());
        EXPECT_EQ(*high - *low, 2 * 3 * 256);  // 15 x 0.252 to either side

        // This value enables the other two channels, but their volume is 0, so any tone left would
        // come from the channel under test.
        poke(sound(7, 1 << channel));
        EXPECT_EQ(pitch_of(record_sound(0.02)), 0);
    }
}

// A file of the first version has no sound registers; the channels are then as a power-on leaves them.
TEST(Fme7, AFileWithoutTheSoundRegistersSilencesTheChannels) {
    boot(cart(69));
    // The 25 bytes left out are the selected register and three channels of 8 bytes.
    const Bytes state = state_as_version1(save_state(), FME7_SOUND, 25);
    poke(tone_on(0, 0x110));
    ASSERT_EQ(load_state(state), 0);
    EXPECT_EQ(pitch_of(record_sound(0.02)), 0);
    // If the old tone's high bits had survived, the period would be 0x110 instead of 0x10.
    poke(sound(8, 0x0F) + sound(0, 0x10));  // the high bits of the period are a power-on's again
    EXPECT_NEAR(pitch_of(record_sound(0.1)), CPU_HZ / 32 / 0x11, 1);
}

TEST(Sunsoft, StateBlocksHaveTheirLayoutAndLimits) {
    const auto expect_block = [](const Bytes& expected) {
        const Bytes state = save_state();
        EXPECT_EQ(Bytes(state.begin() + board_block_offset(), state.end() - sizeof ppu_screen), expected);
    };
    boot(cart(67));
    poke(0xC000, 0x12);
    // One write has filled the high byte, 0x12, and the flag before it says that the low byte is
    // next.
    expect_block({0, 1, 0x00, 0x12, 0});
    expect_board_byte_refused(1, 2);

    boot(cart(68));
    poke({{0xD000, 1}, {0xE000, 0x13}});
    // The nametable banks are stored as offsets, low byte first: bank 0x80 is 0x20000, and bank
    // 0x81, from $D000 = 1, is 0x20400.
    expect_block({0, 0, 2, 0, 0, 4, 2, 0, 3, 0x10});
    expect_board_byte_refused(3, 1);  // an offset of 16 MB
    expect_board_byte_refused(8, 4);

    boot(cart(69));
    // The mixer value 0xFA mutes channel 1 and leaves 0 and 2 on. The spare upper bits of 0xF3 and
    // 0x1C are dropped, which leaves the period 0x321 and the volume 0x0C.
    poke(command(8, 0x83) + command(13, 1) + command(14, 0x34) + command(15, 0x12) + sound(0, 0x21)
         + sound(1, 0xF3) + sound(7, 0xFA) + sound(9, 0x1C));
    const Bytes block = board_block();
    ASSERT_EQ(block.size(), FME7_SOUND + 1 + 3 * 8);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + FME7_SOUND),
              (Bytes{15, 0x80, 0, 0, 0x60, 0, 0, 1, 0, 0x34, 0x12, 0}));
    // The register, and each channel's tone_disabled, step, period, counter and volume.
    const auto at = [&block](size_t offset, size_t count) {
        return Bytes(block.begin() + FME7_SOUND + offset, block.begin() + FME7_SOUND + offset + count);
    };
    // The step and counter bytes are skipped in these checks, because they move while the channels
    // run.
    EXPECT_EQ(at(0, 2), (Bytes{9, 0}));
    EXPECT_EQ(at(3, 2), (Bytes{0x21, 3}));
    EXPECT_EQ(at(7, 2), (Bytes{0, 0}));
    // A muted channel stores its own mixer bit, which is 2 for channel 1. The same 2 is therefore
    // refused below for channels 0 and 2.
    EXPECT_EQ(at(9, 1), Bytes{2});
    EXPECT_EQ(at(15, 2), (Bytes{0x0C, 0}));
    EXPECT_EQ(at(17, 1), Bytes{0});
    expect_board_byte_refused(3, 1);  // inside a bank
    expect_board_byte_refused(5, 4);  // beyond the ROM
    for (const auto& [offset, value] :
         {std::pair{0, 16}, {1, 2}, {2, 32}, {4, 0x10}, {6, 0x11}, {7, 16}, {17, 2}}) {
        expect_board_byte_refused(FME7_SOUND + offset, value);
    }
}

}  // namespace
