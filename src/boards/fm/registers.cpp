// The synthesizer's registers:
//
//   $00, $01  modulator, carrier: tremolo, vibrato, sustained tone, key-scaled rates, multiple (4)
//   $02       modulator: key-scaled level (2), total level (6)
//   $03       carrier's key-scaled level (2), unused, carrier's wave, modulator's wave, feedback (3)
//   $04, $05  modulator, carrier: attack rate (4), decay rate (4)
//   $06, $07  modulator, carrier: sustain level (4), release rate (4)
//   $10-$15   each channel: F-number, low bits (8)
//   $20-$25   each channel: unused (2), sustain, key, block (3), F-number's top bit
//   $30-$35   each channel: instrument (4), volume (4)

#include "boards/fm/fm.h"
#include "boards/fm/tables.h"

namespace {

// Instruments 1 to 15.
constexpr std::array<FmInstrument, 15> fm_instrument_rom{{
    {0x03, 0x21, 0x04, 0x06, 0x8D, 0xF2, 0x42, 0x17},
    {0x13, 0x41, 0x05, 0x0E, 0x99, 0x96, 0x63, 0x12},
    {0x31, 0x11, 0x10, 0x0A, 0xF0, 0x9C, 0x32, 0x02},
    {0x21, 0x61, 0x1D, 0x07, 0x9F, 0x64, 0x20, 0x27},
    {0x22, 0x21, 0x1E, 0x06, 0xF0, 0x76, 0x08, 0x28},
    {0x02, 0x01, 0x06, 0x00, 0xF0, 0xF2, 0x03, 0x95},
    {0x21, 0x61, 0x1C, 0x07, 0x82, 0x81, 0x16, 0x07},
    {0x23, 0x21, 0x1A, 0x17, 0xEF, 0x82, 0x25, 0x15},
    {0x25, 0x11, 0x1F, 0x00, 0x86, 0x41, 0x20, 0x11},
    {0x85, 0x01, 0x1F, 0x0F, 0xE4, 0xA2, 0x11, 0x12},
    {0x07, 0xC1, 0x2B, 0x45, 0xB4, 0xF1, 0x24, 0xF4},
    {0x61, 0x23, 0x11, 0x06, 0x96, 0x96, 0x13, 0x16},
    {0x01, 0x02, 0xD3, 0x05, 0x82, 0xA2, 0x31, 0x51},
    {0x61, 0x22, 0x0D, 0x02, 0xC3, 0x7F, 0x24, 0x05},
    {0x21, 0x62, 0x0E, 0x00, 0xA1, 0xA0, 0x44, 0x17},
}};

auto& fm = fm_synth;

// The carrier's bytes follow the modulator's.
void load_operator(FmOperator& op, const FmInstrument& bytes) {
    const uint8_t tone = bytes[0 + op.is_carrier];
    op.am = tone >> 7;
    op.pm = (tone >> 6) & 1;
    op.eg = (tone >> 5) & 1;
    op.kr = (tone >> 4) & 1;
    op.ml = tone & 15;
    op.kl = bytes[2 + op.is_carrier] >> 6;
    op.wf = (bytes[3] >> (3 + op.is_carrier)) & 1;
    op.ar = bytes[4 + op.is_carrier] >> 4;
    op.dr = bytes[4 + op.is_carrier] & 15;
    op.sl = bytes[6 + op.is_carrier] >> 4;
    op.rr = bytes[6 + op.is_carrier] & 15;
    if (op.is_carrier) return;
    op.tl = bytes[2] & 63;
    op.fb = bytes[3] & 7;
}

void load_instrument(unsigned channel) {
    const unsigned number = fm.instrument[channel];
    const FmInstrument& bytes = number == 0 ? fm.custom_instrument : fm_instrument_rom[number - 1];
    load_operator(fm.modulator(channel), bytes);
    load_operator(fm.carrier(channel), bytes);
}

void update_steps(FmOperator& op) {
    op.phase_step = fm_phase_step(op);
    op.rate_key_scale = fm_rate_key_scale(op);
    op.env_step = fm_env_step(op);
}

void update_wave(FmOperator& op) { op.wave = op.wf ? FM_HALF_SINE : FM_FULL_SINE; }

// What follows every write to one of a channel's own registers.
void update_channel(unsigned channel) {
    for (FmOperator* op : {&fm.modulator(channel), &fm.carrier(channel)}) {
        op->level = fm_level(*op);
        update_steps(*op);
        update_wave(*op);
    }
}

void write_custom_instrument(unsigned reg, uint8_t value) {
    fm.custom_instrument[reg] = value;
    for (unsigned channel = 0; channel < FM_CHANNELS; channel++) {
        if (fm.instrument[channel] != 0) continue;
        load_instrument(channel);
        FmOperator& op = reg % 2 == 0 ? fm.modulator(channel) : fm.carrier(channel);
        switch (reg) {
            case 0:
            case 1: update_steps(op); break;
            case 2: op.level = fm_level(op); break;
            case 3:  // the carrier's new key-scaled level waits for the next write to its channel
                update_wave(fm.modulator(channel));
                update_wave(fm.carrier(channel));
                break;
            default: op.env_step = fm_env_step(op);
        }
    }
}

void update_fnum(unsigned channel) {
    const unsigned fnum = (fm.reg_key_block[channel] & 1) << 8 | fm.reg_freq_low[channel];
    fm.modulator(channel).fnum = fm.carrier(channel).fnum = fnum;
}

void write_freq_low(unsigned channel, uint8_t value) {
    fm.reg_freq_low[channel] = value;
    update_fnum(channel);
}

void start_attack(FmOperator& op) {
    op.env_state = FM_ENV_ATTACK;
    op.env_phase = op.phase = 0;
}

void start_release(FmOperator& op) {
    // A release that cuts the attack short goes on from the loudness reached so far.
    if (op.env_state == FM_ENV_ATTACK) {
        op.env_phase = fm_attack_curve[op.env_phase >> FM_ENV_FRACTION_BITS] << FM_ENV_FRACTION_BITS;
    }
    op.env_state = FM_ENV_RELEASE;
}

// Only a change of the key counts, and only the carrier is ever released. Afterwards every operator holds
// its channel's key as the registers have it.
void set_key(unsigned channel, unsigned key) {
    for (const unsigned slot : {2 * channel, 2 * channel + 1}) {
        FmOperator& op = fm.operators[slot];
        if (key && !fm.slot_on[slot]) start_attack(op);
        if (!key && fm.slot_on[slot] && op.is_carrier) start_release(op);
    }
    fm.key_on[channel] = key != 0;
    for (unsigned k = 0; k < FM_CHANNELS; k++) {
        fm.slot_on[2 * k] = fm.slot_on[2 * k + 1] = fm.reg_key_block[k] & FM_KEY_BIT;
    }
}

void write_key_block(unsigned channel, uint8_t value) {
    fm.reg_key_block[channel] = value;
    update_fnum(channel);
    fm.modulator(channel).block = fm.carrier(channel).block = (value >> 1) & 7;
    fm.carrier(channel).sustain = (value >> 5) & 1;
    set_key(channel, value & FM_KEY_BIT);
}

void write_instrument(unsigned channel, uint8_t value) {
    fm.reg_instrument[channel] = value;
    fm.instrument[channel] = value >> 4;
    load_instrument(channel);
    fm.carrier(channel).volume = 4 * (value & 15);
}

}  // namespace

void fm_write_register(uint8_t reg, uint8_t value) {
    const unsigned group = reg & 0x30;
    const unsigned index = reg & 0x0F;
    if (group == 0x00) {
        if (index < fm.custom_instrument.size()) write_custom_instrument(index, value);
        return;
    }
    if (index >= FM_CHANNELS) return;
    switch (group) {
        case 0x10: write_freq_low(index, value); break;
        case 0x20: write_key_block(index, value); break;
        default: write_instrument(index, value);
    }
    update_channel(index);
}
