// The options of tovak-headless that outside checks drive it by, run as the program it is.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "support/console.h"

namespace {

// Counts its resets at $6001 and the frames since the last at $10. In each NMI it puts $5A at the start of
// the nametables and, for each button in the order the pad sends them, counts the frames it was held at
// $30..$37 and keeps the last frame it was held in at $38..$3F.
const Bytes pad_counter{
    0xEE, 0x01, 0x60,              // INC $6001
    0xA9, 0x00, 0x85, 0x10,        // LDA #0, STA $10
    0xA2, 0x0F,                    // LDX #15
    0x95, 0x30, 0xCA, 0x10, 0xFB,  // clear: STA $30,X, DEX, BPL clear
    0xA9, 0x80, 0x8D, 0x00, 0x20,  // $2000 = $80
    0x4C, 0x13, 0x80,              // JMP to itself
    // The NMI handler, at $8016.
    0xE6, 0x10,                                                  // INC $10
    0xA9, 0x20, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20,  // $2006 = $20, $00
    0xA9, 0x5A, 0x8D, 0x07, 0x20,                                // $2007 = $5A
    0xA9, 0x01, 0x8D, 0x16, 0x40, 0xA9, 0x00, 0x8D, 0x16, 0x40,  // strobe
    0xA2, 0x00,                                                  // LDX #0
    0xAD, 0x16, 0x40, 0x29, 0x01, 0xF0, 0x06,                    // button: LDA $4016, AND #1, BEQ next
    0xF6, 0x30, 0xA5, 0x10, 0x95, 0x38,                          // INC $30,X, LDA $10, STA $38,X
    0xE8, 0xE0, 0x08, 0xD0, 0xEE,                                // next: INX, CPX #8, BNE button
    0x40,                                                        // RTI
};

std::string cartridge() {
    Bytes image = ines_image({});
    std::copy(pad_counter.begin(), pad_counter.end(), image.begin() + 16);
    image[16 + 0x7FFA] = 0x16;
    image[16 + 0x7FFB] = 0x80;
    image[16 + 0x7FFC] = 0x00;
    image[16 + 0x7FFD] = 0x80;
    std::string path = test_folder() + "/counter.nes";
    write_file(path, image);
    return path;
}

// The exit status of tovak-headless, with what it wrote to the standard error stream.
std::pair<int, std::string> run_headless(const std::string& arguments) {
    const std::string messages = test_folder() + "/messages";
    const std::string command =
        "'" TOVAK_BINARY_DIR "/tovak-headless' " + arguments + " 2>'" + messages + "'";
    const int status = std::system(command.c_str());
    const Bytes text = read_file(messages);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(text.begin(), text.end())};
}

Bytes dump_after(const std::string& options) {
    const std::string dump = test_folder() + "/dump";
    std::remove(dump.c_str());
    EXPECT_EQ(run_headless("'" + cartridge() + "' " + options + " --dump '" + dump + "'").first, 0);
    return read_file(dump);
}

constexpr size_t RAM_AT_6000 = 2 * KB;
constexpr size_t NAMETABLES = RAM_AT_6000 + 8 * KB;

TEST(Headless, DumpsTheMemoryAfterTheFramesPressesAndResets) {
    // The buttons one after the other, six frames apart, in the order the pad sends them.
    const char* const buttons[] = {"a", "b", "select", "start", "up", "down", "left", "right"};
    std::string presses;
    for (int i = 0; i < 8; ++i) presses += " --press " + std::to_string(10 + 6 * i) + ":" + buttons[i];
    const Bytes dump = dump_after("--frames 70 --reset 4" + presses);
    ASSERT_EQ(dump.size(), 14336U);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(dump[0x30 + i], 5) << buttons[i];
        EXPECT_EQ(dump[0x38 + i] - dump[0x38], 6 * i) << buttons[i];
    }
    EXPECT_EQ(dump[RAM_AT_6000 + 1], 2) << "switched on and reset once";
    EXPECT_EQ(dump[NAMETABLES], 0x5A);
    EXPECT_EQ(dump[NAMETABLES + KB], 0x5A) << "the second window shows the same page";

    const Bytes longer = dump_after("--frames 80 --reset 4 --mode pal");
    ASSERT_EQ(longer.size(), 14336U);
    EXPECT_EQ(longer[0x10], dump[0x10] + 10);
    EXPECT_EQ(longer[0x30], 0);
}

// It leaves as the console does when it meets a halting opcode, and keeps what the game saved.
TEST(Headless, QuitsAtAHaltingOpcodeAndWritesTheBattery) {
    Bytes image = ines_image({.battery = true});
    const Bytes code{0xA9, 0x42, 0x8D, 0x00, 0x60, 0x02};  // LDA #$42, STA $6000, and a halting opcode
    std::copy(code.begin(), code.end(), image.begin() + 16);
    image[16 + 0x7FFC] = 0x00;
    image[16 + 0x7FFD] = 0x80;
    write_file(test_folder() + "/halts.nes", image);
    std::remove((test_folder() + "/halts.prb").c_str());

    EXPECT_EQ(run_headless("'" + test_folder() + "/halts.nes' --frames 100"),
              std::pair(0, std::string("Alert: PC = 8005, CODEOP = 02 \n")));
    const Bytes battery = read_file(test_folder() + "/halts.prb");
    ASSERT_EQ(battery.size(), 8 * KB);
    EXPECT_EQ(battery[0], 0x42);
}

TEST(Headless, SaysWhyItCannotRun) {
    EXPECT_EQ(run_headless("'" + test_folder() + "/missing.nes' --frames 1"),
              std::pair(1, std::string("Errore caricamento programma.\n")));
    const auto [status, usage] = run_headless("'" + cartridge() + "'");
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(usage.starts_with("Usage: tovak-headless CART --frames N")) << usage;
    EXPECT_EQ(run_headless("'" + cartridge() + "' --frames 2 --press 1:fire").first, 1);
}

}  // namespace
