// What must hold for every board, whatever a game or a damaged image does to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

// --- The reset button ----------------------------------------------------------------------------------

// The writes that a soft reset amounts to on boards whose registers it clears in part. Every other board
// must come out of it as it went in.
BusWrites writes_of_zero(uint16_t first, int count) {
    BusWrites writes;
    for (int i = 0; i < count; ++i) writes.push_back({static_cast<uint16_t>(first + i), 0});
    return writes;
}

// clang-format off
const std::map<int, BusWrites> soft_reset_as_writes = {
    // The multicart's PRG latch goes back to the menu, 32 KB of bank 0. (The reset keeps the mirroring bit,
    // which this write sets in both runs alike.)
    { 15, {{0x8000, 0}}},
    // chr_reg, which holds the upper-half bit of a 512 KB PRG ROM, is cleared.
    { 16, writes_of_zero(0x8000, 8)},
    {159, writes_of_zero(0x8000, 8)},
    // mapper175_bank, the bank that waits for a read of $FFFC, is cleared.
    {175, {{0xA000, 0}}},
    // The eight CHR registers go back to 0-7, a nibble at a time.
    {183, {{0xB000, 0}, {0xB004, 0}, {0xB008, 1}, {0xB00C, 0}, {0xC000, 2}, {0xC004, 0}, {0xC008, 3}, {0xC00C, 0},
           {0xD000, 4}, {0xD004, 0}, {0xD008, 5}, {0xD00C, 0}, {0xE000, 6}, {0xE004, 0}, {0xE008, 7}, {0xE00C, 0}}},
};
// clang-format on

// Where a window points, in a form that outlives the buffers of one boot: the memory, and the offset in it.
std::pair<int, intptr_t> place(const uint8_t* window) {
    const std::span<const uint8_t> memories[] = {prg_rom.span(), prg_ram.span(), chr_data.span(), ciram,
                                                 cpu_prg_ram};
    for (int i = 0; i < int(std::size(memories)); ++i) {
        const auto& memory = memories[i];
        if (!memory.empty() && window >= memory.data() && window < memory.data() + memory.size()) {
            return {i, window - memory.data()};
        }
    }
    return {-1, reinterpret_cast<intptr_t>(window)};  // a board's own memory, which stays put
}

// All that the cartridge shows the console.
std::vector<std::pair<int, intptr_t>> cartridge_layout() {
    std::vector<std::pair<int, intptr_t>> layout;
    layout.reserve(prg_page.size() + chr_page.size() + nametable_page.size() + 2);
    for (const uint8_t* window : prg_page) layout.push_back(place(window));
    for (const uint8_t* window : chr_page) layout.push_back(place(window));
    for (const uint8_t* window : nametable_page) layout.push_back(place(window));
    layout.push_back(place(prg_ram_page));
    layout.emplace_back(cpu.prg_ram_readable, cpu.prg_ram_writable);
    return layout;
}

// A game's writes to its cartridge, which the reset does not touch: PPU registers are left out, and it
// ends with time enough that the next write is not taken for a second cycle of the same instruction.
void write_to_cartridge(std::mt19937 random, int accesses) {
    for (int i = 0; i < accesses; ++i) {
        const unsigned kind = random() % 16;
        const uint16_t address = random_address(random);
        if (kind == 0) {
            run_cycles(random() % 64);
        } else if (kind < 4) {
            peek(address);
        } else if (address != 0x4014) {
            poke(address, random());
        }
    }
    run_cycles(16);
}

TEST_P(EveryBoard, ASoftResetLeavesTheCartridgeAsItWas) {
    constexpr struct {
        int prg_kb, chr_kb;
    } sizes[] = {{48, 24}, {80, 40}, {16, 8}, {128, 0}, {512, 256}, {32, 0}};
    const auto cleared = soft_reset_as_writes.find(GetParam());
    std::mt19937 random(GetParam() * 7 + 1);
    for (const auto& size : sizes) {
        for (int round = 0; round < 4 && !HasFailure(); ++round) {
            const TestCartridge cartridge{.mapper = GetParam(),
                                          .prg_kb = size.prg_kb,
                                          .chr_kb = size.chr_kb,
                                          .variant = round == 3 ? BoardVariant(random() % 8) : VARIANT_NONE,
                                          .battery = round == 1,
                                          .mode = round == 2 ? MODE_PAL : MODE_NTSC};
            SCOPED_TRACE(testing::Message() << size.prg_kb << "+" << size.chr_kb << " KB, round " << round
                                            << ", variant " << +cartridge.variant);
            const std::mt19937 before(random()), after(random());
            const auto play = [&](bool with_reset) {
                boot(cartridge);
                write_to_cartridge(before, 200);
                if (!with_reset) return;
                reset(RESET_SOFT);
                if (cleared != soft_reset_as_writes.end()) poke(cleared->second);
            };

            play(false);
            if (cleared != soft_reset_as_writes.end()) poke(cleared->second);
            const auto as_it_was = cartridge_layout();
            write_to_cartridge(after, 100);
            const auto without_reset = cartridge_layout();

            play(true);
            EXPECT_EQ(cartridge_layout(), as_it_was) << "the reset moved a window";
            write_to_cartridge(after, 100);
            EXPECT_EQ(cartridge_layout(), without_reset) << "the same writes gave another layout";
        }
    }
}

