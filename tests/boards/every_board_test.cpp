// What must hold for every board, whatever a game or a damaged image does to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "output/audio.h"
#include "state/timeline.h"
#include "support/console.h"

namespace {

std::vector<int> supported_mappers() {
    std::vector<int> numbers;
    for (int number = 0; number < 256; ++number) {
        if (mapper_is_supported(number)) numbers.push_back(number);
    }
    return numbers;
}

// Addresses lean towards the places where boards decode their registers.
uint16_t random_address(std::mt19937& random) {
    constexpr uint16_t low_registers[] = {0x4010, 0x4100, 0x4200, 0x4800, 0x5000, 0x5010,
                                          0x5100, 0x5110, 0x5120, 0x5200, 0x5800, 0x5C00,
                                          0x5FF0, 0x6000, 0x7EF0, 0x7F00, 0x7FF0};
    constexpr uint16_t offset_masks[] = {0x1, 0x3, 0xF, 0xFF, 0x30, 0xFFF};
    const uint16_t offset = random() & offset_masks[random() % std::size(offset_masks)];
    if (random() % 2) return 0x8000 | (random() & 0x7000) | offset;
    return low_registers[random() % std::size(low_registers)] + random() % 16;
}

// Returns a digest of all that the CPU saw.
uint32_t misbehave(std::mt19937 random, int accesses) {
    uint32_t seen = 0;
    for (int i = 0; i < accesses; ++i) {
        const unsigned kind = random() % 16;
        const uint16_t address = kind < 3 ? 0x2000 + random() % 8 : random_address(random);
        if (kind == 3) {
            run_cycles(random() % 128);
        } else if (kind % 4 == 0) {
            seen = seen * 31 + peek(address);
        } else if (address != 0x4014) {
            poke(address, random());
        }
        seen = seen * 31 + cpu_irq.level;
    }
    return seen;
}

void expect_rom_intact(const TestCartridge& cartridge) {
    const Bytes image = ines_image(cartridge);
    const uint8_t* prg = image.data() + 16;
    EXPECT_TRUE(std::equal(prg, prg + prg_rom.size(), prg_rom.data()));
    if (mapper_state.chr_is_ram) return;
    EXPECT_TRUE(std::equal(prg + prg_rom.size(), image.data() + image.size(), chr_data.data()));
}

// No state holds the moment at which the next sample is due, and the FM synthesizer moves with the samples.
void restart_audio() {
    audio_set_sink([](int16_t) {}, 44100);
}

// The state is saved in the middle of a frame, and the same accesses are made with and without loading it.
void expect_state_to_continue(std::mt19937& random) {
    restart_audio();
    const Bytes saved = save_state();
    ASSERT_FALSE(saved.empty());
    const auto windows = std::tuple(prg_page, prg_ram_page, chr_page, nametable_page);
    timeline_take_backup();
    const std::mt19937 accesses(random());
    const uint32_t seen = misbehave(accesses, 100);
    const Bytes after = save_state();

    timeline_restore_backup();
    restart_audio();
    ASSERT_EQ(load_state(saved), 0);
    EXPECT_EQ(misbehave(accesses, 100), seen);
    EXPECT_TRUE(save_state() == after);

    // A load does not lean on what the machine happens to hold.
    ASSERT_EQ(load_state(saved), 0);
    EXPECT_TRUE(std::tuple(prg_page, prg_ram_page, chr_page, nametable_page) == windows);
    EXPECT_TRUE(save_state() == saved);
}

class EveryBoard : public testing::TestWithParam<int> {
    void SetUp() override { restart_audio(); }
    void TearDown() override { audio_set_sink(nullptr, 44100); }
};

TEST_P(EveryBoard, StaysInBoundsAndContinuesFromAState) {
    constexpr struct {
        int prg_kb, chr_kb;
    } sizes[] = {{16, 0}, {16, 8}, {48, 24}, {32, 0}, {128, 128}, {80, 40}, {256, 0}};
    constexpr BoardVariant variants[] = {
        VARIANT_NONE, VARIANT_NONE, VARIANT_NONE, VARIANT_NONE, 0, 2, 3, 4, 5, 6, 7, 9};
    constexpr GameQuirk quirks[] = {QUIRK_NONE, 0, 3, 8, 9, 10, 100, 101};

    std::mt19937 random(GetParam());
    for (size_t i = 0; i < std::size(variants) && !HasFailure(); ++i) {
        const auto size = sizes[i < 4 ? i : random() % std::size(sizes)];
        const TestCartridge cartridge{.mapper = GetParam(),
                                      .prg_kb = size.prg_kb,
                                      .chr_kb = size.chr_kb,
                                      .variant = variants[i],
                                      .quirk = quirks[random() % std::size(quirks)],
                                      .battery = random() % 2 == 0,
                                      .mode = random() % 4 ? MODE_NTSC : MODE_PAL};
        SCOPED_TRACE(testing::Message()
                     << size.prg_kb << "+" << size.chr_kb << " KB, variant " << +cartridge.variant
                     << ", quirk " << +cartridge.quirk << ", battery " << cartridge.battery);
        boot(cartridge);
        for (const ResetKind kind : {RESET_NONE, RESET_SOFT, RESET_HARD}) {
            if (kind != RESET_NONE) reset(kind);
            ASSERT_TRUE(windows_are_inside_their_memory());
            misbehave(std::mt19937(random()), 300);
            ASSERT_TRUE(windows_are_inside_their_memory());
            if (kind == (i % 2 ? RESET_SOFT : RESET_NONE)) expect_state_to_continue(random);
        }
        expect_rom_intact(cartridge);
    }
}

INSTANTIATE_TEST_SUITE_P(Mappers, EveryBoard, testing::ValuesIn(supported_mappers()),
                         testing::PrintToStringParamName());

}  // namespace
