#pragma once

// The constants of the two television systems, and the pacing of frames in real time.

#include <cstdint>

enum MachineType : uint16_t { MACHINE_NTSC = 1, MACHINE_PAL = 2 };

struct MachineTiming {
    MachineType type;
    uint8_t fps;  // rewritten with the chosen frame rate
    uint16_t lines_per_frame;
    uint8_t vblank_lines;  // also the number of the pre-render line
    uint8_t ppu_divider;   // master clocks per dot
    uint8_t short_line_offset;
    uint8_t latch_decay_frames;
    uint8_t cpu_divider;  // master clocks per CPU cycle
    float cycles_per_frame;
    double frame_period;  // in ms; rewritten with the chosen frame rate
};

constexpr MachineTiming machine_timing_ntsc{MACHINE_NTSC, 60, 262, 20, 4, 3, 37, 12, 29829.545F, 17.5};
constexpr MachineTiming machine_timing_pal{MACHINE_PAL, 50, 312, 70, 5, 3, 30, 16, 33252.14F, 20.0};

extern MachineTiming machine_timing;

struct PaceState {
    uint8_t skip_limit;  // late frames to skip before giving up on the deadline
    uint8_t fast_forward;
    uint8_t skips;
    double period;    // in ms; shorter during fast forward
    double deadline;  // when the next frame is due, by timer_now_ms
    float fps;
};

extern PaceState pace;

// Applies the frame rate and frame skip of general_settings. Ends fast forward.
void pace_set_frame_rate();
void pace_fast_forward_on();
void pace_fast_forward_off();

// Sleeps until the frame's deadline or, when late, has the next frame go undrawn.
void pace_end_of_frame();
