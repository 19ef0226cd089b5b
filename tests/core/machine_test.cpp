/*
 * Takes a running NTSC console through a mode-change reset to PAL and checks that RAM, sound,
 * pacing and frame length follow.
 */
#include "core/machine.h"

#include <gtest/gtest.h>

#include "core/apu.h"
#include "core/timing.h"
#include "support/console.h"

namespace {

// CPU cycles from the start of one VBlank to the start of the next.
int frame_cycles() {
    const uint32_t frame = ppu.frame_count;
    cycles_until([frame] { return ppu.frame_count != frame; });
    // The first wait starts anywhere in a frame, so only this second one spans a whole one.
    return cycles_until([frame] { return ppu.frame_count != frame + 1; });
}

TEST(Machine, ModeChangeSwitchesTheConsoleOnAgainAsTheOtherSystem) {
    boot();
    EXPECT_NEAR(frame_cycles(), 262 * 341 / 3.0, 1);
    // Overwrites the power-on pattern, so that finding it again shows the RAM was refilled.
    put_ram(0x0008, {0x42});

    machine_timing = machine_timing_pal;
    ASSERT_EQ(machine_reset(RESET_MODE_CHANGE), 0);
    EXPECT_EQ(cpu_ram[8], 0xF7) << "the power-on pattern";
    EXPECT_EQ(apu_frame_counter.region, 1);
    EXPECT_EQ(apu_dmc_jump.decay, 1.0F) << "at 50 frames a second the level jump fades at once";
    EXPECT_EQ(pace.fps, 50.0F);
    EXPECT_EQ(machine_reset_kind, RESET_NONE);
    EXPECT_FALSE(machine_paused);
    EXPECT_NEAR(frame_cycles(), 312 * 341 / 3.2, 1);
}

}  // namespace
