#include <gtest/gtest.h>

#include <random>

#include "support/console.h"

namespace {

constexpr uint8_t BACKDROP = 0x0F;
constexpr uint8_t SHOW_ALL = 0x1E;

// Tiles 1 to 3 are solid in that colour and tile 4 has only its top left pixel. Palette entry n holds n.
void boot_with_tiles(ModeSetting mode = MODE_NTSC) {
    // Without CHR ROM the board has CHR RAM, which lets the tiles be written through $2007.
    boot({.chr_kb = 0, .mirroring = MIRROR_VERTICAL, .mode = mode});
    vram_fill(0x10, 8, 0xFF);
    // Covers the high plane of tile 2 and both planes of tile 3, giving colours 2 and 3.
    vram_fill(0x28, 24, 0xFF);
    vram_poke(0x40, 0x80);
    for (uint8_t entry = 0; entry < 32; ++entry) vram_poke(0x3F00 + entry, entry);
    // Must follow the loop: $3F10 is the same cell as $3F00, so entry 16 has just overwritten
    // entry 0.
    vram_poke(0x3F00, BACKDROP);
}

void put_sprite(int index, const Bytes& entry) {
    // Each write to $2004 moves the OAM address on by one, so a short entry leaves the sprite's
    // other bytes alone.
    poke(0x2003, index * 4);
    for (const uint8_t byte : entry) poke(0x2004, byte);
}

void start_rendering(uint8_t mask = SHOW_ALL, uint8_t x = 0, uint8_t y = 0, uint8_t control = 0) {
    // In VBlank nothing is being drawn, so scroll and mask are in place before the pre-render line
    // copies the scroll into the address.
    run_to(241);
    poke({{0x2000, control}, {0x2005, x}, {0x2005, y}, {0x2001, mask}});
}

void render(uint8_t mask = SHOW_ALL, uint8_t x = 0, uint8_t y = 0, uint8_t control = 0) {
    start_rendering(mask, x, y, control);
    run_to(240);
}

// Runs single dots, to reach a place that no whole number of cycles does.
void run_exactly_to(int visible_line, int dot) {
    // Stops short of the target, since the loop below can only go forward.
    run_to(visible_line - 1, 300);
    while (ppu.dot != dot || ppu.line != (visible_line + 21) % 262) {
        // Moves the clock on by one dot while the CPU stands still.
        ppu.master_clock += machine_timing.ppu_divider;
        ppu_catch_up();
    }
}

TEST(Ppu, FrameLengths) {
    // Six NTSC frames are 341 * 262 * 6 dots, at three to a cycle. With the background on, every
    // other frame is a dot short, and three dots make the one cycle less; sprites alone (0x10) do
    // not shorten it. PAL has no short frame: 341 * 312 * 6 / 3.2 = 199485.
    const struct {
        ModeSetting mode;
        uint8_t mask;
        int cycles_of_six_frames;
    } cases[] = {
        {MODE_NTSC, 0x10, 341 * 262 * 2}, {MODE_NTSC, 0x08, 341 * 262 * 2 - 1}, {MODE_PAL, 0x08, 199485}};
    for (const auto& test : cases) {
        boot({.mode = test.mode});
        poke(0x2001, test.mask);
        cycles_until([] { return ppu.frame_count == 1; }, 40'000);
        EXPECT_EQ(cycles_until([] { return ppu.frame_count == 7; }), test.cycles_of_six_frames);
    }
}

// Whether the line is short is settled at dot 337, by the background switch as it stands then.
TEST(Ppu, ShortPrerenderLineIsDecidedAtDot337) {
    for (const auto& [dot, length] : {std::pair{334, 340}, {335, 341}}) {
        boot();
        cycles_until([] { return ppu.odd_frame == 1; });
        run_exactly_to(-1, dot);
        poke(0x2001, 0x08);
        int last_dot = 0;
        // The pre-render line has the number vblank_lines. It is run out dot by dot to find its
        // last dot, which is 339 when the line is short and 340 otherwise.
        for (; ppu.line == machine_timing.vblank_lines; ppu_catch_up()) {
            last_dot = ppu.dot;
            ppu.master_clock += machine_timing.ppu_divider;
        }
        EXPECT_EQ(last_dot + 1, length) << dot;
    }
}

TEST(Ppu, VblankLasts20Or70Lines) {
    for (const auto& [mode, cycles] : {std::pair{MODE_NTSC, 20 * 341 / 3.0}, {MODE_PAL, 70 * 341 / 3.2}}) {
        boot({.mode = mode});
        cycles_until([] { return ppu_status.vblank != 0; });
        EXPECT_NEAR(cycles_until([] { return ppu_status.vblank == 0; }), cycles, 1);
    }
}

TEST(Ppu, ReadingTheStatusAsVblankBegins) {
    // The read clears the flag, and close to its start also holds back the NMI. From 337 the read
    // is early enough to disturb nothing; from 338 it misses the flag and also stops it from
    // coming; from 339 and 340 it sees the flag but the NMI is lost.
    const struct {
        int line, dot;  // where the read's cycle starts
        bool flag, nmi;
    } cases[] = {{240, 337, false, true},
                 {240, 338, false, false},
                 {240, 339, true, false},
                 {240, 340, true, false},
                 {241, 0, true, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.dot);
        boot();
        poke(0x2000, 0x80);
        run_exactly_to(test.line, test.dot);
        EXPECT_EQ(peek(0x2002) >> 7, test.flag);
        run_instructions(10);
        EXPECT_EQ(cpu_ram[NMI_COUNT], test.nmi);
    }
}

TEST(Ppu, DisablingTheNmiAsVblankBegins) {
    // An NMI switched off soon enough is never taken. From 241, 0 the write comes too late to call
    // it back.
    const struct {
        int line, dot;  // where the write's cycle starts
        bool nmi;
    } cases[] = {{240, 337, false}, {240, 338, false}, {240, 340, false}, {241, 0, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.dot);
        boot();
        poke(0x2000, 0x80);
        run_exactly_to(test.line, test.dot);
        poke(0x2000, 0);
        run_instructions(10);
        EXPECT_EQ(cpu_ram[NMI_COUNT], test.nmi);
    }
}

TEST(Ppu, NmiComesOnceAFrameAndOneInstructionAfterItIsEnabled) {
    boot();
    run_to(245);
    // LDA #$80, STA $2000, then two NOPs. VBlank has already begun, so the store itself raises the
    // NMI, yet the first NOP still runs: 2 + 3 + 1 = 6 bytes.
    load_program({0xA9, 0x80, 0x8D, 0x00, 0x20, 0xEA, 0xEA});
    run_instructions(3);
    EXPECT_EQ(cpu.pc, PROGRAM_START + 6);
    run_instructions(1);
    EXPECT_EQ(cpu.pc, NMI_HANDLER);
    run_frames(4);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 4);
}

TEST(Ppu, MemoryThroughTheDataRegister) {
    boot();
    vram_poke(0x2F01, 0x77);
    vram_poke(0x3F10, 0xE1);
    vram_poke(0x0400, 0x99);
    EXPECT_EQ(vram_peek(0x2B01), 0x77) << "horizontal mirroring";
    EXPECT_EQ(vram_peek(0x0400), 1) << "CHR ROM";
    // $3F10 mirrors $3F00, and a palette cell keeps six bits: 0xE1 is read as 0x21.
    EXPECT_EQ(vram_peek(0x3F00), 0x21);
    // A write to the read-only status register still fills the latch. The next data read is at
    // $3F01, which holds the power-on 0x3F, so 0xC0 | 0x3F gives 0xFF.
    poke(0x2002, 0xC0);
    EXPECT_EQ(peek(0x2007), 0xFF) << "the latch fills the palette's top bits";
    poke({{0x2000, 4}, {0x2006, 0x20}, {0x2006, 0}});
    // The read of $3F01 loaded the buffer from $2F01, written above. Control bit 4 makes the
    // address step 32, hence $2020 below.
    EXPECT_EQ(peek(0x2007), 0x77) << "the buffer was filled from under the palette";
    EXPECT_EQ(ppu_address.v, 0x2020);
    vram_poke(0x3F04, 0x12);
    EXPECT_EQ(vram_peek(0x3F14), 0x12) << "the other way round too";
}

// A read at the corrected address of a page crossing sees the byte two steps back, and only sometimes moves
// on.
TEST(Ppu, DataReadRightAfterAPageCrossing) {
    boot();
    vram_poke(0x2100, 0x44);
    vram_poke(0x2102, 0x55);
    poke({{0x2006, 0x21}, {0x2006, 0x02}});
    // $1FFF + 8 crosses into page $20, so the CPU first reads the uncorrected $1F07 and then
    // $2007.
    load_program({0xA2, 0x08, 0xBD, 0xFF, 0x1F});  // LDX #8; LDA $1FFF,X
    run_instructions(2);
    EXPECT_EQ(cpu.a, 0x44);
    // Either outcome is accepted, but if the address moved on, the buffer must have been filled
    // from $2102.
    EXPECT_TRUE(ppu_address.v == 0x2102 || (ppu_address.v == 0x2103 && ppu_read_buffer == 0x55));
}

TEST(Ppu, DataAccessWhileRenderingStepsDownARow) {
    // $2000 as an address has fine Y 2. On a drawn line a step of 32 becomes one pixel row down,
    // fine Y 3 or 0x3000, while a step of 1 stays in the row. On the pre-render line and in VBlank
    // the plain 32 is added, giving 0x2020.
    const struct {
        int visible_line;
        uint8_t control;
        uint16_t address_after;  // coarse X aside, which the fetches move on
    } cases[] = {{10, 4, 0x3000}, {10, 0, 0x2000}, {-1, 4, 0x2020}, {241, 4, 0x2020}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.visible_line);
        boot();
        start_rendering(SHOW_ALL, 0, 0, test.control);
        run_to(test.visible_line, 100);
        poke({{0x2006, 0x20}, {0x2006, 0x00}});
        (void)peek(0x2007);
        EXPECT_EQ(ppu_address.v & ~0x1F, test.address_after);
    }
}

