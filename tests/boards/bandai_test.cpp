/*
 * Checks the boards of mappers 16, 96 and 159 from the game's side: the tests boot a cartridge,
 * write to its registers over the bus and compare the banks, the IRQ's timing, the chips' answers,
 * the battery file or the saved state with what is expected. The class in the middle works the
 * serial EEPROMs bit by bit, and the EEPROM tests reach the chips through it. Steps within a test
 * build on each other until the next boot.
 */
#include <gtest/gtest.h>

#include "support/board_cases.h"

namespace {

const TestCartridge FCG{.mapper = 16, .prg_kb = 256, .chr_kb = 128};
const TestCartridge SMALL_EEPROM{.mapper = 159};
const TestCartridge LARGE_EEPROM{.mapper = 16, .variant = 5};
const TestCartridge BOTH_EEPROMS{.mapper = 16, .chr_kb = 0, .variant = 6};
const TestCartridge WITH_RAM{.mapper = 16, .prg_kb = 512, .chr_kb = 0, .quirk = 100};
const TestCartridge MAPPER96{.mapper = 96, .prg_kb = 128, .chr_kb = 32};

std::string battery_path() { return test_folder() + "/game.prb"; }

TEST(Bandai, Banks) {
    const BusWrites upper_half{{0x8008, 3}, {0x8002, 1}, {0x8003, 0}};
    // Bank numbers wrap to the size of the ROM: 0x13 selects bank 3 of 16, and 0x8A, or 138, CHR
    // bank 10 of 128. On the 512 KB board a 1 in a CHR register adds 16, so 3 becomes 19 and the
    // fixed last bank 31. On mapper 96 a value of 6 splits into PRG bank 2 and CHR base 4. Address
    // $2600 then picks 4 + 2 = 6, while $23C0 and $1200 change nothing.
    expect_board_cases({
        {"PRG", FCG, {{0xFFF8, 0x13}}, prg_16k(3, 15)},
        {"CHR", FCG, {{0x8000, 9}, {0x8017, 0x8A}}, prg_16k(0, 15), Chr{9, 1, 2, 3, 4, 5, 6, 10}},
        {"vertical", FCG, {{0x8009, 0}}, {}, {}, PAGES_VERTICAL},
        {"page 1", FCG, {{0x8009, 3}}, {}, {}, PAGES_SINGLE1},
        {"registers at $6000", FCG, {{0x6008, 2}, {0x5FF8, 4}}, prg_16k(2, 15)},
        {"RAM at $6000", WITH_RAM, {{0x6108, 2}}, prg_16k(0, 31), {}, {}, {{0x6108, 2}}},
        {"lower 256 KB", WITH_RAM, {{0x8000, 0}, {0x8008, 0x13}}, prg_16k(3, 15)},
        {"upper 256 KB", WITH_RAM, upper_half, prg_16k(19, 31)},
        {"within the upper 256 KB", WITH_RAM, upper_half + BusWrites{{0x8008, 5}}, prg_16k(21, 31)},
        {"96 at power-on", MAPPER96, {}, prg_32k(0), chr_4k(0, 3)},
        {"96", MAPPER96, {{0x8001, 6}}, prg_32k(2), chr_4k(4, 7)},
        {"96, bus conflict", MAPPER96, {{0xA000, 7}}, prg_32k(1), chr_4k(0, 3)},
        {"96 with 16 KB", {.mapper = 96, .prg_kb = 16}, {{0x8001, 7}}, prg_16k(0, 0), chr_4k(0, 1)},
        {"96, nametable address", MAPPER96, {{0x8001, 4}, {0x2006, 0x26}, {0x2006, 0}}, {}, chr_4k(6, 7)},
        {"96, attribute address", MAPPER96, {{0x2006, 0x23}, {0x2006, 0xC0}}, {}, chr_4k(0, 3)},
        {"96, pattern address", MAPPER96, {{0x2006, 0x12}, {0x2006, 0}}, {}, chr_4k(0, 3)},
    });
}

// The reset button clears the CHR registers, and so returns a 512 KB board to the lower half.
TEST(Bandai, TheResetButtonLeavesTheUpperHalf) {
    boot(WITH_RAM);
    poke({{0x8008, 3}, {0x8002, 1}, {0x8003, 0}});
    reset(RESET_SOFT);
    EXPECT_EQ(prg_banks(), prg_16k(3, 15));
    // The same write gave bank 21 while the upper half was selected.
    poke({{0x8008, 5}, {0x8004, 0}});
    EXPECT_EQ(prg_banks(), prg_16k(5, 15));

    // With CHR ROM the cleared registers show bank 0 in every window.
    boot({.mapper = 16, .prg_kb = 512, .chr_kb = 128});
    poke({{0x8000, 5}, {0x8001, 7}, {0x8008, 2}});
    reset(RESET_SOFT);
    EXPECT_EQ(chr_banks(), Chr{});
    EXPECT_EQ(prg_banks(), prg_16k(2, 15));
}

TEST(Bandai, ChrRamIsNotBanked) {
    boot(WITH_RAM);
    vram_poke(0x0400, 0x42);
    // 0x0400 lies in the second 1 KB window, the one that this register would switch if the RAM
    // were banked.
    poke(0x8001, 4);
    EXPECT_EQ(vram_peek(0x0400), 0x42);
}

TEST(Bandai, Mapper96FollowsTheBeamDownTheScreen) {
    boot(MAPPER96);
    run_to(241);
    poke(0x2001, 0x08);
    for (const int quarter : {0, 1, 2, 3}) {
        run_to(64 * quarter + 1, 100);
        EXPECT_EQ(chr_banks(), chr_4k(quarter, 3));
    }
}

TEST(Bandai, TheIrqFollowsZeroByOneCycle) {
    boot(FCG);
    poke({{0x800B, 3}, {0x800C, 1}, {0x800A, 0}});
    EXPECT_EQ(cycles_until_irq(1000), -1);
    poke(0x800A, 1);  // its own cycle counts
    // The counter starts at 0x103, or 259. With the cycle of the enabling write that makes 260,
    // one past zero.
    EXPECT_EQ(cycles_until_irq(), 0x103);
    poke({{0x800B, 0}, {0x800C, 0}, {0x800A, 1}});
    // Longer than the 65,536 steps of a 16-bit counter, so one that wrapped round from 0 would be
    // noticed.
    EXPECT_EQ(cycles_until_irq(70'000), -1);
}

// The game's side of the two wires.
class SerialBus {
public:
    // LARGE expects a device byte before the address and sends the high bit first. The other two
    // take the address at once, with bit 7 set for a read, and the low bit first. SECOND differs
    // from SMALL only in its clock line.
    enum Chip { LARGE, SMALL, SECOND };

    explicit SerialBus(Chip chip) : chip_(chip) {}

    // Data falling while the clock is high means start, and rising means stop. Both end with the
    // clock low, so that the next bit can set its data without being taken for either.
    void start() { pulse_data(true, false); }
    void stop() { pulse_data(false, true); }

    // Returns whether the chip acknowledged.
    bool send(uint8_t byte) {
        for (int i = 0; i < 8; ++i) clock_bit((byte & mask(i)) != 0);
        // The ninth clock belongs to the chip: the game lets the line go high, and a low answer is
        // the acknowledgement.
        return !clock_bit(true);
    }

    uint8_t receive(bool acknowledge) {
        uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte |= clock_bit(true) ? mask(i) : 0;
        clock_bit(!acknowledge);
        return byte;
    }

    void write(uint8_t address, const Bytes& bytes) {
        start();
        EXPECT_TRUE(chip_ != LARGE || send(0xA0));
        EXPECT_TRUE(send(address));
        for (const uint8_t byte : bytes) EXPECT_TRUE(send(byte));
        stop();
    }

    // The large chip learns the address from a write that is broken off by a second start. Each
    // byte but the last is acknowledged, which asks for another: with a count of 3, receive gets
    // true, true, false.
    Bytes read(uint8_t address, int count = 1) {
        start();
        if (chip_ == LARGE) {
            EXPECT_TRUE(send(0xA0) && send(address));
            start();
        }
        EXPECT_TRUE(send(chip_ == LARGE ? 0xA1 : 0x80 | address));
        Bytes bytes;
        while (count-- > 0) bytes.push_back(receive(count > 0));
        stop();
        return bytes;
    }

private:
    [[nodiscard]] int mask(int i) const { return chip_ == LARGE ? 0x80 >> i : 1 << i; }

    // Both lines share one register, so each setter repeats the other's last level out of lines_.
    void set_data(bool high) { poke(0x800D, lines_ = (lines_ & 0x20) | (high ? 0x40 : 0)); }

    void set_clock(bool high) {
        if (chip_ == SECOND) return poke(0x8000, high ? 0x08 : 0);
        poke(0x800D, lines_ = (lines_ & 0x40) | (high ? 0x20 : 0));
    }

    void pulse_data(bool from, bool to) {
        set_data(from);
        set_clock(true);
        set_data(to);
        set_clock(false);
    }

    bool clock_bit(bool high) {
        set_data(high);
        set_clock(true);
        // Read before the clock falls, while the bit is still valid.
        const bool answer = peek(0x6100) == 0x10;
        set_clock(false);
        return answer;
    }

    Chip chip_;
    uint8_t lines_ = 0;
};

TEST(BandaiEeprom, TheLargeChipStreamsBytes) {
    boot(LARGE_EEPROM);
    SerialBus bus(SerialBus::LARGE);
    // The address wraps: the three bytes land in 0xFE, 0xFF and 0x00, and the read from 0xFF goes
    // on through 0x00 to the untouched 0x01.
    bus.write(0xFE, {0x12, 0x34, 0x56});
    EXPECT_EQ(bus.read(0xFF, 3), (Bytes{0x34, 0x56, 0}));

    bus.start();
    EXPECT_FALSE(bus.send(0x50));
    // After refusing a foreign device byte the chip ignores even its own until the next start.
    EXPECT_FALSE(bus.send(0xA0));
}

TEST(BandaiEeprom, TheSmallChipMovesOneByte) {
    boot(SMALL_EEPROM);
    SerialBus bus(SerialBus::SMALL);
    bus.write(6, {0x34});
    bus.start();
    EXPECT_TRUE(bus.send(5) && bus.send(0x12));
    // A second data byte is refused, and cell 6 must still hold its 0x34 below.
    EXPECT_FALSE(bus.send(0x99));
    bus.stop();
    EXPECT_EQ(bus.read(5), Bytes{0x12});
    EXPECT_EQ(bus.read(6), Bytes{0x34});

    reboot(SMALL_EEPROM);
    Bytes cells(256);
    cells[5] = 0x12;
    cells[6] = 0x34;
    EXPECT_EQ(read_file(battery_path()), cells);
}

TEST(BandaiEeprom, SavedGamesOutlastEveryResetButNotAnotherCartridge) {
    boot(BOTH_EEPROMS);
    SerialBus large(SerialBus::LARGE);
    SerialBus second(SerialBus::SECOND);
    large.write(0x10, {0x51});
    second.write(0x10, {0x62});
    for (const ResetKind kind : {RESET_SOFT, RESET_HARD, RESET_MODE_CHANGE}) reset(kind);

    reboot(BOTH_EEPROMS);
    Bytes cells(512);
    cells[0x10] = 0x51;
    // The second chip's 256 cells follow the first's in the file, so its cell 0x10 is at 0x100 +
    // 0x10.
    cells[0x110] = 0x62;
    EXPECT_EQ(read_file(battery_path()), cells);
    EXPECT_EQ(large.read(0x10), Bytes{0x51});
    EXPECT_EQ(second.read(0x10), Bytes{0x62});

    boot(BOTH_EEPROMS);
    EXPECT_EQ(large.read(0x10), Bytes{0});
}

TEST(Bandai, BatteryRamWithoutAnEeprom) {
    boot(WITH_RAM);
    // The last byte of the 8 KB at 0x6000, so a shorter file would lose it.
    poke(0x7FFF, 0x42);
    reboot(WITH_RAM);
    EXPECT_EQ(read_file(battery_path()).size(), 8 * KB);
    EXPECT_EQ(peek(0x7FFF), 0x42);
}

TEST(Bandai, State) {
    // SMALL_EEPROM must stay last, as the checks after the loop run on the cartridge booted last.
    // A chip takes 267 bytes, its 256 cells and 11 more, behind the board's own 14.
    for (const auto& [cartridge, size] :
         {std::pair{MAPPER96, 1U}, {FCG, 14U}, {BOTH_EEPROMS, 14U + 2 * 267}, {SMALL_EEPROM, 14U + 267}}) {
        boot(cartridge);
        EXPECT_EQ(save_state().size() - board_block_offset() - sizeof(Screen), size);
        expect_board_byte_refused(0, 1);
    }
    expect_board_byte_refused(14 + 256, 0);    // the size of the chip
    expect_board_byte_refused(14 + 258, 8);    // its state
    expect_board_byte_refused(14 + 260, 9);    // its bit count
    expect_board_byte_refused(14 + 261, 128);  // its address
}

}  // namespace