// --- A state in a new run --------------------------------------------------------------------------------

struct Continuation {
    uint32_t seen;
    std::vector<int16_t> sound;
    std::array<uint8_t, 0x800> ram;
    Bytes prg_ram;
    std::array<uint16_t, 256 * 240> screen;
    std::vector<std::vector<std::pair<int, intptr_t>>> layouts;  // after each few accesses
};

std::vector<int16_t>* heard = nullptr;

Continuation continue_for_a_while(std::mt19937 random) {
    Continuation what{};
    heard = &what.sound;
    audio_set_sink([](int16_t sample) { heard->push_back(sample); }, 44100);
    for (int i = 0; i < 30; ++i) {
        what.seen = what.seen * 31 + misbehave(std::mt19937(random()), 5);
        what.layouts.push_back(cartridge_layout());
    }
    run_frames(2);
    what.seen = what.seen * 31 + misbehave(random, 50);
    audio_set_sink([](int16_t) {}, 44100);
    heard = nullptr;
    std::copy(cpu_ram.begin(), cpu_ram.end(), what.ram.begin());
    what.prg_ram.assign(prg_ram.data(), prg_ram.data() + prg_ram.size());
    std::copy(ppu_screen.begin(), ppu_screen.end(), what.screen.begin());
    what.layouts.push_back(cartridge_layout());
    return what;
}

void expect_same_continuation(const Continuation& expected, const Continuation& actual) {
    EXPECT_EQ(actual.seen, expected.seen) << "the CPU read other values";
    EXPECT_TRUE(actual.ram == expected.ram) << "work RAM differs";
    EXPECT_TRUE(actual.prg_ram == expected.prg_ram) << "PRG RAM differs";
    EXPECT_TRUE(actual.screen == expected.screen) << "the picture differs";
    EXPECT_TRUE(actual.layouts == expected.layouts) << "the windows differ";
    EXPECT_EQ(actual.sound.size(), expected.sound.size());
    const size_t first_difference =
        std::mismatch(actual.sound.begin(), actual.sound.end(), expected.sound.begin(), expected.sound.end())
            .first
        - actual.sound.begin();
    EXPECT_EQ(first_difference, actual.sound.size()) << "the sound differs from sample " << first_difference;
}

// Saved in one run and loaded in another, whose board had been driven elsewhere or not at all, a state
// must go on as it did in the run that saved it.
TEST_P(EveryBoard, AStateGoesOnTheSameInANewRun) {
    constexpr struct {
        int prg_kb, chr_kb;
    } sizes[] = {{48, 24}, {80, 40}, {128, 0}, {256, 128}, {16, 8}, {32, 0}};
    constexpr BoardVariant variants[] = {VARIANT_NONE, 0, 2, 3, 4, 5, 6, 7};
    std::mt19937 random(GetParam() * 13 + 5);
    for (size_t i = 0; i < std::size(variants) && !HasFailure(); ++i) {
        const auto size = sizes[i % std::size(sizes)];
        const TestCartridge cartridge{.mapper = GetParam(),
                                      .prg_kb = size.prg_kb,
                                      .chr_kb = size.chr_kb,
                                      .variant = variants[i],
                                      .battery = i % 3 == 0,
                                      .mode = i % 4 == 3 ? MODE_PAL : MODE_NTSC};
        SCOPED_TRACE(testing::Message()
                     << size.prg_kb << "+" << size.chr_kb << " KB, variant " << +cartridge.variant);
        boot(cartridge);
        misbehave(std::mt19937(random()), 400);
        const Bytes saved = save_state();
        const std::mt19937 later(random());
        const Continuation expected = continue_for_a_while(later);

        for (const bool elsewhere : {false, true}) {
            SCOPED_TRACE(elsewhere ? "loaded after other writes" : "loaded at power-on");
            boot(cartridge);
            if (elsewhere) misbehave(std::mt19937(random()), 400);
            ASSERT_EQ(load_state(saved), 0);
            expect_same_continuation(expected, continue_for_a_while(later));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mappers, EveryBoard, testing::ValuesIn(supported_mappers()),
                         testing::PrintToStringParamName());

}  // namespace
