/*
 * Records what the emulated console mixes, and measures the pitch of a recording by timing its
 * rises.
 */
#include "support/sound.h"

#include <algorithm>

#include "output/audio.h"
#include "support/console.h"

std::vector<int16_t> record_sound(double seconds, uint16_t rate) {
    // Static, since the sink captures nothing and could not reach an ordinary local vector.
    static std::vector<int16_t> samples;
    const auto count = static_cast<size_t>(seconds * rate);
    samples.clear();
    audio_set_sink([](int16_t sample) { samples.push_back(sample); }, rate);
    while (samples.size() < count) run_cycles(32);
    audio_set_sink(nullptr, rate);
    samples.resize(count);
    return samples;
}

double pitch_of(const std::vector<int16_t>& samples, uint16_t rate) {
    // Needs at least one sample.
    const auto [lowest, highest] = std::minmax_element(samples.begin(), samples.end());
    // A rise counts once the wave has gone from the lower to the upper part of its range, so ripples do not.
    const double low = *lowest + 0.4 * (*highest - *lowest);
    const double high = *lowest + 0.6 * (*highest - *lowest);
    std::vector<size_t> rises;
    bool was_low = false;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (was_low && samples[i] > high) rises.push_back(i);
        if (samples[i] < low || samples[i] > high) was_low = samples[i] < low;
    }
    if (rises.size() < 2) return 0;
    // Three rises span two waves: at samples 100, 200 and 300, with 44100 a second, 2 * 44100 /
    // 200 = 441 Hz.
    return static_cast<double>(rises.size() - 1) * rate / static_cast<double>(rises.back() - rises.front());
}
