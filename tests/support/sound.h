#pragma once

#include <cstdint>
#include <vector>

// The NTSC CPU clock, against which pitches are worked out.
constexpr double CPU_HZ = 1789772.7;

// Runs CPU cycles, as run_cycles does, until the APU and the board have mixed this much sound.
[[nodiscard]] std::vector<int16_t> record_sound(double seconds, uint16_t rate = 44100);

// The frequency at which the wave rises through the middle of its range; 0 for silence.
[[nodiscard]] double pitch_of(const std::vector<int16_t>& samples, uint16_t rate = 44100);
