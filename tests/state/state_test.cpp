#include <gtest/gtest.h>

#include <filesystem>

#include "frontend/gui.h"
#include "state/slots.h"
#include "state/timeline.h"
#include "support/console.h"

namespace {

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr size_t PREVIEW = 16271;
const std::string CORRUPTED = "error on loading state, corrupted file.\n";

// Counts frames in NMI_COUNT and paints the screen in the colour of that count.
void boot_game(const TestCartridge& cartridge = {}) {
    fs::remove_all(test_folder() + "/save");
    boot(cartridge);
    put_ram(NMI_HANDLER, {0xE6, NMI_COUNT, 0xA9, 0x3F, 0x8D, 6,    0x20, 0xA9, 0,    0x8D, 6,    0x20,
                          0xA5, NMI_COUNT, 0x8D, 7,    0x20, 0x8D, 6,    0x20, 0x8D, 6,    0x20, 0x40});
    poke(0x2000, 0x80);
    run_frames(3);
}

std::string slot_file(int slot) { return base_folder + "/save/game.p0" + std::to_string(slot); }

TEST(StateFile, Layout) {
    boot();
    load_program({0xA9, 0x11, 0xA2, 0x22, 0x8E, 0x02, 0x40, 0x8D, 0x00, 0x60});
    run_instructions(4);
    poke({{0x2000, 0x24}, {0x4013, 1}, {0x0000, 0x33}});
    const Bytes file = save_state();
    ASSERT_EQ(file.size(), 139151U);
    EXPECT_EQ(state_slots.preview_offset, PREVIEW);
    EXPECT_EQ(reinterpret_cast<const char*>(&file[4]), test_folder() + "/game.nes");
    const std::pair<size_t, Bytes> fields[] = {
        {0, {1, 0, 0, 0}},        {1089, {0x0A, 0x04, 0xFD, 0x11, 0x22}},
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

TEST(StateFile, CutBeforeThePreviewIsRefusedAndChangesNothing) {
    boot_game({.mapper = 4, .chr_kb = 0, .battery = true});
    const Bytes old = save_state();
    poke({{0x6000, 1}, {0x8000, 0xC6}, {0x8001, 2}, {0xA000, 0}});
    vram_poke(0, 1);
    run_frames(2);
    const Bytes present = save_state();
    const size_t preview = state_slots.preview_offset;

    // Every length where the fields are small, and a sample within the blocks of memory.
    CaptureStderr();
    for (size_t length = 0; length < preview;
         length += (length > 1080 && length < 1510) || length + 100 > preview ? 1 : 61) {
        ASSERT_EQ(load_state(Bytes(old.begin(), old.begin() + length)), 1) << length;
    }
    EXPECT_TRUE(GetCapturedStderr().starts_with(CORRUPTED + CORRUPTED));
    EXPECT_TRUE(save_state() == present);
    EXPECT_EQ(timeline.count, 1);

    const uint16_t colour = pixel(0, 239);
    EXPECT_EQ(load_state(Bytes(old.begin(), old.begin() + preview + 1001)), 0);
    EXPECT_EQ(peek(0x6000), 0);
    EXPECT_EQ(pixel(0, 239), colour);
    EXPECT_EQ(timeline.count, 0);
}

TEST(StateFile, ImpossibleValuesAreRefused) {
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
    } cases[] = {
        {"cycle budget", 1110, 0x80},
        {"dot", 1128, 2},
        {"line", 1130, 2},
        {"fine X", 1131, 8},
        {"visible line", 1132, 241},
        {"line length", 1136, 0},
        {"master clock", 1146, 0x80},
        {"emphasis", 1193, 2},
        {"sprites on the line", 1213, 9},
        {"sprites found", 1214, 9},
        {"sequencer step", 1384, 7},
        {"duty", 1399, 4},
        {"noise period", 1458, 16},
        {"DMC rate", 1487, 16},
        {"PRG RAM flag", 11746, 1},
        {"PRG window", 11752, 1},
        {"CHR RAM flag", 11766, 1},
        {"CHR window", 11771, 0x20},
        {"nametable window", 15899, 0x10},
        {"palette", 15914, 0x40},
        {"secondary OAM entry", 16234, 32},
        {"PRG bank", 16267, 4},
        {"screen value", PREVIEW + 1, 2},
    };
    boot_game();
    const Bytes good = save_state();
    for (const auto& test : cases) {
        Bytes bad = good;
        bad[test.offset] = test.value;
        CaptureStderr();
        EXPECT_EQ(load_state(bad), 1) << test.what;
        EXPECT_EQ(GetCapturedStderr(), CORRUPTED);
        EXPECT_TRUE(save_state() == good) << test.what;
    }
    Bytes foreign = good;
    foreign[4] = foreign[1028] = '?';
    EXPECT_EQ(load_state(foreign), 0) << "the header is not compared";
}

TEST(Slots, SaveScanAndLoad) {
    boot_game();
    for (const unsigned slot : {1, 4}) {
        state_slots.current_slot = slot;
        ASSERT_EQ(state_save_slot(), 0);
        run_frames(1);
    }
    fs::create_directory(slot_file(5));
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

TEST(Slots, PreviewShowsTheSlotOrThePresent) {
    boot_game();
    for (const unsigned slot : {0, 1}) {
        state_slots.current_slot = slot;
        ASSERT_EQ(state_save_slot(), 0);
    }
    Bytes damaged = read_file(slot_file(1));
    damaged.back() = 2;
    write_file(slot_file(1), damaged);
    run_frames(3);
    for (const auto& [slot, colour] : {std::pair{0, 2}, {3, 5}, {0, 2}, {1, 5}}) {
        state_show_preview(slot);
        EXPECT_EQ(pixel(255, 239), colour) << "slot " << slot;
    }
}

TEST(Timeline, RingWrapsShowsRestoresAndDrops) {
    boot_game();
    EXPECT_EQ(timeline.count, 1) << "the first snapshot follows the first frame";
    EXPECT_EQ(timeline.interval, 300U);
    timeline.interval = timeline.frame_counter = 1;
    --timeline.frame_counter;
    run_frames(14);
    EXPECT_EQ(timeline.count, 13);

    const Bytes present = save_state();
    timeline_show_frame(0);
    EXPECT_EQ(pixel(0, 0), 4);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 16);

    timeline_restore(2);
    EXPECT_EQ(cpu_ram[NMI_COUNT], 6);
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