TEST(Ppu, StatusReadResetsTheWriteToggle) {
    boot();
    poke(0x2005, 0x08);
    (void)peek(0x2002);
    // As a first write, 0x10 sets coarse X to 2. Taken as the second, it would set Y and leave
    // coarse X at 1.
    poke(0x2005, 0x10);
    EXPECT_EQ(std::pair(ppu.t & 0x1F, +ppu.fine_x), std::pair(2, 0)) << "a first write again";
}

TEST(Ppu, LatchDecays) {
    for (const auto& [mode, frames] : {std::pair{MODE_NTSC, 37}, {MODE_PAL, 30}}) {
        boot({.mode = mode});
        poke(0x2002, 0x5A);
        // The latch's age is counted in frames, so moving the counter ages it without running
        // them. Reading $2000 does not renew it, or the second read would still give 0x5A.
        ppu.frame_count += frames;
        EXPECT_EQ(peek(0x2000), 0x5A);
        ++ppu.frame_count;
        EXPECT_EQ(peek(0x2000), 0);
    }
}

TEST(Ppu, BackgroundScrollsAcrossNametablesWithItsAttributes) {
    boot_with_tiles();
    vram_poke(0x201F + 29 * 32, 1);  // the last tile of the left nametable
    // Bits 2 and 3 give palette 2 to the top right quarter of the last attribute block, where the
    // tile lies: entry 2 * 4 + 1 = 9.
    vram_poke(0x23FF, 0x08);
    vram_poke(0x2400 + 29 * 32, 2);
    vram_poke(0x2400, 3);
    vram_poke(0x27C0, 0x01);
    // The last tile starts at 248, 232 and so shows at 248 - 243 = 5 and 232 - 230 = 2. From x 13
    // the right nametable follows, and from y 10 the top row comes round again.
    render(SHOW_ALL, 243, 230);
    EXPECT_EQ(pixel(4, 2), BACKDROP);
    EXPECT_EQ(pixel(5, 1), BACKDROP);
    EXPECT_EQ(pixel(5, 2), 9);
    EXPECT_EQ(pixel(12, 9), 9);
    EXPECT_EQ(pixel(13, 9), 2);
    EXPECT_EQ(pixel(13, 10), 7);

    render(0xA9, 243, 230);  // emphasis, greyscale, and the left edge hidden
    // Greyscale keeps only bits 0x30 of a colour, which turns 0x0F into 0. The emphasis bits 0xA0
    // go above it: 5 << 6 = 0x140.
    EXPECT_EQ(pixel(7, 2), 0x140);
}

