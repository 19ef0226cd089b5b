#pragma once

// The audio processor: the frame sequencer, two pulses, the triangle, noise and the DMC.
//
// In most cycles it only counts its timers down, and nothing but a sample can tell. Those cycles are owed
// and run together; each cycle in which the sequencer or the DMC acts is run on time. Whoever looks at the
// channels in the middle of a frame calls apu_catch_up first.

#include <algorithm>
#include <array>
#include <cstdint>

#include "cartridge/mapper.h"
#include "core/host.h"

struct ApuFrameCounter {
    uint8_t mode;    // 0 four-step, 1 five-step
    uint8_t region;  // 0 NTSC, 1 PAL
    uint8_t step;
    uint8_t length_clocked;  // a half frame fell in the current cycle
    uint8_t spare;           // only takes up its place in state files
    uint16_t countdown;
};

struct ApuFrameWrite {
    uint8_t applied;  // bits 7-6 of the $4017 value in force
    uint8_t written;
    uint8_t pending;  // `written` takes effect in the next cycle
};

struct ApuPulse {
    int32_t period;
    uint16_t timer;
    uint8_t duty;
    uint8_t envelope_start, envelope_period, decay, constant_volume, envelope_divider;
    uint8_t volume;
    uint8_t duty_step;
    uint8_t sweep_enable, sweep_negate, sweep_period, sweep_shift, sweep_reload, sweep_divider;
    uint8_t length, enabled, halt;
    int16_t output;
};

struct ApuTriangle {
    int32_t period;
    uint16_t timer;
    uint8_t linear_counter, linear_reload_value, linear_reload;
    uint8_t length, enabled;
    uint8_t control;  // halts the length counter and holds the linear counter
    uint8_t step;
    int16_t output;
};

struct ApuNoise {
    int32_t period_index;
    uint16_t timer;
    uint8_t envelope_start, envelope_period, decay, constant_volume, envelope_divider;
    uint8_t short_mode;
    uint8_t volume;
    uint32_t shift;
    uint8_t length, enabled, halt;
    uint8_t spare;  // only takes up its place in state files
    int16_t output;
};

struct ApuDmc {
    uint16_t timer;
    uint16_t remaining;
    uint8_t irq_enable, loop, rate_index;
    uint16_t address_register;
    uint32_t address;
    uint16_t length_register;
    uint8_t level;
    uint8_t buffer_empty, buffer;
    uint8_t fetch_cycle;  // the cycle of the current instruction in which a byte was fetched, or 0
    uint8_t silence, shift, bits_left;
    int16_t output;
    uint8_t oam_dma_stage;  // 1..3 where a fetch steals 3..1 cycles instead of 4
};

// A $4011 write leaves the DMC level alone and moves this offset in the mix.
struct ApuDmcJump {
    float decay;
    int16_t jump_at_load;
    int16_t jump;
    uint32_t cycles_since_load;
};

extern ApuFrameCounter apu_frame_counter;
extern ApuFrameWrite apu_frame_write;
extern uint8_t apu_status;  // bits 0-4 the enables, bit 6 the frame IRQ, bit 7 the DMC IRQ
extern ApuPulse apu_pulse1;
extern ApuPulse apu_pulse2;
extern ApuTriangle apu_triangle;
extern ApuNoise apu_noise;
extern ApuDmc apu_dmc;
extern ApuDmcJump apu_dmc_jump;
extern uint8_t apu_dmc_last_load;

// Cycles until the next one that must be run on time.
extern uint16_t apu_event_countdown;

// Cycles that the DMC has stolen for a fetch, and that the CPU has yet to sit out.
extern uint8_t apu_stolen_cycles;

// The parts of apu_step that are seldom needed.
void apu_run_event_cycle();
void apu_push_sample();

// One CPU cycle.
inline void apu_step() {
    if (--apu_event_countdown == 0) [[unlikely]]
        apu_run_event_cycle();
    if (mapper_hooks.audio_step) [[unlikely]]
        mapper_hooks.audio_step();
    if (audio_sample_due()) [[unlikely]]
        apu_push_sample();
}

// Runs the cycles owed. The records may then be read or replaced.
void apu_catch_up();

// $4000-$4013, $4015 and $4017.
void apu_register_write(uint16_t address, uint8_t value);
uint8_t apu_status_read();

// Power-on or soft reset, by machine_reset_kind.
void apu_reset();

// A DMC fetch on an instruction's second cycle makes the CPU repeat the read that follows.
inline bool apu_dmc_repeats_read() { return apu_dmc.fetch_cycle == 2; }

// The pulse channel, which the MMC5 has two more of. `reg` is 0..3.
void apu_pulse_write(ApuPulse& pulse, unsigned reg, uint8_t value);
void apu_pulse_enable(ApuPulse& pulse, uint8_t enabled);
void apu_pulse_clock_envelope(ApuPulse& pulse);
void apu_pulse_clock_length(ApuPulse& pulse);
void apu_pulse_step(ApuPulse& pulse);

// Adds two levels the way the console's mixer does: the louder one is, the less the other adds.
constexpr int16_t apu_mix_levels(int a, int b) { return static_cast<int16_t>(a + b - ((a * b) >> 8)); }

// From the mixer's range to that of a 16-bit sample.
constexpr int16_t apu_level_to_sample(int level) {
    return static_cast<int16_t>(std::clamp(level, -127, 127) * 256);
}
