/*
 * Runs the demo cartridge on an NTSC and a PAL console and checks its picture, its answer to the
 * pad and its sound. Each test starts from a new boot, a few frames in. The helpers read the
 * global screen at the moment they are called, so a test copies the earlier state before it runs
 * on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/apu.h"
#include "core/ports.h"
#include "support/console.h"

namespace {

constexpr uint16_t BALLOON_GREEN = 0x2A;
constexpr int PANEL_LINES = 64;
constexpr int START_UP_FRAMES = 8;

class Demo : public testing::TestWithParam<ModeSetting> {
protected:
    void SetUp() override {
        boot_file(TOVAK_BINARY_DIR "/demo.nes", GetParam());
        run_frames(START_UP_FRAMES);
    }
};

std::vector<uint16_t> panel() {
    return {ppu_screen.begin(), ppu_screen.begin() + PANEL_LINES * SCREEN_WIDTH};
}

// How far to the left a line has moved since `before`: the best fit, since sprites cover some of it.
int scrolled(const Screen& before, int y) {
    // Counts the matching pixels for shifts of 0 to 31. A pixel now at x was at x + shift before,
    // wrapping at the screen's edge. On a tie the smallest shift wins, so a line of one colour
    // gives 0.
    std::array<int, 32> matches{};
    for (size_t shift = 0; shift < matches.size(); ++shift) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            matches[shift] += pixel(x, y) == before[y * SCREEN_WIDTH + (x + shift) % SCREEN_WIDTH];
        }
    }
    return static_cast<int>(std::ranges::max_element(matches) - matches.begin());
}

// The first green pixel, as an index into the screen.
ptrdiff_t balloon() { return std::ranges::find(ppu_screen, BALLOON_GREEN) - ppu_screen.begin(); }

void hold(PadButton button, int frames) {
    port1.buttons[button] = BUTTON_PRESSED;
    run_frames(frames);
    port1.buttons[button] = BUTTON_RELEASED;
    run_frames(2);
}

TEST_P(Demo, PanelHoldsStillWhileEachLayerScrollsAtItsOwnSpeed) {
    const Screen before = ppu_screen;
    const auto first_panel = panel();
    // A blank panel would hold still too, so this one must show at least four colours.
    ASSERT_GT(std::set(first_panel.begin(), first_panel.end()).size(), 3U);
    for (int frame = 0; frame < 16; ++frame) {
        run_frames(1);
        ASSERT_TRUE(panel() == first_panel) << frame;
    }
    // Most of these lines are close to a layer's edge: the timed loop may not drift on either console.
    const std::pair<int, int> lines_and_distances[] = {{84, 4},  {90, 2},  {148, 1},
                                                       {178, 8}, {199, 8}, {209, 16}};
    // Over the 16 frames above, a distance of 4 is a quarter of a pixel a frame and 16 a whole
    // one.
    for (const auto& [line, distance] : lines_and_distances)
        EXPECT_EQ(scrolled(before, line), distance) << line;
}

TEST_P(Demo, BalloonRestsUntilThePadMovesIt) {
    const ptrdiff_t start = balloon();
    run_frames(4);
    EXPECT_EQ(balloon(), start);
    hold(PAD_RIGHT, 5);
    EXPECT_EQ(balloon(), start + 10);
    hold(PAD_UP, 3);
    // One line up is SCREEN_WIDTH less in the index; three frames at two pixels each make six
    // lines.
    EXPECT_EQ(balloon(), start + 10 - ptrdiff_t{6} * SCREEN_WIDTH);
    EXPECT_EQ(cpu_ram[0], 64 + 10);
    EXPECT_EQ(cpu_ram[1], 100 - 6);
}

TEST_P(Demo, AllFiveChannelsSound) {
    const int16_t* const outputs[] = {&apu_pulse1.output, &apu_pulse2.output, &apu_triangle.output,
                                      &apu_noise.output, &apu_dmc.output};
    std::array<std::set<int16_t>, 5> levels;
    while (ppu.frame_count < 32) {
        run_instructions(50);
        for (size_t i = 0; i < levels.size(); ++i) levels[i].insert(*outputs[i]);
    }
    // A channel that just switches between silence and one level would give two.
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_GE(levels[i].size(), 3U) << "channel " << i;
}

INSTANTIATE_TEST_SUITE_P(Consoles, Demo, testing::Values(MODE_NTSC, MODE_PAL),
                         [](const auto& test) { return test.param == MODE_PAL ? "Pal" : "Ntsc"; });

}  // namespace
