/*
 * Keeps the emulation in step with real time by sleeping until each frame is due, or by leaving
 * frames undrawn when it is late. The settings give a frame rate, from which the frame period
 * follows; pace holds the running deadline and the period in force, which fast forward shortens.
 */
#include "core/timing.h"

#include "core/general_settings.h"
#include "core/host.h"
#include "core/ports.h"
#include "core/ppu.h"

MachineTiming machine_timing = machine_timing_ntsc;
PaceState pace;

namespace {

// No frame is ever this early, unless the millisecond clock has wrapped.
constexpr double CLOCK_WRAPPED_MS = 1000;

uint8_t chosen_frame_rate() {
    const FpsSetting setting = general_settings.fps;
    if (setting == FPS_DEFAULT) return machine_timing.type == MACHINE_NTSC ? 57 : 50;
    // Settings up to 15 count down from 59, so 1 gives 58 and 15 gives 44; larger ones keep the
    // present rate.
    return setting <= 15 ? 59 - setting : machine_timing.fps;
}

}  // namespace

void pace_set_frame_rate() {
    machine_timing.fps = chosen_frame_rate();
    // Must be set before pace_fast_forward_off, which copies it into pace.period.
    machine_timing.frame_period = 1000.0 / machine_timing.fps;
    pace = {.fps = static_cast<float>(machine_timing.fps)};
    pace_fast_forward_off();
    port_set_turbo_rate();
}

void pace_fast_forward_on() {
    // Half a frame, cut to whole milliseconds: at 57 frames per second, 1000 / 114 gives 8.
    const int whole_ms = 1000 / (2 * machine_timing.fps);
    pace.fast_forward = 1;
    pace.skip_limit = machine_timing.fps / 3;
    pace.period = whole_ms;
}

void pace_fast_forward_off() {
    pace.fast_forward = 0;
    pace.skip_limit = general_settings.frame_skip != 0 ? general_settings.frame_skip : machine_timing.fps;
    pace.period = machine_timing.frame_period;
}

void pace_end_of_frame() {
    const double now = timer_now_ms();
    if (pace.deadline - now > CLOCK_WRAPPED_MS) pace.deadline = now;
    const double late = now - pace.deadline;
    if (late < 0) gui_sleep_ms(-late);
    pace.deadline += pace.period;

    ppu.skip_render = 0;
    if (late < machine_timing.frame_period) return;
    if (pace.skips < pace.skip_limit) {
        ppu.skip_render = 1;
        ++pace.skips;
    } else {
        // After too many skips the lost time is written off, and the next frame is drawn.
        pace.deadline = timer_now_ms();
        pace.skips = 0;
    }
}
