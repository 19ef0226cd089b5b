#include "boards/fm/tables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double DB_PER_STEP = 0.1875;

// Fractions are cut off toward zero.
template <typename Entry, size_t Size>
std::array<Entry, Size> tabulate(auto formula) {
    std::array<Entry, Size> table{};
    for (unsigned i = 0; i < Size; i++) table[i] = static_cast<int>(formula(i));
    return table;
}

double sine(unsigned position, unsigned length) { return std::sin(2 * std::numbers::pi * position / length); }

double tremolo(unsigned i) { return (1 + sine(i, 256)) * 12.8; }

double vibrato(unsigned i) { return 256 * std::pow(2.0, sine(i, 256) * 13.75 / 1200); }

// The upper half of a sine, whose second quarter mirrors the first.
unsigned arch(unsigned i) {
    const unsigned rising = std::min(i, FM_WAVE_LENGTH / 2 - 1 - i);
    if (rising == 0) return FM_SILENT;
    const double decibels = -20 * std::log10(sine(rising, FM_WAVE_LENGTH));
    return std::min(FM_SILENT, static_cast<uint32_t>(decibels / DB_PER_STEP));
}

unsigned wave(unsigned i) {
    constexpr unsigned half = FM_WAVE_LENGTH / 2;
    if (i % FM_WAVE_LENGTH < half) return arch(i % half);
    return i < FM_HALF_SINE ? arch(i % half) + FM_NEGATIVE : FM_SILENT;
}

double linear(unsigned i) {
    const unsigned attenuation = i % FM_NEGATIVE;
    if (attenuation > FM_SILENT) return 0;
    const double magnitude = FM_FULL_SCALE * std::pow(10.0, -DB_PER_STEP * attenuation / 20);
    return i < FM_NEGATIVE ? magnitude : -magnitude;
}

double attack(unsigned i) { return i == 0 ? 128 : 127 - 128 * std::log(i) / std::log(128); }

// Each step of a rate doubles the speed, and the key scale adds quarter steps. Rate 0 stands still.
uint32_t rate_speed(uint32_t rate, uint32_t key_scale) {
    if (rate == 0) return 0;
    const uint32_t doublings = std::min<uint32_t>(rate + key_scale / 4, 15) - 1;
    return (4 + key_scale % 4) << doublings;
}

uint32_t release_rate(const FmOperator& op) {
    if (op.sustain) return 5;
    return op.eg ? op.rr : 7;
}

}  // namespace

const std::array<int32_t, 256> fm_am_table = tabulate<int32_t, 256>(tremolo);
const std::array<int32_t, 256> fm_pm_table = tabulate<int32_t, 256>(vibrato);
const std::array<uint16_t, 2 * FM_WAVE_LENGTH> fm_wave_tables = tabulate<uint16_t, 2 * FM_WAVE_LENGTH>(wave);
const std::array<int16_t, 2 * FM_NEGATIVE> fm_db_to_linear = tabulate<int16_t, 2 * FM_NEGATIVE>(linear);
const std::array<uint16_t, 128> fm_attack_curve = tabulate<uint16_t, 128>(attack);

uint32_t fm_phase_step(const FmOperator& op) {
    constexpr std::array<uint8_t, 16> halves{1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
    return (op.fnum * halves[op.ml] << op.block) >> 2;
}

uint32_t fm_level(const FmOperator& op) {
    // The key scale at its steepest, in dB for the top octave. Each octave below has 6 dB less.
    constexpr std::array<double, 16> fm_key_scale_base{0,  18,   24,    27.75, 30,    32.25, 33.75, 35.25,
                                                       36, 37.5, 38.25, 39,    39.75, 40.5,  41.25, 42};
    const uint32_t level = 2 * (op.is_carrier ? op.volume : op.tl);
    const int decibels = static_cast<int>(fm_key_scale_base[op.fnum >> 5] - 6.0 * (7 - op.block));
    if (op.kl == 0 || decibels <= 0) return level;
    return level + (decibels >> (3 - op.kl)) * 8 / 3;
}

uint32_t fm_rate_key_scale(const FmOperator& op) {
    return op.kr ? 2 * op.block + (op.fnum >> 8) : op.block / 2;
}

uint32_t fm_env_step(const FmOperator& op) {
    switch (op.env_state) {
        // An attack is twelve times as fast as a decay. At rate 15 it takes no time, and so no steps.
        case FM_ENV_ATTACK: return op.ar == 15 ? 0 : 12 * rate_speed(op.ar, op.rate_key_scale);
        case FM_ENV_DECAY: return rate_speed(op.dr, op.rate_key_scale);
        case FM_ENV_SUSTAIN_RELEASE: return rate_speed(op.rr, op.rate_key_scale);
        case FM_ENV_RELEASE: return rate_speed(release_rate(op), op.rate_key_scale);
        default: return 0;
    }
}
