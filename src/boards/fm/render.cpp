// The synthesizer's ticks, and their conversion to the rate of the audio output.

#include <algorithm>

#include "boards/fm/fm.h"
#include "boards/fm/tables.h"

namespace {

constexpr uint32_t CLOCKS_PER_TICK = 72;
constexpr uint32_t ONE_SECOND = 1U << 31;

// Nominal: the steps are whole numbers, which makes them 6.07 and 3.03 Hz on the VRC7.
constexpr double VIBRATO_HZ = 6.4;
constexpr double TREMOLO_HZ = 3.7;

constexpr uint32_t FADED = 127;  // the attenuation of an envelope that is not running

auto& fm = fm_synth;
uint32_t fm_pm_step;
uint32_t fm_am_step;

void step_lfos() {
    fm.am_phase = (fm.am_phase + fm_am_step) & FM_LFO_MASK;
    fm.am_value = fm_am_table[fm.am_phase >> 8];
    fm.pm_phase = (fm.pm_phase + fm_pm_step) & FM_LFO_MASK;
    fm.pm_value = fm_pm_table[fm.pm_phase >> 8];
}

void step_phase(FmOperator& op) {
    const uint32_t step = op.pm ? (op.phase_step * fm.pm_value) >> 8 : op.phase_step;
    op.phase = (op.phase + step) & FM_PHASE_MASK;
    op.phase_index = op.phase >> FM_PHASE_FRACTION_BITS;
}

void enter_state(FmOperator& op, FmEnvelopeState state) {
    op.env_state = state;
    op.env_step = fm_env_step(op);
}

// Returns the envelope's attenuation for this tick. The attack follows a curve; all else is linear in dB.
uint32_t step_envelope(FmOperator& op) {
    const uint32_t position = op.env_phase >> FM_ENV_FRACTION_BITS;
    switch (op.env_state) {
        case FM_ENV_ATTACK:
            op.env_phase += op.env_step;
            if (op.env_phase < FM_ENV_END && op.ar != 15) return fm_attack_curve[position];
            op.env_phase = 0;
            enter_state(op, FM_ENV_DECAY);
            return 0;
        case FM_ENV_DECAY:
            op.env_phase += op.env_step;
            if (op.env_phase >= fm_sustain_level(op.sl)) {
                op.env_phase = fm_sustain_level(op.sl);
                enter_state(op, op.eg ? FM_ENV_SUSTAIN : FM_ENV_SUSTAIN_RELEASE);
            }
            return position;
        case FM_ENV_SUSTAIN:
            if (!op.eg) enter_state(op, FM_ENV_SUSTAIN_RELEASE);
            return position;
        case FM_ENV_SUSTAIN_RELEASE:
        case FM_ENV_RELEASE:
            op.env_phase += op.env_step;
            if (position <= FADED) return position;
            op.env_state = FM_ENV_FINISHED;
            return FADED;
        default: return FADED;
    }
}

void step_operator(FmOperator& op) {
    step_phase(op);
    const uint32_t tremolo = op.am ? fm.am_value : 0;
    op.env_out = std::min(2 * (step_envelope(op) + op.level) + tremolo, FM_SILENT);
}

// Reads the wave `bend` entries away from the operator's phase. Returns the mean of its last two outputs.
int32_t sound_operator(FmOperator& op, int32_t bend) {
    const uint32_t wave = fm_wave_tables[op.wave + (op.phase_index + bend) % FM_WAVE_LENGTH];
    op.output[1] = op.output[0];
    op.output[0] = op.env_out < FM_SILENT ? fm_db_to_linear[op.env_out + wave] : 0;
    return (op.output[0] + op.output[1]) >> 1;
}

int32_t step_channel(unsigned channel) {
    FmOperator& modulator = fm.modulator(channel);
    FmOperator& carrier = fm.carrier(channel);
    step_operator(modulator);
    step_operator(carrier);
    if (carrier.env_state == FM_ENV_FINISHED || (fm.mute_mask >> channel) & 1) return 0;
    modulator.feedback =
        sound_operator(modulator, modulator.fb ? modulator.feedback >> (8 - modulator.fb) : 0);
    return sound_operator(carrier, modulator.feedback);
}

int32_t tick() {
    step_lfos();
    int32_t sum = 0;
    for (unsigned channel = 0; channel < FM_CHANNELS; channel++) sum += step_channel(channel);
    return sum;
}

bool is_set_up() { return fm.tick_period != 0; }

}  // namespace

uint32_t fm_setup(uint32_t clock, uint32_t rate) {
    if (!is_set_up()) fm = {};
    const uint32_t tick_rate = clock / CLOCKS_PER_TICK;
    fm_pm_step = static_cast<uint32_t>(VIBRATO_HZ * (FM_LFO_MASK + 1) / tick_rate);
    fm_am_step = static_cast<uint32_t>(TREMOLO_HZ * (FM_LFO_MASK + 1) / tick_rate);
    fm.output_time = 0;
    fm.output_period = ONE_SECOND / rate;
    fm.tick_period = ONE_SECOND / tick_rate;
    return fm.tick_period;
}

// A sample falls between two ticks, and lies on the line from one to the other.
int32_t fm_render_sample() {
    if (!is_set_up()) return 0;
    while (fm.output_time < fm.output_period) {
        fm.output_time += fm.tick_period;
        fm.prev_tick = fm.next_tick;
        fm.next_tick = tick();
    }
    fm.output_time -= fm.output_period;
    const int64_t period = fm.tick_period;
    const int64_t early = fm.output_time;
    fm.last_output = ((period - early) * fm.next_tick + early * fm.prev_tick) / period;
    return fm.last_output;
}