TEST(Ppu, BlankScreenShowsThePaletteEntryAddressed) {
    boot_with_tiles();
    run_to(100);
    poke({{0x2006, 0x3F}, {0x2006, 0x15}});
    run_to(240);
    EXPECT_EQ(pixel(0, 101), 0x15);
}

TEST(Ppu, SpritesFlipAndTakeTurns) {
    boot_with_tiles();
    vram_poke(0x2000 + 32 * 8 + 8, 2);  // at 64,64
    put_sprite(0, {9, 4, 0x01, 20});
    put_sprite(1, {9, 4, 0xC2, 20});
    put_sprite(2, {63, 1, 0x20, 60});  // behind the tile, and hiding the next sprite even there
    put_sprite(3, {63, 3, 0x00, 62});
    render();
    EXPECT_EQ(pixel(20, 10), 0x15);
    EXPECT_EQ(pixel(27, 17), 0x19);
    // At 63 the background is clear and sprite 2 shows. At 67 sprite 2 wins over sprite 3 and then
    // gives way to the tile. At 68 sprite 2 has ended.
    EXPECT_EQ((std::array{pixel(63, 64), pixel(67, 64), pixel(68, 64)}),
              (std::array<uint16_t, 3>{0x11, 2, 0x13}));

    put_sprite(0, {99, 2, 0x80, 20});  // tall: tile 3 over tile 2
    render(SHOW_ALL, 0, 0, 0x20);
    EXPECT_EQ(pixel(20, 107), 0x13);
    EXPECT_EQ(pixel(20, 115), 0x12);
}

