#pragma once

// The VRC7's FM synthesizer: six channels of two operators each. An operator is a sine wave with an
// envelope; the output of a channel's modulator bends the phase of its carrier, and the carrier is heard.
//
// The chip works in ticks of 72 clocks, and in attenuations, which it adds where levels would be multiplied.
// Envelopes and `level` count in steps of 0.375 dB; `env_out`, the waves and the tremolo in 0.1875 dB.

#include <array>
#include <cstdint>
#include <cstdio>

#include "state/state_io.h"

constexpr unsigned FM_CHANNELS = 6;
constexpr unsigned FM_OPERATORS = 2 * FM_CHANNELS;

// An envelope's position has 15 bits of fraction, and ends after 128 steps: 48 dB.
constexpr unsigned FM_ENV_FRACTION_BITS = 15;
constexpr uint32_t FM_ENV_END = 128 << FM_ENV_FRACTION_BITS;

enum FmEnvelopeState : uint32_t {
    FM_ENV_OFF,  // never keyed on
    FM_ENV_ATTACK,
    FM_ENV_DECAY,
    FM_ENV_SUSTAIN,          // held at the sustain level
    FM_ENV_SUSTAIN_RELEASE,  // a percussive tone fading with the key still down
    FM_ENV_RELEASE,
    FM_ENV_FINISHED,  // in a carrier, this stops the channel
};

// An instrument, laid out as registers $00-$07.
using FmInstrument = std::array<uint8_t, 8>;

struct FmOperator {
    uint32_t is_carrier;
    int32_t feedback;               // a modulator's mean output, which goes to its carrier and to itself
    std::array<int32_t, 2> output;  // the newest, and the one before
    uint32_t wave;                  // where its wave starts in fm_wave_tables
    uint32_t phase;                 // 18 bits to the cycle
    uint32_t phase_step;
    uint32_t phase_index;  // the top nine of them

    // From the channel's registers.
    uint32_t fnum;     // the pitch within the octave
    uint32_t block;    // the octave
    uint32_t volume;   // carriers only; an attenuation like `tl`
    uint32_t sustain;  // carriers only; slows the release

    uint32_t level;           // the attenuation apart from envelope and tremolo
    uint32_t rate_key_scale;  // how much the pitch speeds the envelope up
    FmEnvelopeState env_state = FM_ENV_OFF;
    uint32_t env_phase = FM_ENV_END;
    uint32_t env_step;
    uint32_t env_out;  // the whole attenuation of this tick

    // From the instrument.
    uint32_t tl;              // total level; modulators only
    uint32_t fb;              // depth of feedback; modulators only
    uint32_t eg;              // 1 for a sustained tone, 0 for a percussive one
    uint32_t ml;              // frequency multiple
    uint32_t ar, dr, sl, rr;  // attack rate, decay rate, sustain level, release rate
    uint32_t kr, kl;          // how much higher notes are faster, and quieter
    uint32_t am, pm;          // tremolo and vibrato
    uint32_t wf;              // half sine
};

constexpr std::array<FmOperator, FM_OPERATORS> fm_idle_operators() {
    std::array<FmOperator, FM_OPERATORS> operators{};
    for (unsigned slot = 0; slot < FM_OPERATORS; slot++) operators[slot].is_carrier = slot & 1;
    return operators;
}

// FmSynth{} is the chip with zero in every register, before any audio output has been opened.
struct FmSynth {
    int32_t last_output;
    uint32_t mute_mask;  // a bit for each channel; only a state file sets any

    // Times, in units of 2^-31 seconds. The periods are 0 until the first fm_setup.
    uint32_t output_period;
    uint32_t output_time;  // how far the newest tick is ahead of the last sample
    uint32_t tick_period;
    int32_t prev_tick;  // the outputs of the two newest ticks
    int32_t next_tick;

    std::array<uint8_t, FM_CHANNELS> reg_freq_low;    // $10-$15
    std::array<uint8_t, FM_CHANNELS> reg_key_block;   // $20-$25
    std::array<uint8_t, FM_CHANNELS> reg_instrument;  // $30-$35

    uint32_t pm_phase;  // vibrato: 16 bits to the cycle, and a factor in 256ths
    int32_t pm_value;
    uint32_t am_phase;  // tremolo: likewise, and an attenuation
    int32_t am_value;

    std::array<uint32_t, FM_CHANNELS> instrument;  // 0 is custom_instrument
    std::array<uint32_t, FM_CHANNELS> key_on;      // 0 or 1; only state files look at it
    std::array<uint32_t, FM_OPERATORS> slot_on;    // 0 or FM_KEY_BIT
    FmInstrument custom_instrument;
    std::array<FmOperator, FM_OPERATORS> operators = fm_idle_operators();

    FmOperator& modulator(unsigned channel) { return operators[2 * channel]; }
    FmOperator& carrier(unsigned channel) { return operators[2 * channel + 1]; }
};

constexpr unsigned FM_KEY_BIT = 0x10;

inline constinit FmSynth fm_synth{};

// Sets the chip's clock and the rate of the output, both in Hz. The first call also resets the chip.
// Returns the length of a tick, in units of 2^-31 seconds.
uint32_t fm_setup(uint32_t clock, uint32_t rate);

// Registers that the chip lacks are ignored. Works before fm_setup, too.
void fm_write_register(uint8_t reg, uint8_t value);

// Runs the chip for one sample of the output, and returns it: -12282..12282. Silent before fm_setup.
[[nodiscard]] int32_t fm_render_sample();

// After a refused load, fm_synth is for the caller to restore.
[[nodiscard]] int fm_save_state(StateIoMode mode, FILE* file);
