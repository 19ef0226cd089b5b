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
        for (int i = 0; i < reads; ++i) bits += static_cast<char>(peek(0x4016) - 0x40 + '0');
        return bits;
    }
};

TEST_F(Ports, PadShiftsOutItsButtonsAndThenOnes) {
    for (const PadButton button : {PAD_A, PAD_START, PAD_LEFT}) send(BUTTON_PRESSED, button);
    EXPECT_EQ(read_pad(40), "10010010" + std::string(32, '1'));
    poke(0x4016, 1);
    EXPECT_EQ((Bytes{peek(0x4016), peek(0x4016), peek(0x4017)}), (Bytes{0x41, 0x41, 0x80}));
    EXPECT_EQ(port1_key_event(BUTTON_PRESSED, 0x7B, INPUT_KEYBOARD, port1), 1);
}

TEST_F(Ports, OppositeDirectionsAndTurbo) {
    for (const PadButton button : {PAD_LEFT, PAD_RIGHT, PAD_DOWN, PAD_UP}) send(BUTTON_PRESSED, button);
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
    mapper_hooks.cpu_cycle = [] {
        if (cpu.cycles_done == 1 && cpu.opcode == 0xAD) apu_register_write(0x4015, 0x10);
    };
    load_program({0xAD, 0x16, 0x40});
    run_instructions(1);
    EXPECT_EQ(cpu.a, 0x41);
}

}  // namespace