TEST(Ppu, SpriteZeroHit) {
    // The sprite has one solid pixel, at column x. Column 255 never hits, and columns 0..7 need
    // both left-edge bits: 0x1A hides the sprites there and 0x1C the background.
    const struct {
        uint8_t x, mask;
        bool hits;
    } cases[] = {{100, SHOW_ALL, true}, {254, SHOW_ALL, true}, {255, SHOW_ALL, false}, {7, SHOW_ALL, true},
                 {7, 0x1A, false},      {7, 0x1C, false},      {8, 0x18, true},        {100, 0x16, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << +test.x << " " << +test.mask);
        boot_with_tiles();
        vram_fill(0x2000, 960, 1);
        put_sprite(0, {49, 4, 0, test.x});
        start_rendering(test.mask);
        // At the sprite's own column the flag is still clear; the three dots of the read's cycle
        // are enough to set it.
        run_exactly_to(50, test.x);
        EXPECT_FALSE(ppu_status.sprite0_hit);
        EXPECT_EQ((peek(0x2002) & 0x40) != 0, test.hits);
    }
}

TEST(Ppu, SpriteOverflowWithItsDiagonalSearch) {
    // After eight sprites, each miss moves the search on by one sprite and also one byte. The
    // tenth is therefore judged by its second byte: a Y of 50 goes unseen, while a tile number of
    // 50 counts as a Y in range.
    const struct {
        Bytes ninth, tenth;
        bool overflows;
    } cases[] = {{{255, 255, 255, 255}, {255, 255, 255, 255}, false},
                 {{50, 1, 0, 200}, {255, 255, 255, 255}, true},
                 {{255, 255, 255, 255}, {50, 255, 0, 200}, false},
                 {{255, 255, 255, 255}, {255, 50, 0, 255}, true}};
    for (const auto& test : cases) {
        boot_with_tiles();
        for (uint8_t i = 0; i < 8; ++i) put_sprite(i, {50, 1, 0, static_cast<uint8_t>(8 * i)});
        put_sprite(8, test.ninth);
        put_sprite(9, test.tenth);
        render();
        EXPECT_EQ((peek(0x2002) & 0x20) != 0, test.overflows);
        EXPECT_EQ(pixel(63, 51), 0x11);
        EXPECT_EQ(pixel(200, 51), BACKDROP);
    }
}

