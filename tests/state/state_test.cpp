/*
 * Checks that a machine's state survives the trip through a file, a save slot and the timeline of
 * snapshots, and that a damaged file is refused without a trace. Typically a test boots a small
 * cartridge, takes the state's bytes with save_state, cuts or alters them, loads them and saves
 * once more; equal bytes then stand for an equal machine. The machine, `state_slots`, `timeline`
 * and `base_folder` are globals that outlive a test, so the tests that look at them boot a
 * cartridge of their own first. One test runs the headless program in separate processes instead.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <tuple>

#include "cartridge/mapper.h"
#include "frontend/gui.h"
#include "output/audio.h"
#include "state/slots.h"
#include "state/timeline.h"
#include "support/console.h"

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Where the picture starts for the default cartridge, which has no `prg_ram`, CHR RAM or board
// block. Any of these moves the picture further back, and then only `state_slots.preview_offset`
// tells the place.
constexpr size_t PREVIEW = 16271;
const std::string CORRUPTED = "error on loading state, corrupted file.\n";

// Counts frames in NMI_COUNT and paints the screen in the colour of that count.
void boot_game(const TestCartridge& cartridge = {}) {
    // Slot files left by an earlier test would otherwise turn up as used slots.
    fs::remove_all(test_folder() + "/save");
    boot(cartridge);
    // Counts, points $2006 at palette entry $3F00 and writes the count there, then writes the
    // count twice to $2006, which moves the address out of the palette again ($0202 for a count of
    // 2). This has to follow boot, whose reset puts a plainer handler at the same place.
    put_ram(NMI_HANDLER, {0xE6, NMI_COUNT, 0xA9, 0x3F, 0x8D, 6,    0x20, 0xA9, 0,    0x8D, 6,    0x20,
                          0xA5, NMI_COUNT, 0x8D, 7,    0x20, 0x8D, 6,    0x20, 0x8D, 6,    0x20, 0x40});
    // Bit 7 of $2000 lets VBlank raise the NMI. The three frames leave the count at 2, and the
    // numbers in the tests below build on that: a slot saved right away holds colour 2, one saved
    // a frame later holds 3.
    poke(0x2000, 0x80);
    run_frames(3);
}

// Follows the name of the image, game.nes, and takes a single digit, since the zero before it is
// fixed.
std::string slot_file(int slot) { return base_folder + "/save/game.p0" + std::to_string(slot); }

TEST(StateFile, Layout) {
    boot();
    // LDA #$11, LDX #$22, STX $4002, STA $6000. These are ten bytes, so the program counter ends
    // at $040A, which is expected at offset 1089 with the stack pointer, A and X after it.
    load_program({0xA9, 0x11, 0xA2, 0x22, 0x8E, 0x02, 0x40, 0x8D, 0x00, 0x60});
    run_instructions(4);
    // $24 in $2000 selects sprites of 16 lines and an address step of 32, the last two values
    // expected from offset 1183. A 1 in $4013 means a sample of 1 * 16 + 1 = 17 bytes, expected at
    // 1494.
    poke({{0x2000, 0x24}, {0x4013, 1}, {0x0000, 0x33}});
    const Bytes file = save_state();
    // 16271 bytes of fields and 256 * 240 pixels of two bytes each.
    ASSERT_EQ(file.size(), 139151U);
    EXPECT_EQ(state_slots.preview_offset, PREVIEW);
    EXPECT_EQ(reinterpret_cast<const char*>(&file[4]), test_folder() + "/game.nes");
    // Numbers are stored low byte first. The CPU's 2 KB of RAM start at 1506, so the byte written
    // to $6000 stands at 1506 + 2048 = 3554; the second PRG window, at 11754, is kept as its
    // offset $2000 in the ROM.
    const std::pair<size_t, Bytes> fields[] = {
        {0, {2, 0, 0, 0}},        {1089, {0x0A, 0x04, 0xFD, 0x11, 0x22}},
        {1129, {21, 0}},          {1183, {0x24, 0, 16, 32}},
        {1393, {0x22, 0, 0, 0}},  {1494, {17, 0}},
        {1506, {0x33}},           {3554, {0x11}},
        {11754, {0, 0x20, 0, 0}}, {16266, {0, 0, 1, 2, 3}},
        {139149, {0x0D, 0}},
    };
    for (const auto& [offset, bytes] : fields) {
        EXPECT_EQ(Bytes(&file[offset], &file[offset] + bytes.size()), bytes) << "at " << offset;
    }
}

// The board's block, then the MMC3 counter's record, stand right before the picture.
TEST(StateFile, BoardBlockAndCounterRecordComeBeforeThePreview) {
    boot({.mapper = 4});
    // Selects register 6, sets the latch to $5A, asks for a reload and enables the IRQ. Rendering
    // is off, so nothing clocks the counter: it stays 0 and the reload stays pending.
    poke({{0x8000, 0x06}, {0xC000, 0x5A}, {0xC001, 0}, {0xE001, 0}});
    const Bytes file = save_state();
    const size_t board = board_block_offset();
    ASSERT_EQ(state_slots.preview_offset, board + 4 + 13);
    ASSERT_EQ(file.size(), state_slots.preview_offset + 122880);
    // reserved, bank select, PRG mode, CHR mode; then present, delay threshold, counter, latch, reload,
    // enabled
    EXPECT_EQ(Bytes(&file[board], &file[board + 10]), (Bytes{0, 6, 0, 0, 1, 0, 0, 0x5A, 1, 1}));
}

// The refused loads follow one another without a new boot, so a trace left by any of them would
// still be there in the one comparison with `present` at the end.
TEST(StateFile, CutBeforeThePreviewIsRefusedAndChangesNothing) {
    boot_game({.mapper = 4, .chr_kb = 0, .battery = true});
    const Bytes old = save_state();
    // RAM, bank registers, mirroring and CHR RAM now differ from `old`, so that a load which gave
    // up halfway would show in whichever block it had already replaced.
    poke({{0x6000, 1}, {0x8000, 0xC6}, {0x8001, 2}, {0xA000, 0}});
    vram_poke(0, 1);
    run_frames(2);
    const Bytes present = save_state();
    const size_t preview = state_slots.preview_offset;

    // Every length where the fields are small, and a sample within the blocks of memory.
    CaptureStderr();
    // Goes byte by byte below 1510 and within the last 450 bytes before the picture, and in steps
    // of 61 between them, which keeps the number of loads down.
    for (size_t length = 0; length < preview; length += length < 1510 || length + 450 > preview ? 1 : 61) {
        ASSERT_EQ(load_state(Bytes(old.begin(), old.begin() + length)), 1) << length;
    }
    EXPECT_TRUE(GetCapturedStderr().starts_with(CORRUPTED + CORRUPTED));
    EXPECT_TRUE(save_state() == present);
    // The snapshot taken after the first frame is still there: only a load that succeeds empties
    // the timeline, as the next one does.
    EXPECT_EQ(timeline.count, 1);

    const uint16_t colour = pixel(0, 239);
    EXPECT_EQ(load_state(Bytes(old.begin(), old.begin() + preview + 1001)), 0);
    EXPECT_EQ(peek(0x6000), 0);
    EXPECT_EQ(pixel(0, 239), colour);
    EXPECT_EQ(timeline.count, 0);

    // The same for a board block that only the picture follows.
    boot_game({.mapper = 1});
    const Bytes mmc1 = save_state();
    CaptureStderr();
    // Starts with the block missing altogether and ends one byte short of its full length.
    for (size_t length = board_block_offset(); length < state_slots.preview_offset; ++length) {
        EXPECT_EQ(load_state(Bytes(mmc1.begin(), mmc1.begin() + length)), 1) << length;
    }
    GetCapturedStderr();
}

TEST(StateFile, AWindowOnOtherMemoryIsWrittenAsZeroAndRepointedByTheBoard) {
    boot({.mapper = 69, .prg_kb = 128, .battery = true});
    poke({{0x8000, 8}, {0xA000, 3}});  // PRG ROM bank 3 at $6000, in place of the RAM
    ASSERT_EQ(peek(0x6000), 3);
    const Bytes file = save_state();
    ASSERT_FALSE(file.empty());
    constexpr size_t RAM_PAGE_OFFSET = 11746 + 4 + 8192;
    // A window is stored as an offset into its own memory, and one that points into PRG ROM has no
    // offset within PRG RAM. Zero stands in its place, and the board's registers have to tell the
    // load where the window belongs.
    EXPECT_EQ(Bytes(&file[RAM_PAGE_OFFSET], &file[RAM_PAGE_OFFSET + 4]), Bytes(4, 0));

    // Command 8 is still selected, so this write alone moves the window. The 3 read after the
    // load, which is the first byte of ROM bank 3, can then only come from a window that the load
    // has set again.
    poke(0xA000, 0xC0);  // the RAM
    ASSERT_EQ(load_state(file), 0);
    EXPECT_EQ(peek(0x6000), 3);
}

TEST(StateFile, ImpossibleValuesAreRefused) {
    // The offsets hold for the default cartridge only. Often a single higher byte makes a number
    // impossible: a 1 at 11752 is the third byte of the first PRG window and turns offset 0 into
    // $10000, past the end of 32 KB of ROM.
    const struct {
        const char* what;
        size_t offset;
        Bytes values;
    } cases[] = {
        {"version not yet written", 0, {3}},
        {"version 0", 0, {0}},
        {"cycle budget", 1110, {0x80}},
        {"dot", 1128, {2}},
        {"line", 1130, {2}},
        {"fine X", 1131, {8}},
        {"visible line", 1132, {241}},
        {"line length", 1136, {0}},
        {"master clock", 1146, {0x80}},
        {"emphasis", 1193, {2}},
        {"sprites on the line", 1213, {9}},
        {"sprites found", 1214, {9}},
        {"sprite being fetched", 1215, {9}},
        {"secondary entry on the latch", 1218, {8}},
        {"sequencer step", 1384, {7}},
        {"sequencer countdown", 1387, {0, 0}},
        {"duty", 1399, {4}},
        {"triangle step", 1455, {32}},
        {"noise period", 1458, {16}},
        {"DMC rate", 1487, {16}},
        {"DMC timer", 1481, {0, 0}},
        {"OAM DMA stage", 1505, {4}},
        {"PRG RAM flag", 11746, {1}},
        {"PRG window", 11752, {1}},
        {"CHR RAM flag", 11766, {1}},
        {"CHR window", 11771, {0x20}},
        {"nametable window", 15899, {0x10}},
        {"palette", 15914, {0x40}},
        {"secondary OAM entry", 16234, {32}},
        {"PRG bank", 16267, {4}},
        {"mirroring", 16266, {6}},
        {"screen value", PREVIEW + 1, {2}},
    };
    boot_game();
    const Bytes good = save_state();
    for (const auto& test : cases) {
        // Starts from the good file again each time, so that one wrong value alone causes the
        // refusal.
        Bytes bad = good;
        std::copy(test.values.begin(), test.values.end(), &bad[test.offset]);
        CaptureStderr();
        EXPECT_EQ(load_state(bad), 1) << test.what;
        EXPECT_EQ(GetCapturedStderr(), CORRUPTED);
        EXPECT_TRUE(save_state() == good) << test.what;
    }
    Bytes foreign = good;
    foreign[4] = foreign[1028] = '?';
    EXPECT_EQ(load_state(foreign), 0) << "the header is not compared";
    Bytes older = good;
    older[0] = 1;
    EXPECT_EQ(load_state(older), 0) << "a board without a block reads version 1 as it is";
}

// Every board, after a load that its hook took in whole and that was refused only then, at the picture.
class RefusedLoad : public testing::TestWithParam<int> {
protected:
    // Samples are produced but thrown away. TearDown takes the sink out again, so that later tests
    // do not inherit it.
    void SetUp() override {
        audio_set_sink([](int16_t) {}, 44100);
    }
    void TearDown() override { audio_set_sink(nullptr, 44100); }
};

// Register writes in the places where boards decode them.
void write_registers(uint32_t seed) {
    // The standard fixes the sequence of this generator, so a seed stands for the same 200 writes
    // in every run. The test below relies on that when it replays seed 3.
    std::mt19937 random(seed);
    for (int i = 0; i < 200; ++i) {
        // Two writes in three go to $8000-$F003 with only bits 0, 1 and 12 to 14 varying, such as
        // $A001; the others fall anywhere from $4020 to $7FFF.
        const uint16_t address = random() % 3 ? 0x8000 | (random() & 0x7003) : 0x4020 + random() % 0x3FE0;
        poke(address, random());
    }
}

TEST_P(RefusedLoad, LeavesTheBoardAsItWas) {
    // Odd mapper numbers get CHR RAM and even ones CHR ROM, so that both kinds pass through the
    // loads.
    boot_game({.mapper = GetParam(), .prg_kb = 128, .chr_kb = GetParam() % 2 ? 0 : 64, .battery = true});
    write_registers(1);
    run_frames(1);
    Bytes other = save_state();
    ASSERT_FALSE(other.empty());
    write_registers(2);
    run_frames(1);
    const Bytes present = save_state();
    // The windows are pointers, compared here directly besides their offsets in the file.
    const auto windows = std::tuple(prg_page, prg_ram_page, chr_page, nametable_page);

    // The high byte of the first pixel. Everything before the picture is intact, so the board has
    // taken in the other state by the time the load is refused.
    other[state_slots.preview_offset + 1] = 0xFF;
    CaptureStderr();
    EXPECT_EQ(load_state(other), 1);
    EXPECT_EQ(GetCapturedStderr(), CORRUPTED);
    EXPECT_TRUE(save_state() == present);
    EXPECT_TRUE(std::tuple(prg_page, prg_ram_page, chr_page, nametable_page) == windows);

    // What the file does not hold, such as what a hook derives from its fields, shows in what follows.
    audio_set_sink([](int16_t) {}, 44100);
    // Goes on straight after the refused load, then does the same from a good load of `present`.
    // The sink is set at the same point of both runs, so they differ only in what the refused load
    // may have left behind.
    write_registers(3);
    run_frames(2);
    const Bytes went_on = save_state();
    ASSERT_EQ(load_state(present), 0);
    audio_set_sink([](int16_t) {}, 44100);
    write_registers(3);
    run_frames(2);
    EXPECT_TRUE(save_state() == went_on);
}

std::vector<int> supported_mappers() {
    std::vector<int> numbers;
    // iNES mapper numbers, as ines_image writes them, have eight bits. The list is made when the
    // tests are registered, before any of them boots a machine.
    for (int number = 0; number < 256; ++number) {
        if (mapper_is_supported(number)) numbers.push_back(number);
    }
    return numbers;
}

INSTANTIATE_TEST_SUITE_P(Mappers, RefusedLoad, testing::ValuesIn(supported_mappers()),
                         testing::PrintToStringParamName());

// tovak-headless on the demo cartridge; returns its exit status.
int run_demo(const std::string& options) {
    const std::string command =
        "'" TOVAK_BINARY_DIR "/tovak-headless' '" TOVAK_BINARY_DIR "/demo.nes' " + options;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StateFile, ContinuesInAFreshProcess) {
    const std::string folder = test_folder() + "/";
    const std::string state = folder + "at100.state";
    ASSERT_EQ(run_demo("--frames 160 --press 90:right --press 120:a --save-state 100:" + state + " --dump "
                       + folder + "straight.dump --screenshot " + folder + "straight.ppm"),
              0);
    ASSERT_EQ(read_file(state).size(), 139151U);
    // Frame 0 here is frame 100 of the first run, so the press at 120 becomes 20 and 60 frames
    // reach the same end. The press at 90 came before the save and has to be contained in the
    // state.
    ASSERT_EQ(run_demo("--frames 60 --press 20:a --load-state 0:" + state + " --dump " + folder
                       + "loaded.dump --screenshot " + folder + "loaded.ppm"),
              0);
    EXPECT_TRUE(read_file(folder + "straight.dump") == read_file(folder + "loaded.dump"));
    EXPECT_TRUE(read_file(folder + "straight.ppm") == read_file(folder + "loaded.ppm"));

    Bytes corrupted = read_file(state);
    corrupted.resize(PREVIEW - 1);
    write_file(folder + "cut.state", corrupted);
    // A cut file, a missing file and a missing folder must each end the program with status 1. The
    // last run loads what it saved one frame earlier.
    const std::pair<std::string, int> runs[] = {
        {"--load-state 3:" + folder + "cut.state", 1},
        {"--load-state 3:" + folder + "missing.state", 1},
        {"--save-state 3:" + folder + "missing/x.state", 1},
        {"--save-state 3:" + folder + "fine.state --load-state 4:" + folder + "fine.state", 0},
    };
    for (const auto& [options, status] : runs) {
        EXPECT_EQ(run_demo("--frames 5 " + options + " 2>/dev/null"), status) << options;
    }
}

TEST(Slots, SaveScanAndLoad) {
    boot_game();
    for (const unsigned slot : {1, 4}) {
        state_slots.current_slot = slot;
        ASSERT_EQ(state_save_slot(), 0);
        run_frames(1);
    }
    // A folder with a slot's name must not count as a saved state.
    fs::create_directory(slot_file(5));
    // Slot 2 is empty, so the scan moves on to slot 4; slot 1 is in use and stays chosen. The loop
    // ends on slot 1, whose file was saved at a count of 2, while slot 4 holds 3.
    for (const auto& [last, chosen] : {std::pair{2U, 4U}, {1U, 1U}}) {
        state_slots.current_slot = last;
        state_scan_slots();
        EXPECT_EQ(state_slots.current_slot, chosen);
    }
    EXPECT_EQ(state_slots.used, (std::array<uint8_t, 6>{0, 1, 0, 0, 1, 0}));
    ASSERT_EQ(state_load_slot(), 0);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 2);

    state_slots.current_slot = 0;
    CaptureStderr();
    EXPECT_EQ(state_load_slot(), 1);
    EXPECT_EQ(GetCapturedStderr(), "error on load state\n");
}

TEST(Slots, FailedSaveKeepsTheOldFile) {
    boot_game();
    state_slots.current_slot = 0;
    ASSERT_EQ(state_save_slot(), 0);
    const Bytes old = read_file(slot_file(0));
    run_frames(1);
    // One byte less than the 139151 of a whole file. Slot 0 has a file to lose and slot 1 has
    // none, so the test sees both that nothing is overwritten and that nothing new appears.
    const FullDisk full(139150);
    for (const unsigned slot : {0, 1}) {
        state_slots.current_slot = slot;
        CaptureStderr();
        EXPECT_EQ(state_save_slot(), 1);
        EXPECT_EQ(GetCapturedStderr(), "error on write save state\n");
    }
    EXPECT_TRUE(read_file(slot_file(0)) == old);
    EXPECT_EQ(state_slots.used, (std::array<uint8_t, 6>{1}));
    EXPECT_FALSE(fs::exists(slot_file(1)));
}

TEST(Slots, OldFileSurvivesAReadOnlyFolderAndAKillMidWrite) {
    boot_game();
    state_slots.current_slot = 0;
    ASSERT_EQ(state_save_slot(), 0);
    const Bytes old = read_file(slot_file(0));
    const uint8_t saved_frames = cpu_ram[NMI_COUNT];
    run_frames(1);

    CaptureStderr();
    const int failures = save_as_stranger([] {
        int count = 0;
        for (const unsigned slot : {0, 1}) {
            state_slots.current_slot = slot;
            count += state_save_slot();
        }
        return count;
    });
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(GetCapturedStderr(), "error on write save state\nerror on write save state\n");
    EXPECT_FALSE(fs::exists(slot_file(1)));

    state_slots.current_slot = 0;
    // Cuts the write after the first byte, where the fields end, and one byte before the end. What
    // was written stays behind under the .tmp name, so the slot's own file is untouched.
    for (const size_t room : {size_t{1}, PREVIEW, old.size() - 1}) {
        EXPECT_TRUE(killed_at_size(room, [] { std::ignore = state_save_slot(); })) << room;
        EXPECT_EQ(read_file(slot_file(0) + ".tmp").size(), room);
    }
    EXPECT_TRUE(read_file(slot_file(0)) == old);
    // The .tmp file left by the last kill does not count as a slot.
    state_scan_slots();
    EXPECT_EQ(state_slots.used, (std::array<uint8_t, 6>{1}));
    ASSERT_EQ(state_load_slot(), 0);
    EXPECT_EQ(cpu_ram[NMI_COUNT], saved_frames);

    run_frames(1);
    // A leftover .tmp file must not stand in the way of the next save, which replaces the slot's
    // file and leaves no .tmp behind.
    ASSERT_EQ(state_save_slot(), 0);
    EXPECT_EQ(read_file(slot_file(0)).size(), old.size());
    EXPECT_FALSE(fs::exists(slot_file(0) + ".tmp"));
    ASSERT_EQ(state_load_slot(), 0);
    EXPECT_EQ(cpu_ram[NMI_COUNT], saved_frames + 1);
}

// As when a save run by another user was killed: its temporary file is not ours to write.
TEST(Slots, ATemporaryFileLeftByAnotherUserDoesNotBlockTheSave) {
    if (!is_superuser()) GTEST_SKIP() << "only the superuser can save as another user";
    boot_game();
    state_slots.current_slot = 0;
    fs::create_directory(base_folder + "/save");
    // Whether a file may be removed or renamed depends on the permissions of its folder, not on
    // its own. This is what allows the other user to get past a .tmp file that he cannot write.
    fs::permissions(base_folder + "/save", fs::perms::all);
    write_file(slot_file(0) + ".tmp", {1, 2, 3});
    EXPECT_EQ(save_as_stranger(state_save_slot), 0);
    EXPECT_EQ(read_file(slot_file(0)).size(), PREVIEW + 256 * 240 * 2);
    EXPECT_FALSE(fs::exists(slot_file(0) + ".tmp"));
}

TEST(Slots, APathThatDoesNotFitIsRefusedNotCutShort) {
    boot_game();
    // The destructor puts the folder back even when an ASSERT leaves the test early; later tests
    // find their slots through it.
    const struct KeepBaseFolder {
        std::string home = base_folder;
        ~KeepBaseFolder() { base_folder = home; }
    } keep;
    const size_t name = std::string("/save/game.p00").size();
    // Base folders whose slot paths take 511 and 512 characters.
    for (const size_t length : {511, 512}) {
        SCOPED_TRACE(length);
        std::string folder = test_folder() + "/deep";
        // Adds folders of at most 200 characters, since file systems limit the length of a single
        // name. For 511, a start of 60 characters grows to 261, 462 and then 497, to which the 14
        // of the slot's name are added.
        while (folder.size() + name < length)
            folder += '/' + std::string(std::min<size_t>(length - name - folder.size() - 1, 200), 'd');
        fs::create_directories(folder);
        base_folder = folder;
        state_slots.current_slot = 0;
        CaptureStderr();
        const int saved = state_save_slot();
        const int loaded = state_load_slot();
        state_scan_slots();
        const std::string errors = GetCapturedStderr();
        const std::string path = folder + "/save/game.p00";
        ASSERT_EQ(path.size(), length);
        if (length == 511) {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(errors, "");
            EXPECT_TRUE(fs::is_regular_file(path));
            EXPECT_EQ(state_slots.used[0], 1);
        } else {
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(loaded, 1);
            EXPECT_EQ(errors, "error on write save state\nerror on load state\n");
            EXPECT_TRUE(fs::is_empty(folder + "/save")) << "nothing is written under a shortened name";
            // A complete file at the long path, which the scan still has to pass over.
            write_file(path, save_state());
            state_scan_slots();
            EXPECT_EQ(state_slots.used[0], 0);
        }
    }
}

TEST(Slots, PreviewShowsTheSlotOrThePresent) {
    boot_game();
    for (const unsigned slot : {0, 1}) {
        state_slots.current_slot = slot;
        ASSERT_EQ(state_save_slot(), 0);
    }
    Bytes damaged = read_file(slot_file(1));
    // The high byte of the last pixel, which makes its value at least 512, beyond what a pixel can
    // hold.
    damaged.back() = 2;
    write_file(slot_file(1), damaged);
    run_frames(3);
    // The frames have brought the present to colour 5. Slot 3 is empty and slot 1 is damaged, so
    // both show the present, and each comes right after slot 0, whose picture would be seen if it
    // were left standing.
    for (const auto& [slot, colour] : {std::pair{0, 2}, {3, 5}, {0, 2}, {1, 5}}) {
        state_show_preview(slot);
        EXPECT_EQ(pixel(255, 239), colour) << "slot " << slot;
    }
}

// A file written before a board's block grew shows its own picture, and loads.
TEST(Slots, AFileOfTheFirstVersionShowsItsPictureAndLoads) {
    constexpr size_t FME7_BLOCK = 37, FME7_BLOCK_BEFORE_ITS_SOUND = 12;
    boot_game({.mapper = 69});
    state_slots.current_slot = 0;
    ASSERT_EQ(state_save_slot(), 0);
    const Bytes newer = read_file(slot_file(0));
    ASSERT_EQ(newer.size(), board_block_offset() + FME7_BLOCK + sizeof ppu_screen);
    // 37 - 12 = 25 bytes, taken out at offset 12 of the block.
    const size_t added = FME7_BLOCK - FME7_BLOCK_BEFORE_ITS_SOUND;
    write_file(slot_file(1), state_as_version1(newer, FME7_BLOCK_BEFORE_ITS_SOUND, added));
    state_scan_slots();
    run_frames(3);
    // The picture starts 25 bytes earlier in slot 1 than in slot 0. Switching back and forth shows
    // that the place is worked out for each file and not kept from the one before.
    for (const auto& [slot, colour] : {std::pair{1, 2}, {0, 2}, {1, 2}}) {
        state_show_preview(slot);
        EXPECT_EQ(pixel(255, 239), colour) << "slot " << slot;
    }
    state_slots.current_slot = 1;
    ASSERT_EQ(state_load_slot(), 0);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 2);
}

TEST(Timeline, RingWrapsShowsRestoresAndDrops) {
    boot_game();
    EXPECT_EQ(timeline.count, 1) << "the first snapshot follows the first frame";
    EXPECT_EQ(timeline.interval, 300U);
    // Together with the next line this leaves an interval of 1 and a counter of 0, so that each
    // frame from here on takes a snapshot.
    timeline.interval = timeline.frame_counter = 1;
    --timeline.frame_counter;
    run_frames(14);
    // The 14 frames bring the count from 2 to 16. The ring keeps the last 13 snapshots, so number
    // 0 holds 16 - 12 = 4 and number 2 holds 6.
    EXPECT_EQ(timeline.count, 13);

    const Bytes present = save_state();
    timeline_show_frame(0);
    EXPECT_EQ(pixel(0, 0), 4);
    // Showing a snapshot changes the screen only; the machine stays at 16.
    EXPECT_EQ(cpu_ram[NMI_COUNT], 16);

    timeline_restore(2);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 6);
    // Restoring number 2 drops the snapshots after it. Ten more frames lead from 6 back to 16 and
    // fill the ring to 3 + 10 = 13, so number 0 is still the one with 4.
    EXPECT_EQ(timeline.count, 3);
    run_frames(10);
    EXPECT_TRUE(save_state() == present);
    timeline_restore(0);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 4);

    reset(RESET_SOFT);
    EXPECT_EQ(timeline.count, 0);
    EXPECT_EQ(timeline.interval, 5U * 57);
}

}  // namespace
