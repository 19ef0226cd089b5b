/*
 * Exercises the path from an image file to a running cartridge and back to its battery file:
 * hashing, the game database, the loader and the saving of RAM. The tests write images into the
 * test folder, load them and look at the global machine state. cart_load_ines and
 * cart_save_battery return 0 on success and 1 on failure, with a message on stderr. A save goes
 * through a file with .tmp added, which takes the place of the old one when it is complete.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "cartridge/gamedb.h"
#include "support/board_cases.h"

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

std::string put_image(const std::string& name, const Bytes& image) {
    write_file(test_folder() + "/" + name, image);
    return test_folder() + "/" + name;
}

const std::string& battery_path() {
    static const std::string path = test_folder() + "/game.prb";
    return path;
}

TEST(Sha1, PublishedDigests) {
    // The 56-byte text leaves no room for the padding and the length in its 64-byte block and so
    // needs a second one; the million letters go through many.
    const std::pair<std::string, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& [text, expected] : cases) {
        Sha1Digest digest;
        Sha1Hex hex;
        sha1_buffer_hex(Bytes(text.begin(), text.end()), digest, hex);
        EXPECT_STREQ(hex.data(), expected);
    }
}

TEST(GameDatabase, FindsEveryRowOfTheTable) {
    std::ifstream table(TOVAK_SOURCE_DIR "/data/game_database.tsv");
    int rows = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.starts_with('#')) continue;
        std::string digest, variant, quirk, mode;
        int mapper = 0;
        std::istringstream(line) >> digest >> mapper >> variant >> quirk >> mode;
        // Starts at 1 so that the one kind of row that overrides the size, mapper 2 with quirk 6,
        // shows as 16.
        CartridgeInfo info{.prg_16k_count = 1};
        digest.copy(info.prg_sha1_hex.data(), 40);
        ASSERT_TRUE(gamedb_identify_cartridge(info)) << line;
        EXPECT_EQ(info.mapper, mapper);
        EXPECT_EQ(info.variant, variant == "-" ? VARIANT_NONE : std::stoi(variant));
        EXPECT_EQ(info.quirk, quirk == "-" ? QUIRK_NONE : std::stoi(quirk));
        EXPECT_EQ(info.db_mode, mode == "pal" ? DB_MODE_PAL : 0);
        EXPECT_EQ(info.prg_16k_count, mapper == 2 && quirk == "6" ? 16 : 1);
        ++rows;
    }
    // A table that cannot be opened gives no rows and would pass the loop unseen.
    EXPECT_GT(rows, 3000);
}

TEST(Loader, ReadsTheHeaderAndSkipsTheTrainer) {
    Bytes image = ines_image(
        {.mapper = 0xF7, .prg_kb = 64, .chr_kb = 16, .battery = true, .mirroring = MIRROR_FOUR_SCREEN});
    image[6] |= 4;
    // The 512 bytes of trainer sit between the 16-byte header and the PRG; bit 2 in byte 6
    // announces them.
    image.insert(image.begin() + 16, 512, 0xAA);
    put_image("trained.nes", image);
    boot_file(test_folder() + "/trained");
    EXPECT_EQ(cart_info.rom_path.data(), test_folder() + "/trained.nes");
    EXPECT_EQ(cart_info.mapper, 0xF7);
    poke(0x8000, 1);
    EXPECT_EQ(prg_banks(), prg_16k(0, 3)) << "an unknown board runs as mapper 0";
    EXPECT_EQ(chr_banks(), chr_8k(0));
    EXPECT_EQ(nametable_pages(), (std::array{0, 1, 2, 3}));
    EXPECT_EQ(prg_ram.size(), 8 * KB);
}

TEST(Loader, ShortFileIsFilledWithZeros) {
    Bytes image = ines_image({});
    // Leaves 100 bytes of PRG: $8063 is the last one from the file, and what follows, CHR
    // included, reads 0.
    image.resize(16 + 100);
    boot_file(put_image("short.nes", image));
    EXPECT_EQ((Bytes{peek(0x8063), peek(0x8064), vram_peek(0x1000)}), (Bytes{0xFF, 0, 0}));
}

TEST(Loader, FailureLeavesTheRunningGameAlone) {
    std::string too_long = test_folder();
    while (too_long.size() < 1020) too_long += "/.";
    const std::pair<std::string, const char*> cases[] = {
        {test_folder() + "/missing", "Errore caricamento programma.\n"},
        {too_long + "/game.nes", "Errore caricamento programma.\n"},
        {put_image("text.nes", Bytes(100, 'x')), "Formato non riconosciuto.\n"},
        {put_image("empty.nes", {}), "Formato non riconosciuto.\n"},
        {put_image("no-prg.nes", ines_image({.prg_kb = 0})), "Formato non riconosciuto.\n"},
    };
    boot({.battery = true});
    poke(0x6000, 7);
    const Bytes before = save_state();
    for (const auto& [path, message] : cases) {
        CaptureStderr();
        EXPECT_EQ(cart_load_ines(path), 1);
        EXPECT_EQ(GetCapturedStderr(), message);
        EXPECT_TRUE(save_state() == before);
        EXPECT_EQ(machine_reset_kind, RESET_NONE);
        // The running game has battery RAM, so a file here would mean that the failed load had
        // already let it go.
        EXPECT_FALSE(fs::exists(battery_path()));
    }
}

TEST(Loader, AutomaticModeFollowsTheDatabase) {
    boot({.mode = MODE_AUTO});
    EXPECT_EQ(machine_timing.type, MACHINE_NTSC);
    cart_info.db_mode = DB_MODE_PAL;
    EXPECT_EQ(cart_preferred_timing().type, MACHINE_PAL);
    general_settings.mode = MODE_NTSC;
    EXPECT_EQ(cart_preferred_timing().type, MACHINE_NTSC);
}

// Its NOPs run off the end of the ROM and on through the RAM, where anything might be an opcode that halts.
// Without a television system of its own it runs on the one in force, whatever the preferred mode.
TEST(Loader, DummyCartridgeKeepsRunning) {
    boot();
    for (const auto& [timing, preferred] :
         {std::pair{machine_timing_ntsc, MODE_PAL}, std::pair{machine_timing_pal, MODE_NTSC}}) {
        machine_timing = timing;
        boot_file("", preferred);
        EXPECT_EQ(machine_timing.type, timing.type);
        // The ROM is filled with 0xEA, the NOP, so the reset vector reads $EAEA too.
        EXPECT_EQ(cpu.pc, 0xEAEA);
        run_frames(120);
        EXPECT_FALSE(machine_quit_request);
    }
}

TEST(Battery, SurvivesResetsAndRestarts) {
    boot({.battery = true});
    poke(0x7FFF, 0x42);
    reset(RESET_HARD);
    reboot({.battery = true});
    EXPECT_EQ(peek(0x7FFF), 0x42);
    EXPECT_EQ(read_file(battery_path()).size(), 8 * KB);

    // Let go first: the reboot would otherwise write the running cartridge's RAM over the file
    // made here. That file's 100 bytes fill $6000 to $6063, and the rest is 0.
    cart_release();
    write_file(battery_path(), Bytes(100, 9));
    reboot({.battery = true});
    EXPECT_EQ((Bytes{peek(0x6063), peek(0x6064)}), (Bytes{9, 0}));
}

TEST(Battery, StaysBesideItsCartridge) {
    const fs::path home = fs::current_path();
    // The dot in the folder name must not be taken for the start of the file's extension, and the
    // relative path must still lead there after the working directory has changed.
    fs::create_directory(test_folder() + "/v1.0");
    put_image("v1.0/game", ines_image({.battery = true}));
    fs::current_path(test_folder());
    boot_file("v1.0/game");
    fs::current_path(home);
    EXPECT_EQ(cart_save_battery(), 0);
    EXPECT_TRUE(fs::exists(test_folder() + "/v1.0/game.prb"));
}

TEST(Battery, FailedWriteIsReportedAndKeepsTheOldFile) {
    boot({.battery = true});
    ASSERT_EQ(cart_save_battery(), 0);
    poke(0x6000, 1);
    // Room for half of the 8 KB, so the write breaks off in the middle. The old zeros must stay,
    // although $6000 holds 1 by then.
    const FullDisk full(4 * KB);
    CaptureStderr();
    EXPECT_EQ(cart_save_battery(), 1);
    EXPECT_EQ(GetCapturedStderr(), "error on write battery file " + battery_path() + "\n");
    EXPECT_EQ(read_file(battery_path()), Bytes(8 * KB, 0));
    EXPECT_FALSE(fs::exists(battery_path() + ".tmp"));
}

TEST(Battery, OldFileSurvivesAReadOnlyFolderAndAKillMidWrite) {
    boot({.battery = true});
    poke(0x6000, 1);
    ASSERT_EQ(cart_save_battery(), 0);
    Bytes old(8 * KB, 0);
    old[0] = 1;
    poke(0x6000, 2);

    CaptureStderr();
    EXPECT_EQ(save_as_stranger(cart_save_battery), 1);
    EXPECT_EQ(GetCapturedStderr(), "error on write battery file " + battery_path() + "\n");
    EXPECT_EQ(read_file(battery_path()), old);

    // Each kill leaves a .tmp as long as the room it had, and the next round has to cope with that
    // leftover. The old file stays whole because the unfinished data went elsewhere.
    for (const size_t room : {size_t{1}, 4 * KB, 8 * KB - 1}) {
        EXPECT_TRUE(killed_at_size(room, [] { std::ignore = cart_save_battery(); })) << room;
        EXPECT_EQ(read_file(battery_path()), old);
        EXPECT_EQ(read_file(battery_path() + ".tmp").size(), room);
    }
    ASSERT_EQ(cart_save_battery(), 0);
    old[0] = 2;
    EXPECT_EQ(read_file(battery_path()), old);
    EXPECT_FALSE(fs::exists(battery_path() + ".tmp"));
}

TEST(Battery, IsNotWrittenUnlessItWasSetUp) {
    boot();
    write_file(battery_path(), {1, 2, 3});
    // The image announces a battery, but its RAM was not yet filled from the file. Writing it out
    // on release would destroy the save.
    ASSERT_EQ(cart_load_ines(put_image("game.nes", ines_image({.battery = true}))), 0);
    machine_release();  // as when the start-up fails before the board is built
    EXPECT_EQ(read_file(battery_path()), (Bytes{1, 2, 3}));
}

}  // namespace
