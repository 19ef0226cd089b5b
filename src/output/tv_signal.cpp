// The colour generator. Its results are truncated, so the precision and the order of the sums matter.

#include "output/tv_signal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Decoder PLAIN_DECODER{ntsc_default_matrix, 0, 1};

// The PPU draws a colour as a square wave between two voltages; the hue is the wave's phase.
constexpr int HUE_LIGHT_GREY = 0x0;  // stays at the high voltage
constexpr int HUE_DARK_GREY = 0xD;   // stays at the low one; the hues after it are black
constexpr int EMPHASIS_ALL = 7;

// The sine of each of the twelve phases. The cosine stands three places further on.
constexpr std::array<float, 19> PHASES{
    -1,    -0.866025F, -0.5F, 0,          0.5F,  0.866025F, 1,    0.866025F, 0.5F, 0,
    -0.5F, -0.866025F, -1,    -0.866025F, -0.5F, 0,         0.5F, 0.866025F, 1};

int hue_of(int value) { return value & 0x0F; }

struct Wave {
    float low, high;
};

Wave wave_of(int value) {
    constexpr std::array<Wave, 4> levels{{{-0.12F, 0.40F}, {0.00F, 0.68F}, {0.31F, 1.00F}, {0.72F, 1.00F}}};
    const Wave wave = levels[value >> 4 & 3];
    if (hue_of(value) == HUE_LIGHT_GREY) return {wave.high, wave.high};
    if (hue_of(value) == HUE_DARK_GREY) return {wave.low, wave.low};
    return hue_of(value) > HUE_DARK_GREY ? Wave{0, 0} : wave;
}

Yiq generate(int value) {
    const Wave wave = wave_of(value);
    const float amplitude = (wave.high - wave.low) * 0.5F;
    return {(wave.high + wave.low) * 0.5F, PHASES[hue_of(value)] * amplitude,
            PHASES[hue_of(value) + 3] * amplitude};
}

// Each emphasis bit attenuates the signal during half of the wave, which darkens the colour and tints it.
Yiq emphasise(Yiq colour, int value) {
    constexpr std::array<int, EMPHASIS_ALL> tint_hues{0, 6, 10, 8, 2, 4, 0};
    const int emphasis = value >> 6;
    if (emphasis == 0 || hue_of(value) > HUE_DARK_GREY) return colour;
    if (emphasis == EMPHASIS_ALL) return {colour.y * 0.8972087F - 0.0884607F, colour.i, colour.q};

    float strength = wave_of(value).high * 0.10300499F + 0.0391419F;
    colour.y -= strength * 0.5F;
    const bool two_bits = (emphasis & (emphasis - 1)) != 0;
    if (two_bits) {
        strength *= 0.6F;
        colour.y -= strength;
    }
    const int tint = tint_hues[emphasis];
    return {colour.y, colour.i + PHASES[tint] * strength, colour.q + PHASES[tint + 3] * strength};
}

Yiq to_yiq(float r, float g, float b) {
    return {0.299F * r + 0.587F * g + 0.114F * b, 0.596F * r - 0.275F * g - 0.321F * b,
            0.212F * r - 0.523F * g + 0.311F * b};
}

Yiq to_yiq(Rgb colour) {
    constexpr float UNIT = 0.003921569F;  // 1 / 255
    return to_yiq(colour.r * UNIT, colour.g * UNIT, colour.b * UNIT);
}

// Bends red, green and blue by a parabola that stands in for a gamma curve, and scales for the decoder.
Yiq finish(Yiq colour, float bend) {
    const float y = colour.y - 0.5F / 256;
    const auto channel = [&](int index) {
        const float x =
            y + ntsc_default_matrix[2 * index] * colour.i + ntsc_default_matrix[2 * index + 1] * colour.q;
        return (x * bend - bend) * x + x;
    };
    const Yiq bent = to_yiq(channel(0), channel(1), channel(2));
    return {bent.y * 256 + LUMA_BLACK, bent.i * 256, bent.q * 256};
}

template <typename ColourOf>
SignalPalette make_palette(const Decoder& decoder, float bend, ColourOf colour_of) {
    SignalPalette palette{{}, decoder};
    for (int value = 0; value < PALETTE_SIZE; value++)
        palette.colours[value] = finish(colour_of(value), bend);
    return palette;
}

}  // namespace

PackedColour Decoder::decode(Yiq colour) const {
    const auto channel = [&](int index) {
        const float i_weight = matrix[2 * index] * cosine - matrix[2 * index + 1] * sine;
        const float q_weight = matrix[2 * index] * sine + matrix[2 * index + 1] * cosine;
        return static_cast<int>(colour.y + i_weight * colour.i + q_weight * colour.q);
    };
    constexpr int BLUE_MAX = 992;  // the one channel that could outgrow its ten bits
    return channel(0) << 21 | channel(1) << 11 | std::min(channel(2), BLUE_MAX) << 1;
}

SignalPalette signal_synthesise(const Decoder& decoder) {
    constexpr float TELEVISION_GAMMA = 0.1333F;  // over a monitor's
    return make_palette(decoder, std::pow(TELEVISION_GAMMA, 0.73F),
                        [](int value) { return emphasise(generate(value), value); });
}

SignalPalette signal_from_base_colours(const BaseColours& colours) {
    return make_palette(PLAIN_DECODER, 0, [&](int value) {
        return emphasise(to_yiq(rgb_of(colours[value % colours.size()])), value);
    });
}

SignalPalette signal_from_palette(const RgbPalette& palette) {
    return make_palette(PLAIN_DECODER, 0, [&](int value) { return to_yiq(palette[value]); });
}
