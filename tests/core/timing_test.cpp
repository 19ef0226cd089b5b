/*
 * Runs the frame pacing against the headless platform's clock, which the tests move by hand, so no
 * real time passes. Each simulated frame adds its work time and calls pace_end_of_frame, which
 * waits when early and asks for the next frame to be skipped when late.
 */
#include "core/timing.h"

#include <gtest/gtest.h>

#include "core/host.h"
#include "core/ports.h"
#include "platform/headless/headless.h"
#include "support/console.h"

namespace {

class Pacing : public testing::Test {
protected:
    // The first start reads the settings files, which would undo what a test chooses before it boots.
    void SetUp() override { boot(); }
    void TearDown() override { general_settings.fps = general_settings.frame_skip = 0; }

    // Frames that each take `work_ms`: a character for each, '-' when the next one is to be skipped.
    static std::string run(int frames, int work_ms) {
        std::string shown;
        for (int i = 0; i < frames; ++i) {
            headless.now_ms += work_ms;
            pace_end_of_frame();
            shown += ppu.skip_render ? '-' : '#';
        }
        return shown;
    }

    static double ms_for(int frames) {
        const uint64_t start = headless.now_ms;
        // One millisecond of work is less than a frame, so none may be skipped.
        EXPECT_EQ(run(frames, 1), std::string(frames, '#'));
        return static_cast<double>(headless.now_ms - start);
    }
};

TEST_F(Pacing, FrameRates) {
    const struct {
        ModeSetting mode;
        FpsSetting setting;
        int fps;
    } cases[] = {
        {MODE_NTSC, FPS_DEFAULT, 57}, {MODE_PAL, FPS_DEFAULT, 50}, {MODE_PAL, 1, 58}, {MODE_NTSC, 15, 44}};
    for (const auto& test : cases) {
        general_settings.fps = test.setting;
        boot({.mode = test.mode});
        // One frame more than the intervals to be timed: 571 frames span 570 intervals, ten
        // seconds at 57.
        EXPECT_NEAR(ms_for(10 * test.fps + 1), 10'000, 1);
        EXPECT_EQ(port1.turbo_a.rate, 2);
    }
}

TEST_F(Pacing, FastForward) {
    boot();
    pace_fast_forward_on();
    EXPECT_EQ(ms_for(101), 800);
    pace_fast_forward_off();
    // 57 intervals at normal speed make 1000 ms, and one of the fast 8 ms comes on top.
    EXPECT_NEAR(ms_for(58), 1008, 1);
}

TEST_F(Pacing, LateFramesAreSkippedUpToTheLimit) {
    general_settings.frame_skip = 3;
    boot();
    EXPECT_EQ(run(8, 40), "---#---#");
    headless.now_ms += 5000;
    machine_set_paused(false);
    EXPECT_EQ(run(3, 1), "###") << "a pause is not made up for";
}

TEST_F(Pacing, GoesOnWhenTheClockWraps) {
    boot();
    // Puts the clock 100 ms before 32 bits overflow, so the second measured below runs across the
    // wrap.
    headless.now_ms += (uint64_t{1} << 32) - static_cast<uint64_t>(timer_now_ms()) - 100;
    machine_set_paused(false);
    EXPECT_NEAR(ms_for(58), 1000, 20);
    EXPECT_LT(timer_now_ms(), 1000);
}

}  // namespace