TEST(Ppu, OverflowIsFoundOneDotAfterTheEighthSpriteIsCopied) {
    // Copying starts at dot 64 and takes eight dots a sprite, so the eighth is done at dot 127 and
    // the ninth is found at 128. A read sees the state two dots after its start: 126 + 2 = 128.
    for (const auto& [dot, found] : {std::pair{125, false}, {126, true}}) {
        boot_with_tiles();
        for (int i = 0; i < 9; ++i) put_sprite(i, {50, 1, 0, 0});
        start_rendering();
        run_exactly_to(50, dot);
        EXPECT_EQ((peek(0x2002) & 0x20) != 0, found) << dot;
    }
}

// While the picture is drawn, $2004 reads whatever the sprite unit last put on its bus.
TEST(Ppu, OamDataReadsTheSpriteBusWhileRendering) {
    const struct {
        int dot;  // where the read's cycle starts: it sees the bus after dot + 2
        uint8_t value;
    } cases[] = {{61, 0xFF},  {62, 50},    {64, 0x11},  {66, 0x22},
                 {68, 0x33},  {70, 0xFF},                             // clear, then copy
                 {195, 0xE0}, {196, 50},   {197, 0xFF},               // no more to find
                 {254, 50},   {255, 0x11}, {257, 0x33}, {260, 0x33},  // the one found
                 {262, 0xE0}, {263, 0xFF}, {269, 0xFF}, {270, 0xE0},  // an empty slot
                 {318, 50},   {330, 50}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.dot);
        boot();
        put_sprite(0, {50, 0x11, 0x22, 0x33});
        put_sprite(63, {0xE0, 1, 2, 3});
        poke(0x2003, 1);
        EXPECT_EQ(peek(0x2004), 0x11) << "not rendering";
        start_rendering(0x18);
        run_exactly_to(50, test.dot);
        EXPECT_EQ(peek(0x2004), test.value);
    }
}

TEST(Ppu, OamAddressIsClearedAtTheEndOfLine238) {
    for (const auto& [line, value] : {std::pair{238, 50}, {239, 0x22}}) {
        boot();
        put_sprite(0, {50, 0x11, 0x22, 0x33});
        start_rendering(0x18);
        run_to(line, 100);
        poke(0x2003, 2);
        run_to(241, 10);
        EXPECT_EQ(peek(0x2004), value) << line;
    }
}

// The nametable bits of $2000 reach the address at dot 253, or at once when written in the two dots after.
TEST(Ppu, NametableWrittenAtTheEndOfALine) {
    for (const auto& [dot, nametable] : {std::pair{250, 1}, {252, 1}, {253, 0}}) {
        boot();
        start_rendering(0x18);
        run_exactly_to(10, dot);
        poke(0x2000, 1);
        run_to(10, 300);
        EXPECT_EQ((ppu_address.v >> 10) & 1, nametable) << dot;
    }
}

TEST(Ppu, AddressWrittenAtTheEndOfALineIsNotSteppedDown) {
    for (const auto& [dot, fine_y] : {std::pair{249, 3}, {250, 2}}) {
        boot();
        start_rendering();
        // The first half is written ahead in VBlank, so only the second, which loads the address,
        // has to be timed. 0x2000 has fine Y 2: a 3 means the end of the line still stepped it.
        poke(0x2006, 0x20);
        run_exactly_to(10, dot);
        poke(0x2006, 0x00);
        run_to(10, 300);
        EXPECT_EQ(ppu_address.v >> 12, fine_y);
    }
}

// Running the dots in long spans must come to the same as running them a cycle at a time.
TEST(Ppu, CatchingUpLateChangesNothing) {
    const auto play = [](int mapper, ModeSetting mode, int longest_run) {
        // The same seed gives both runs the same memory, writes and waits. Only the size of the
        // pieces in which the cycles are run differs.
        std::mt19937 random(mapper);
        Bytes chr(8 * KB);
        for (uint8_t& byte : chr) byte = random();
        boot({.mapper = mapper, .mode = mode, .chr = chr});
        for (uint8_t& byte : ciram) byte = random();
        for (uint8_t& byte : ppu_oam) byte = random() % 120;
        for (uint8_t& byte : ppu_palette) byte = random() % 64;
        Bytes seen;
        for (int i = 0; i < 1500; ++i) {
            for (int left = random() % 200; left > 0; left -= longest_run)
                run_cycles(std::min(left, longest_run));
            const uint16_t address = 0x2000 + random() % 8;
            // At least three in four writes to the mask turn background and sprites on, which
            // keeps the PPU drawing most of the time.
            poke(address, address == 0x2001 && random() % 4 ? random() | 0x18 : random());
            seen.insert(seen.end(), {peek(0x2002), peek(0x2004), cpu_irq.level});
            // On mapper 4 this acknowledges the scanline interrupt, enables it again and sets a
            // short count, so that its timing shows in cpu_irq.level.
            poke({{0xE000, 0}, {0xE001, 0}, {0xC000, 1}});
        }
        return std::pair(seen, save_state());
    };
    EXPECT_TRUE(play(0, MODE_NTSC, 1) == play(0, MODE_NTSC, 200));
    EXPECT_TRUE(play(4, MODE_PAL, 1) == play(4, MODE_PAL, 200));
}

