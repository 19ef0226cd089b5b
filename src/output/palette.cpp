/*
 * Turns a palette kind into a signal, and that signal into the colours drawn on screen. signal_of
 * chooses the signal, and decode runs it through the signal's own decoder to fill palette_rgb. The
 * other public functions read palette_rgb, so palette_rebuild has to come before them.
 */
#include "output/palette.h"

#include <SDL_video.h>

#include <algorithm>
#include <cmath>

#include "core/host.h"
#include "hqx/hqx.h"
#include "output/ntsc.h"
#include "output/tv_signal.h"

namespace {

// Holds the colours without emphasis; higher screen values wrap round to them. Value 0x41 takes
// entry 1, 0x0000BB, which is then darkened and tinted for emphasis 1.
constexpr BaseColours palette_pal_base{
    0x808080, 0x0000BB, 0x3700BF, 0x8400A6, 0xBB006A, 0xB7001E, 0xB30000, 0x912600,  // $00
    0x7B2B00, 0x003E00, 0x00480D, 0x003C22, 0x002F66, 0x000000, 0x050505, 0x050505,  // $08
    0xC8C8C8, 0x0059FF, 0x443CFF, 0xB733CC, 0xFF33AA, 0xFF375E, 0xFF371A, 0xD54B00,  // $10
    0xC46200, 0x3C7B00, 0x1E8415, 0x009566, 0x0084C4, 0x111111, 0x090909, 0x090909,  // $18
    0xFFFFFF, 0x0095FF, 0x6F84FF, 0xD56FFF, 0xFF77CC, 0xFF6F99, 0xFF7B59, 0xFF915F,  // $20
    0xFFA233, 0xA6BF00, 0x51D96A, 0x4DD5AE, 0x00D9FF, 0x666666, 0x0D0D0D, 0x0D0D0D,  // $28
    0xFFFFFF, 0x84BFFF, 0xBBBBFF, 0xD0BBFF, 0xFFBFEA, 0xFFBFCC, 0xFFC4B7, 0xFFCCAE,  // $30
    0xFFD9A2, 0xCCE199, 0xAEEEB7, 0xAAF7EE, 0xB3EEFF, 0xDDDDDD, 0x111111, 0x111111,  // $38
};

constexpr float NTSC_HUE = -0.2617994F;  // -15 degrees
constexpr Decoder SONY_DECODER{ntsc_sony_matrix, 0, 1};
constexpr Decoder MONOCHROME_DECODER{ntsc_default_matrix, 0, 0};

RgbPalette decode(const SignalPalette& signal) {
    RgbPalette palette;
    std::transform(signal.colours.begin(), signal.colours.end(), palette.begin(),
                   [&](Yiq colour) { return rgb_of(signal_clamp(signal.decoder.decode(colour))); });
    return palette;
}

RgbPalette tinted_green(RgbPalette palette) {
    constexpr int TINT = 32;
    for (Rgb& colour : palette) {
        // The sums are done in int and clamped before they narrow to a byte: 20 becomes 0, not
        // 244.
        colour.r = std::max(colour.r - TINT, 0);
        colour.g = std::min(colour.g + TINT, 255);
        colour.b = std::max(colour.b - TINT, 0);
    }
    return palette;
}

SignalPalette signal_of(PaletteKind kind) {
    switch (kind) {
        case PALETTE_PAL: return signal_from_base_colours(palette_pal_base);
        case PALETTE_SONY: return signal_synthesise(SONY_DECODER);
        case PALETTE_MONO: return signal_synthesise(MONOCHROME_DECODER);
        case PALETTE_GREEN:
            // The tint works on RGB, so the grey signal is decoded, tinted and encoded again.
            return signal_from_palette(tinted_green(decode(signal_synthesise(MONOCHROME_DECODER))));
        case PALETTE_NTSC: break;
    }
    return signal_synthesise({ntsc_default_matrix, std::sin(NTSC_HUE), std::cos(NTSC_HUE)});
}

}  // namespace

void palette_rebuild(PaletteKind kind, NtscFormat format, const SDL_PixelFormat& pixel_format) {
    const SignalPalette signal = signal_of(kind);
    palette_rgb = decode(signal);
    ntsc_apply_palette(format, signal);
    hqx_build_yuv_table();
    palette_map(pixel_format);
}

void palette_map(const SDL_PixelFormat& pixel_format) {
    std::transform(palette_rgb.begin(), palette_rgb.end(), palette_mapped.begin(),
                   [&](Rgb colour) { return SDL_MapRGB(&pixel_format, colour.r, colour.g, colour.b); });
}

void palette_set_ntsc_format(NtscFormat format) {
    // The palette kind isn't known here, so the signal is encoded afresh from RGB.
    ntsc_apply_palette(format, signal_from_palette(palette_rgb));
}

// Grey 128 has a luma of 127, so it doesn't count as bright.
bool palette_is_bright(uint16_t screen_value) { return palette_luma(palette_rgb[screen_value]) > 128; }
