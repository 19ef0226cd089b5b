// MMC5: two more pulse channels, which lack the sweep unit, and an 8-bit level that the CPU sets.

#include "boards/mmc5/mmc5.h"
#include "state/serializer.h"

namespace {

// Clocks two pulse channels from the sequencer and audio hooks and mixes them, with the level,
// into the sample that the mix hook receives. CPU writes pass through mmc5_sound_write, which ends
// by refreshing regs.pcm_output, so the mixer reads a finished value. All of this state lives in
// mmc5_registers, and the state routine checks that its parts agree.
auto& regs = mmc5_registers;

constexpr double PULSE_WEIGHT = 0.752;
constexpr double PCM_WEIGHT = 0.335;

// The sequencer's quarter frames clock the envelopes.
void mmc5_apu_quarter_frame() {
    apu_pulse_clock_envelope(regs.pulse1);
    apu_pulse_clock_envelope(regs.pulse2);
}

// Its half frames clock the length counters.
void mmc5_apu_half_frame() {
    apu_pulse_clock_length(regs.pulse1);
    apu_pulse_clock_length(regs.pulse2);
}

// The timers count every cycle.
void mmc5_audio_step() {
    apu_pulse_step(regs.pulse1);
    apu_pulse_step(regs.pulse2);
}

void enable_pulses(uint8_t value) {
    apu_pulse_enable(regs.pulse1, value & 1);
    apu_pulse_enable(regs.pulse2, value & 2);
}

// pcm_raw is stored even while the mode is off, so turning the mode on brings back the last value
// written.
uint8_t pcm_level() { return regs.pcm_write_mode ? regs.pcm_raw : 0; }

int16_t mmc5_audio_mix(int16_t sample) {
    // The fractions are cut off before mixing: two outputs of 15 give 30 * 0.752 = 22.56, so 22,
    // and a level of 255 gives 85.
    const auto pulses = static_cast<int>((regs.pulse1.output + regs.pulse2.output) * PULSE_WEIGHT);
    const auto pcm = static_cast<int>(regs.pcm_output * PCM_WEIGHT);
    return apu_level_to_sample(apu_mix_levels(apu_mix_levels(pulses, pcm), sample));
}

// Writes to $5001 and $5005 match no case in mmc5_sound_write, so a saved state with any sweep
// field set is refused.
bool sweep_unused(const ApuPulse& pulse) {
    return (pulse.sweep_enable | pulse.sweep_negate | pulse.sweep_period | pulse.sweep_shift
            | pulse.sweep_reload | pulse.sweep_divider)
           == 0;
}

}  // namespace

void mmc5_sound_init() {
    mapper_hooks.apu_quarter_frame = mmc5_apu_quarter_frame;
    mapper_hooks.apu_half_frame = mmc5_apu_half_frame;
    mapper_hooks.audio_step = mmc5_audio_step;
    mapper_hooks.audio_mix = mmc5_audio_mix;
    if (machine_powering_on()) regs.pulse1.timer = regs.pulse2.timer = 1;
    enable_pulses(0);
}

void mmc5_sound_write(uint16_t address, uint8_t value) {
    switch (address) {
        case 0x5000:
        case 0x5002:
        case 0x5003: apu_pulse_write(regs.pulse1, address & 3, value); break;
        case 0x5004:
        case 0x5006:
        case 0x5007: apu_pulse_write(regs.pulse2, address & 3, value); break;
        case 0x5010: regs.pcm_write_mode = !bit(value, 0); break;
        case 0x5011: regs.pcm_raw = value; break;
        case 0x5015: enable_pulses(value); break;
        default: break;
    }
    // Both the mode and the raw level feed this value, and a state where it differs from
    // pcm_level() does not load.
    regs.pcm_output = pcm_level();
}

uint8_t mmc5_sound_status() { return (regs.pulse1.length ? 1 : 0) | (regs.pulse2.length ? 2 : 0); }

int mmc5_sound_save_state(StateIoMode mode, FILE* file) {
    return state_io_pulse(mode, file, regs.pulse1) || state_io_pulse(mode, file, regs.pulse2)
           || state_io(mode, file, regs.pcm_write_mode, regs.pcm_output, regs.pcm_raw)
           || state_require(sweep_unused(regs.pulse1) && sweep_unused(regs.pulse2) && regs.pcm_write_mode <= 1
                            && regs.pcm_output == pcm_level());
}