// A board sees the dots where its bus shows something new: each fetch of a low pattern plane, and the two
// dots where the kind of fetch changes.
TEST(Ppu, DotHooksSeeTheFetchDotsOnly) {
    // Static because the hooks are lambdas without captures.
    static std::array<std::vector<int>, 4> seen;  // every line, then pixels, sprites, fetches ahead
    static std::vector<int> seen_in_vblank;
    constexpr int LINE = 10 + 21;
    static constexpr auto note = [](int hook, uint16_t dot) {
        EXPECT_EQ(dot, ppu.dot);
        if (ppu.line == LINE) seen[hook].push_back(dot);
    };
    boot_with_tiles();
    mapper_hooks.ppu_dot = [] {
        if (ppu.line == LINE) seen[0].push_back(ppu.dot);
        if (ppu.line == 5) seen_in_vblank.push_back(ppu.dot);
    };
    mapper_hooks.ppu_visible_dot = [](uint16_t dot) { note(1, dot); };
    mapper_hooks.ppu_sprite_dot = [](uint16_t dot) { note(2, dot); };
    mapper_hooks.ppu_prefetch_dot = [](uint16_t dot) { note(3, dot); };
    start_rendering();
    seen = {};
    seen_in_vblank = {};
    run_to(240);

    std::array<std::vector<int>, 4> expected;
    // One low-plane fetch for each of 32 tiles, then below for each of eight sprites; 256 and 320
    // are where the kind of fetch changes.
    for (int dot = 3; dot < 256; dot += 8) expected[1].push_back(dot);
    expected[2].push_back(256);
    for (int dot = 259; dot < 320; dot += 8) expected[2].push_back(dot);
    expected[3] = {320, 323, 331, 339};
    for (int hook = 1; hook < 4; ++hook)
        expected[0].insert(expected[0].end(), expected[hook].begin(), expected[hook].end());
    for (int hook = 0; hook < 4; ++hook) EXPECT_EQ(seen[hook], expected[hook]) << "hook " << hook;
    // ppu_dot keeps the same dots in VBlank, though nothing is drawn there.
    EXPECT_EQ(seen_in_vblank, expected[0]);
}

TEST(Ppu, ResetKinds) {
    boot_with_tiles();
    put_sprite(0, {1});
    poke({{0x2006, 0x21}, {0x2006, 0x23}, {0x2001, SHOW_ALL}});
    const uint16_t address = ppu_address.v;
    reset(RESET_SOFT);
    // A soft reset keeps the address and stops rendering; a hard one clears the address but leaves
    // OAM, palette and CHR RAM. Only a fresh boot brings back the power-on contents.
    EXPECT_EQ(ppu_address.v, address);
    EXPECT_FALSE(ppu_mask.rendering);
    EXPECT_EQ(std::pair(+ppu.line, +ppu.dot), std::pair(21, 24)) << "eight cycles into the picture";
    reset(RESET_HARD);
    EXPECT_EQ(ppu_address.v, 0);
    EXPECT_EQ((Bytes{ppu_oam[0], ppu_palette[0], chr_byte(0x10)}), (Bytes{1, BACKDROP, 0xFF}));
    boot({.chr_kb = 0});
    EXPECT_EQ((Bytes{ppu_oam[0], ppu_palette[0], chr_byte(0x10)}), (Bytes{0xFF, 0x3F, 0}));
}

}  // namespace
