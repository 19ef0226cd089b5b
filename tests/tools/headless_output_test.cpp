// The picture and sound options of tovak-headless, run as the program it is.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/console.h"
#include "support/sound.h"

namespace {

// Runs a cartridge that shows a red screen and plays 440 Hz. Returns the file that `options` ends in asking
// for.
Bytes output_of(const std::string& options) {
    // $3F00 is the backdrop colour, which fills the screen while rendering is off. Pulse 1 is
    // switched on through $4015 before $4003 is written, as a channel that is off does not load
    // its length counter. Its period is $0FD, or 253.
    const BusWrites writes{{0x2006, 0x3F}, {0x2006, 0x00}, {0x2007, 0x16}, {0x2006, 0x00}, {0x2006, 0x00},
                           {0x4015, 0x01}, {0x4001, 0x08}, {0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0x00}};
    Bytes code{0x2C, 0x02, 0x20, 0x10, 0xFB, 0x2C, 0x02, 0x20, 0x10, 0xFB};  // waits for two VBlanks
    for (const auto& [address, value] : writes) {
        code.insert(code.end(), {0xA9, value, 0x8D, uint8_t(address), uint8_t(address >> 8)});  // LDA, STA
    }
    // The size is taken before the insertion: 10 bytes of waiting and ten writes of 5 bytes make
    // 60, so this jumps to $803C, where it stands itself. That holds while the code stays below
    // 256 bytes.
    code.insert(code.end(), {0x4C, uint8_t(code.size()), 0x80});  // JMP to itself

    Bytes image = ines_image({});
    std::copy(code.begin(), code.end(), image.begin() + 16);
    // The reset vector at $FFFC, low byte first, starts the code at $8000.
    image[16 + 0x7FFC] = 0x00;
    image[16 + 0x7FFD] = 0x80;
    const std::string cartridge = test_folder() + "/tone.nes", output = test_folder() + "/output";
    write_file(cartridge, image);
    // A file left by an earlier case must not pass for this one's.
    std::remove(output.c_str());
    const std::string command =
        "'" TOVAK_BINARY_DIR "/tovak-headless' '" + cartridge + "' " + options + " '" + output + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_file(output);
}

TEST(HeadlessOutput, ScreenshotShowsTheFiltersPicture) {
    const struct {
        std::string options;
        int width, height;
        bool red = true;
    } cases[] = {
        {"", 256, 240},
        {"--filter hq3x", 768, 720},
        {"--filter scale4x --size 2x --palette green", 512, 480, false},
        {"--filter ntsc --overscan on", 556, 448},
        {"--filter bilinear --size 1x", 512, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Bytes file = output_of("--frames 5 " + c.options + " --screenshot");
        const std::string header =
            "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
        ASSERT_EQ(file.size(), header.size() + c.width * c.height * 3);
        EXPECT_EQ(std::string(file.begin(), file.begin() + header.size()), header);
        const uint8_t* rgb = &file[header.size() + (100 * c.width + 100) * 3];
        EXPECT_GT(rgb[c.red ? 0 : 1], rgb[c.red ? 1 : 0] + 40);
    }
}

TEST(HeadlessOutput, WavHoldsTheSoundInTheConsolesOwnTime) {
    const Bytes file = output_of("--frames 20 --wav");
    ASSERT_GT(file.size(), 44U);
    // Little-endian; the three low bytes are enough for files under 16 MB.
    const auto size_at = [&](int at) { return size_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16); };
    EXPECT_EQ(std::memcmp(&file[0], "RIFF", 4), 0);
    EXPECT_EQ(size_at(4), file.size() - 8);
    // Format 1 (PCM), one channel, $AC44 = 44100 samples and $15888 = 88200 bytes a second, 2
    // bytes a sample, 16 bits.
    EXPECT_EQ(std::memcmp(&file[8],
                          "WAVEfmt \x10\0\0\0\1\0\1\0\x44\xAC\0\0\x88\x58\1\0\2\0\x10\0"
                          "data",
                          32),
              0);
    EXPECT_EQ(size_at(40), file.size() - 44);

    std::vector<int16_t> samples((file.size() - 44) / 2);
    std::memcpy(samples.data(), &file[44], samples.size() * 2);
    EXPECT_NEAR(samples.size(), 20 * 44100 / 60.1, 100);
    // The tone starts after two VBlanks, roughly 1500 samples in, and pitch_of should see nothing
    // but the steady wave.
    samples.erase(samples.begin(), samples.begin() + 4000);
    // A pulse wave takes 16 * (period + 1) CPU cycles, here 4064, which makes about 440.4 Hz.
    EXPECT_NEAR(pitch_of(samples), CPU_HZ / (16 * 254), 0.2);
}

}  // namespace
