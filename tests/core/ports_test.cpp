/*
 * Presses keys on the port 1 pad and reads the result as a program would, through $4016 and $4017,
 * then tests the Zapper in port 2. The fixture boots a console for each test and unplugs port 2
 * afterwards, because the ports are global state. The Zapper test mostly asks for the light and
 * trigger bits directly, at aims chosen around the line the beam has reached.
 */
#include "core/ports.h"

#include <gtest/gtest.h>

#include "core/apu.h"
#include "support/console.h"

namespace {

class Ports : public testing::Test {
protected:
    void SetUp() override { boot(); }

    void TearDown() override { plug_into_port2(PORT_DISABLED); }

    static void plug_into_port2(PortDevice device) {
        port2.device = device;
        port1.device_changed = 1;
        port_setup();
    }

    static void send(ButtonState state, PadButton button) {
        EXPECT_EQ(port1_key_event(state, port1.keyboard_codes[button], INPUT_KEYBOARD, port1), 0);
    }

    // One character per read of $4016, after a strobe.
    static std::string read_pad(int reads = 8) {
        poke({{0x4016, 1}, {0x4016, 0}});
        std::string bits;
        // A read carries 0x40 above the data bit, so 0x41 becomes '1' and 0x40 becomes '0'.
        for (int i = 0; i < reads; ++i) bits += static_cast<char>(peek(0x4016) - 0x40 + '0');
        return bits;
    }
};

TEST_F(Ports, PadShiftsOutItsButtonsAndThenOnes) {
    for (const PadButton button : {PAD_A, PAD_START, PAD_LEFT}) send(BUTTON_PRESSED, button);
    // The order is A, B, Select, Start, Up, Down, Left, Right, which puts the three held buttons
    // at places 1, 4 and 7.
    EXPECT_EQ(read_pad(40), "10010010" + std::string(32, '1'));
    // While the strobe stays high the pad keeps reloading, so A comes back on each read.
    poke(0x4016, 1);
    EXPECT_EQ((Bytes{peek(0x4016), peek(0x4016), peek(0x4017)}), (Bytes{0x41, 0x41, 0x80}));
    EXPECT_EQ(port1_key_event(BUTTON_PRESSED, 0x7B, INPUT_KEYBOARD, port1), 1);
}

TEST_F(Ports, OppositeDirectionsAndTurbo) {
    for (const PadButton button : {PAD_LEFT, PAD_RIGHT, PAD_DOWN, PAD_UP}) send(BUTTON_PRESSED, button);
    // The later direction replaced its opposite, and releasing Right does not bring Left back:
    // only Up, the fifth bit, is left.
    send(BUTTON_RELEASED, PAD_RIGHT);
    EXPECT_EQ(read_pad(), "00001000");

    for (const PadButton button : {PAD_B, PAD_TURBO_B}) send(BUTTON_PRESSED, button);
    for (const PadButton button : {PAD_B, PAD_TURBO_B}) send(BUTTON_RELEASED, button);
    EXPECT_EQ(read_pad(2), "01") << "the turbo has the button";
    send(BUTTON_PRESSED, PAD_TURBO_B);
    EXPECT_EQ(read_pad(2), "00");
}

TEST_F(Ports, DmcFetchJustBeforeAReadLosesABit) {
    send(BUTTON_PRESSED, PAD_B);
    poke({{0x4016, 1}, {0x4016, 0}, {0x4013, 0}});
    // Starts the DMC in the second cycle of LDA $4016, so that its one-byte sample is fetched
    // close to the read of the port.
    mapper_hooks.cpu_cycle = [] {
        if (cpu.cycles_done == 1 && cpu.opcode == 0xAD) apu_register_write(0x4015, 0x10);
    };
    load_program({0xAD, 0x16, 0x40});
    run_instructions(1);
    // A is up and comes first, so an undisturbed read gives 0x40. The fetch has shifted A out, and
    // the CPU gets B.
    EXPECT_EQ(cpu.a, 0x41);
}

// The photodiode sees a square of 16 pixels around the aim, but only of the 17 lines the beam drew last,
// and it needs 64 bright pixels there.
TEST_F(Ports, ZapperSeesOnlyABrightPictureThatTheBeamHasJustDrawn) {
    plug_into_port2(PORT_ZAPPER);
    EXPECT_EQ(peek(0x4017), 0x08) << "aimed nowhere";
    const auto bits_at = [](int column, int row, bool trigger = false, bool turned_away = false) {
        return port_zapper_bits(ppu_screen_rows, {column, row, trigger, turned_away});
    };
    const auto show = [](uint8_t colour, uint8_t mask) {
        // Rendering is off while the palette is filled, because $2007 does not step normally on
        // drawn lines. With all 32 entries alike, the tiles make no difference to the picture.
        poke(0x2001, 0);
        vram_fill(0x3F00, 32, colour);
        run_to(241);
        poke(0x2001, mask);
        run_to(100);  // lines 0..99 are drawn
    };

    show(0x30, 0x0A);
    const struct {
        int column, row;
        bool trigger, turned_away;
        uint8_t bits;
    } cases[] = {
        {100, 90, false, false, 0x00},  // lines 83..97 in sight
        {100, 90, true, false, 0x10},   {100, 90, true, true, 0x18},
        {100, 104, false, false, 0x00},  // 4 lines of 16 pixels
        {100, 105, false, false, 0x08},  // 3 lines
        {100, 50, false, false, 0x08},   // drawn too long ago
        {5, 90, false, false, 0x00},    {250, 90, false, false, 0x00},
        {0, 90, false, false, 0x08},    {256, 90, false, false, 0x08},
        {100, 0, false, false, 0x08},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bits_at(c.column, c.row, c.trigger, c.turned_away), c.bits) << c.row;

    run_to(-1, 100);
    EXPECT_EQ(bits_at(100, 230), 0x08) << "the pre-render line";
    run_to(241, 10);
    EXPECT_EQ(bits_at(100, 230), 0x08) << "in VBlank";
    show(0x30, 0x00);
    EXPECT_EQ(bits_at(100, 90), 0x08) << "rendering off";
    show(0x0F, 0x0A);
    EXPECT_EQ(bits_at(100, 90), 0x08) << "a black picture";
}

}  // namespace
