#pragma once

// The console's colours as a television receives them, and the television's way from there to RGB.
// Both the palettes and the NTSC filter are made from this.

#include <array>
#include <cstdint>

#include "output/palette.h"

// Luma, and the chroma's parts in phase and in quadrature with the colour burst.
struct Yiq {
    float y, i, q;
};

// The weights of I and Q in red, then in green, then in blue.
using DecoderMatrix = std::array<float, 6>;
constexpr DecoderMatrix ntsc_default_matrix{0.956F, 0.621F, -0.272F, -0.647F, -1.105F, 1.702F};
constexpr DecoderMatrix ntsc_sony_matrix{1.630F, 0.317F, -0.378F, -0.466F, -1.089F, 1.677F};

// R << 21 | G << 11 | B << 1, in ten bits each, where 512 is black and 768 full intensity. That leaves
// room to add such words and clamp the three channels at once.
using PackedColour = uint32_t;
constexpr PackedColour PACKED_ONES = 1 << 21 | 1 << 11 | 1 << 1;
constexpr PackedColour PACKED_BLACK = 512 * PACKED_ONES;
constexpr float LUMA_BLACK = 512.5F;  // the half rounds the decoder's result

// A television's colour decoder. The sine and cosine are those of its hue angle, times its saturation.
struct Decoder {
    DecoderMatrix matrix;
    float sine, cosine;

    [[nodiscard]] PackedColour decode(Yiq colour) const;
};

// Every screen value's signal, scaled like a PackedColour, and the decoder that shows it.
struct SignalPalette {
    std::array<Yiq, PALETTE_SIZE> colours;
    Decoder decoder;
};

// The 64 colours without emphasis, as 0xRRGGBB.
using BaseColours = std::array<uint32_t, 64>;

// The signal that the PPU generates, on a television with the given decoder.
[[nodiscard]] SignalPalette signal_synthesise(const Decoder& decoder);

// The signal that a plain decoder shows as these colours, under the PPU's emphasis.
[[nodiscard]] SignalPalette signal_from_base_colours(const BaseColours& colours);

// The signal that a plain decoder shows as this palette.
[[nodiscard]] SignalPalette signal_from_palette(const RgbPalette& palette);

// As 0xRRGGBB. A channel below black gives 0 or 1, one above full intensity 254.
constexpr uint32_t signal_clamp(PackedColour colour) {
    const uint32_t ranges = colour >> 9 & 0x300C03;  // the top two bits of each channel
    const uint32_t limit = 0x20280A02 - ranges;
    const uint32_t clamped = (colour | limit) & (limit - ranges);
    return (clamped >> 5 & 0xFF0000) | (clamped >> 3 & 0xFF00) | (clamped >> 1 & 0xFF);
}

constexpr Rgb rgb_of(uint32_t colour) {
    return {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
            static_cast<uint8_t>(colour)};
}
