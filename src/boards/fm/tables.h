#pragma once

// The synthesizer's curves, and the rules that turn an operator's parameters into steps per tick.

#include <array>
#include <cstdint>

#include "boards/fm/fm.h"

constexpr unsigned FM_WAVE_LENGTH = 512;
constexpr uint32_t FM_FULL_SINE = 0, FM_HALF_SINE = FM_WAVE_LENGTH;  // starts in fm_wave_tables
constexpr unsigned FM_PHASE_FRACTION_BITS = 9;
constexpr uint32_t FM_PHASE_MASK = (FM_WAVE_LENGTH << FM_PHASE_FRACTION_BITS) - 1;
constexpr uint32_t FM_LFO_MASK = 0xFFFF;

constexpr uint32_t FM_SILENT = 255;    // as an attenuation
constexpr uint32_t FM_NEGATIVE = 512;  // added to an attenuation, gives it a minus sign
constexpr int32_t FM_FULL_SCALE = 2047;

extern const std::array<int32_t, 256> fm_am_table;  // one cycle of tremolo, 4.8 dB deep
extern const std::array<int32_t, 256> fm_pm_table;  // one cycle of vibrato, 13.75 cents either way
extern const std::array<uint16_t, 2 * FM_WAVE_LENGTH> fm_wave_tables;  // as attenuations
extern const std::array<int16_t, 2 * FM_NEGATIVE> fm_db_to_linear;     // from an attenuation to an output
extern const std::array<uint16_t, 128> fm_attack_curve;  // from a position in the attack to an attenuation

// The envelope position at which the decay ends: 3 dB a step, except that the last step goes all the way.
constexpr uint32_t fm_sustain_level(uint32_t sl) {
    return sl == 15 ? FM_ENV_END : 8 * sl << FM_ENV_FRACTION_BITS;
}

// What the operator's field of the same name should now be.
[[nodiscard]] uint32_t fm_phase_step(const FmOperator& op);
[[nodiscard]] uint32_t fm_level(const FmOperator& op);
[[nodiscard]] uint32_t fm_rate_key_scale(const FmOperator& op);
[[nodiscard]] uint32_t fm_env_step(const FmOperator& op);
