// The synthesizer in a state file: 170 bytes, then 124 for each operator.

#include <algorithm>

#include "boards/fm/fm.h"
#include "boards/fm/tables.h"

namespace {

// The largest values that the registers and the tables can give.
constexpr int32_t MAX_SUM = FM_CHANNELS * FM_FULL_SCALE;
// fm_phase_step at its largest: fnum 511, ml 15 (30 halves) and block 7 give (511 * 30 << 7) >> 2
// = 490,560.
constexpr uint32_t MAX_PHASE_STEP = 490'560;
// The fastest attack that still takes steps: rate 14 with key scale 15 gives 12 * (7 << 14). Rate
// 15 has step 0.
constexpr uint32_t MAX_ENV_STEP = 1'376'256;
// The second term is fm_level's key scale at its steepest: 42 dB with kl 3 adds 42 * 8 / 3 = 112.
constexpr uint32_t MAX_LEVEL = 2 * 63 + 112;
constexpr int32_t MAX_VIBRATO = 258;
constexpr int32_t MAX_TREMOLO = 25;

auto& fm = fm_synth;

bool within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }
bool is_output(int32_t value) { return within(value, -FM_FULL_SCALE, FM_FULL_SCALE); }
bool is_sum(int32_t value) { return within(value, -MAX_SUM, MAX_SUM); }

// The periods belong to the audio output that is running now. The file's, from another sample rate or from
// none at all, are passed over.
int timing_io(StateIoMode mode, FILE* file) {
    // These copies go out unchanged in a save. A load fills them in place of the fields, so the
    // running periods survive.
    uint32_t output_period = fm.output_period;
    uint32_t tick_period = fm.tick_period;
    if (state_io(mode, file, output_period, fm.output_time, tick_period)
        || state_require(tick_period == 0 || fm.output_time < tick_period)) {
        return 1;
    }
    // A position counted against another tick period means nothing here, so it starts over. In a
    // save the two are equal and nothing changes.
    if (tick_period != fm.tick_period) fm.output_time = 0;
    return 0;
}

int output_io(StateIoMode mode, FILE* file) {
    // Holds a place in the layout: saved as 0, and dropped after a load.
    uint32_t reserved = 0;
    return state_io(mode, file, fm.last_output, reserved, fm.mute_mask) || timing_io(mode, file)
           || state_io(mode, file, fm.prev_tick, fm.next_tick)
           || state_require(is_sum(fm.last_output) && is_sum(fm.prev_tick) && is_sum(fm.next_tick));
}

int registers_io(StateIoMode mode, FILE* file) {
    const auto is_key = [](uint32_t key) { return only_bits(key, FM_KEY_BIT); };
    return state_io(mode, file, fm.reg_freq_low, fm.reg_key_block, fm.reg_instrument, fm.pm_phase,
                    fm.pm_value, fm.am_phase, fm.am_value, fm.instrument, fm.key_on, fm.slot_on,
                    fm.custom_instrument)
           || state_require((fm.pm_phase | fm.am_phase) <= FM_LFO_MASK && within(fm.pm_value, 0, MAX_VIBRATO)
                            && within(fm.am_value, 0, MAX_TREMOLO) && all_at_most(fm.instrument, 15)
                            && all_at_most(fm.key_on, 1)
                            && std::all_of(fm.slot_on.begin(), fm.slot_on.end(), is_key));
}

// An operator's place says whether it is a carrier, whatever the file does.
int oscillator_io(StateIoMode mode, FILE* file, FmOperator& op) {
    // The copy keeps the flag's place in the file. A loaded value must be 0 or 1, but never
    // reaches op.
    uint32_t is_carrier = op.is_carrier;
    // The limits also keep table lookups in range: wave 0 or 512 plus an index below 512 stays
    // within the 1024 entries of fm_wave_tables, and fnum >> 5 is at most 15 in fm_level.
    return state_io(mode, file, is_carrier, op.feedback, op.output, op.wave, op.phase, op.phase_step,
                    op.phase_index, op.fnum, op.block)
           || state_require(is_carrier <= 1 && is_output(op.feedback) && is_output(op.output[0])
                            && is_output(op.output[1]) && (op.wave == FM_FULL_SINE || op.wave == FM_HALF_SINE)
                            && op.phase <= FM_PHASE_MASK && op.phase_step <= MAX_PHASE_STEP
                            && op.phase_index < FM_WAVE_LENGTH && op.fnum <= 511 && op.block <= 7);
}

// The envelope position has a limit only during an attack, where it must lie before FM_ENV_END.
int envelope_io(StateIoMode mode, FILE* file, FmOperator& op) {
    return state_io(mode, file, op.volume, op.sustain, op.level, op.rate_key_scale, op.env_state,
                    op.env_phase, op.env_step, op.env_out)
           || state_require(op.volume <= 63 && op.sustain <= 1 && op.level <= MAX_LEVEL
                            && op.rate_key_scale <= 15 && op.env_state <= FM_ENV_FINISHED
                            && (op.env_state != FM_ENV_ATTACK || op.env_phase < FM_ENV_END)
                            && op.env_step <= MAX_ENV_STEP && op.env_out <= FM_SILENT);
}

int parameters_io(StateIoMode mode, FILE* file, FmOperator& op) {
    // Fields with the same limit are ORed and tested together, which works because 15 and 1 are
    // all ones in binary: no OR of values within the limit can exceed it. A kl above 3 would make
    // the shift in fm_level negative.
    return state_io(mode, file, op.tl, op.fb, op.eg, op.ml, op.ar, op.dr, op.sl, op.rr, op.kr, op.kl, op.am,
                    op.pm, op.wf)
           || state_require(op.tl <= 63 && op.fb <= 7 && op.kl <= 3
                            && (op.ml | op.ar | op.dr | op.sl | op.rr) <= 15
                            && (op.eg | op.kr | op.am | op.pm | op.wf) <= 1);
}

}  // namespace

// Saving and loading share this path, so the order of the calls is the file's layout. The checks
// run after the fields are filled: a load that returns 1 has already changed part of fm.
int fm_save_state(StateIoMode mode, FILE* file) {
    if (output_io(mode, file) || registers_io(mode, file)) return 1;
    for (FmOperator& op : fm.operators) {
        if (oscillator_io(mode, file, op) || envelope_io(mode, file, op) || parameters_io(mode, file, op))
            return 1;
    }
    return 0;
}
