/*
 * Checks that a screen value, a six-bit colour number with three emphasis bits above it, becomes
 * the expected colour under several kinds of palette, the right pixel for a surface's format, and
 * bright or dark for the Zapper. The tests share the global palette_rgb: use_palette refills it,
 * two tests write single entries by hand, and results are read from it or from palette_mapped. A
 * test that compares two palettes therefore has to copy the first before it asks for the second.
 */
#include "output/palette.h"

#include <gmock/gmock.h>

#include "core/host.h"
#include "support/picture.h"

namespace {

using testing::ElementsAre;
using testing::Le;

class Palettes : public testing::Test, public FilterBench {};

// How far each channel of a screen value's colour is from `expected`.
std::array<int, 3> error_of(int value, Rgb expected) {
    const Rgb c = palette_rgb[value];
    // The channels are promoted to int before the subtraction, so a channel below the expected one
    // gives a negative difference and not a wrapped one.
    return {std::abs(c.r - expected.r), std::abs(c.g - expected.g), std::abs(c.b - expected.b)};
}

// The colours are worked out from the signal's voltages in exact arithmetic, hence the margin.
TEST_F(Palettes, ColoursFollowTheSignal) {
    const struct {
        PaletteKind kind;
        int value;
        Rgb colour;
    } cases[] = {
        {PALETTE_PAL, 0x000, {0x80, 0x80, 0x80}},  // as in the table
        {PALETTE_PAL, 0x013, {0xB7, 0x33, 0xCC}},  // as in the table
        {PALETTE_PAL, 0x039, {0xCC, 0xE1, 0x99}},  // as in the table
        {PALETTE_PAL, 0x050, {213, 179, 156}},     // red emphasis
        {PALETTE_PAL, 0x1EA, {41, 178, 66}},       // all three
        {PALETTE_NTSC, 0x000, {88, 88, 88}},      {PALETTE_NTSC, 0x02D, {66, 66, 66}},
        {PALETTE_NTSC, 0x00F, {0, 0, 0}},         {PALETTE_NTSC, 0x012, {51, 55, 255}},
        {PALETTE_NTSC, 0x016, {166, 39, 33}},     {PALETTE_NTSC, 0x02A, {81, 223, 33}},
        {PALETTE_NTSC, 0x050, {178, 133, 128}},  // a grey under each emphasis
        {PALETTE_NTSC, 0x090, {121, 167, 106}},   {PALETTE_NTSC, 0x0D0, {132, 133, 95}},
        {PALETTE_NTSC, 0x110, {139, 138, 207}},   {PALETTE_NTSC, 0x150, {143, 116, 152}},
        {PALETTE_NTSC, 0x190, {110, 136, 139}},   {PALETTE_NTSC, 0x1D0, {118, 118, 118}},
        {PALETTE_SONY, 0x016, {210, 44, 0}},      {PALETTE_SONY, 0x01A, {0, 125, 6}},
        {PALETTE_MONO, 0x016, {76, 76, 76}},
    };
    for (const auto& c : cases) {
        use_palette(c.kind);
        EXPECT_THAT(error_of(c.value, c.colour), testing::Each(Le(1))) << +c.kind << " " << c.value;
    }
}

TEST_F(Palettes, ClampLeavesOneBelowBlackAnd254AboveWhite) {
    EXPECT_THAT(palette_rgb[0x0D].r, Le(1));
    use_palette(PALETTE_SONY);
    EXPECT_EQ(palette_rgb[0x26].r, 254);
}

TEST_F(Palettes, EmphasisLeavesTheBlackColumnsAlone) {
    for (const PaletteKind kind : {PALETTE_PAL, PALETTE_NTSC}) {
        use_palette(kind);
        for (int value = 0x40; value < PALETTE_SIZE; value++) {
            // Just columns 0x0E and 0x0F are compared, each entry with its twin without emphasis:
            // 0x7F, for one, must equal 0x3F.
            if ((value & 0x0F) < 0x0E) continue;
            EXPECT_EQ(palette_rgb[value], palette_rgb[value & 0x3F]) << value;
        }
    }
}

TEST_F(Palettes, MonochromeIsGreyAndGreenIsThatTinted) {
    use_palette(PALETTE_MONO);
    const RgbPalette greys = palette_rgb;
    use_palette(PALETTE_GREEN);
    for (int value = 0; value < PALETTE_SIZE; value++) {
        const uint8_t grey = greys[value].r;
        ASSERT_EQ(greys[value], (Rgb{grey, grey, grey})) << value;
        // Both are worked out in int and clamped before they are narrowed to a byte: grey 76 gives
        // {44, 108, 44}, and grey 0 gives {0, 32, 0}, not a red and blue wrapped to 224.
        const uint8_t less = std::max(grey - 32, 0);
        const uint8_t more = std::min(grey + 32, 255);
        ASSERT_THAT(error_of(value, {less, more, less}), testing::Each(Le(1))) << value;
    }
}

TEST_F(Palettes, NtscFormatDoesNotChangeTheColours) {
    const RgbPalette composite = palette_rgb;
    use_palette(PALETTE_NTSC, NTSC_RGB);
    palette_set_ntsc_format(NTSC_SVIDEO);
    EXPECT_EQ(palette_rgb, composite);
}

TEST_F(Palettes, MappedColoursAreInTheSurfacesFormat) {
    // In 5-6-5 the channels become 31, 33 and 2, so 0xF800 + 0x420 + 2 = 0xFC22. In 5-5-5 they
    // become 31, 16 and 2, so 0x7C00 + 0x200 + 2 = 0x7E02.
    palette_rgb[511] = {0xF8, 0x84, 0x10};
    Pixels mapped;
    for (const int depth : {32, 16, 15}) {
        palette_map(*Picture(1, 1, depth).surface()->format);
        mapped.push_back(palette_mapped[511]);
    }
    EXPECT_THAT(mapped, ElementsAre(0xF88410, 0xFC22, 0x7E02));
}

TEST_F(Palettes, ZapperSeesLumaAbove128) {
    // The two greens are one step apart and so pin the threshold. The other two show that strong
    // red and blue together stay dark, while red with some green is bright.
    const std::pair<Rgb, bool> cases[] = {
        {{0, 219, 0}, false}, {{0, 220, 0}, true}, {{255, 0, 255}, false}, {{255, 90, 0}, true}};
    for (const auto& [colour, bright] : cases) {
        palette_rgb[300] = colour;
        EXPECT_EQ(palette_is_bright(300), bright) << +colour.g;
    }
}

}  // namespace
