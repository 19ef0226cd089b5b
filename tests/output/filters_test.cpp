/*
 * Draws small painted screens through the picture filters and compares the pixels. A parameterised
 * suite holds the rules that the five filters share, such as filling the target, sparing the gap
 * between its rows and hiding the overscan. The tests after it take one filter at a time. For None
 * and Scale the palette maps a value to itself, so pictures read as digits; for NTSC, flat bars, a
 * single vertical edge and three plain lines stand in for real pictures.
 */
#include "output/filters.h"

#include <gmock/gmock.h>

#include <numeric>
#include <set>
#include <span>

#include "output/ntsc.h"
#include "support/picture.h"

namespace {

using testing::Each;
using testing::ElementsAre;

class Filters : public testing::Test, public FilterBench {
protected:
    // Makes every pixel show its screen value.
    static void show_values() { std::iota(palette_mapped.begin(), palette_mapped.end(), 0); }
};

// A region of a picture as rows of digits, with a space between them.
std::string digits(const Picture& picture, int x, int y, int size) {
    std::string text;
    for (int row = 0; row < size; row++) {
        if (row > 0) text += ' ';
        for (const uint32_t pixel : picture.region(x, y + row, size, 1))
            text += static_cast<char>('0' + pixel);
    }
    return text;
}

// Every filter.

struct FilterCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    FilterFunction filter;
    int first_scale;
};

class EveryFilter : public Filters, public testing::WithParamInterface<FilterCase> {};

INSTANTIATE_TEST_SUITE_P(, EveryFilter,
                         testing::Values(FilterCase{"none", filter_none, 1},
                                         FilterCase{"scale", filter_scalenx, 2},
                                         FilterCase{"hq", filter_hqx, 2},
                                         FilterCase{"bilinear", filter_bilinear, 1},
                                         FilterCase{"ntsc", filter_ntsc, 2}),
                         [](const auto& test) { return test.param.name; });

TEST_P(EveryFilter, FillsItsTargetAndNothingElse) {
    constexpr int GAP = 8;
    constexpr uint16_t COLOUR = 0x1A7;
    const bool ntsc = GetParam().filter == filter_ntsc;
    screen.fill(COLOUR);
    height = 3;
    for (const int depth : {15, 16, 24, 32}) {
        // The expected colour depends on the depth, so the palette is mapped anew; the 1 by 1
        // picture only lends its pixel format.
        palette_map(*Picture(1, 1, depth).surface()->format);
        for (int scale = GetParam().first_scale; scale <= 4; scale++) {
            for (const uint8_t enabled : {0, 1}) {
                SCOPED_TRACE(testing::Message() << depth << " bits, " << scale << "x, overscan " << +enabled);
                overscan.enabled = enabled;
                const Picture picture = draw(GetParam().filter, scale, depth, GAP);
                const SDL_Surface& surface = *picture.surface();
                const uint32_t untouched = Picture(1, 1, depth).at(0, 0);
                const int margin = ntsc && !enabled ? 12 * scale : 0;  // the line fades in and out
                for (int y = 0; y < surface.h; y++) {
                    const Pixels row = picture.region(0, y, surface.w, 1);
                    ASSERT_EQ(std::count(row.begin(), row.end(), untouched), 0) << y;
                    // The NTSC filter dims the rows between lines, so there only the first row of
                    // each line is sure to have the plain colour.
                    if (!ntsc || y % scale == 0) {
                        ASSERT_EQ(
                            std::count(row.begin() + margin, row.end() - margin, palette_mapped[COLOUR]),
                            surface.w - 2 * margin)
                            << y;
                    }
                    // The check below looks at the gap that ends the row before, bytes y * pitch -
                    // 8 to y * pitch - 1, and row 0 has no row before it.
                    if (y == 0) continue;
                    ASSERT_THAT(std::span(picture.memory()).subspan(y * surface.pitch - GAP, GAP),
                                Each(Picture::UNTOUCHED));
                }
            }
        }
    }
}

TEST_P(EveryFilter, OverscanHidesTheBorders) {
    overscan.enabled = 1;
    const Picture plain = draw(GetParam().filter, 4);
    // The row above and the column to the left count as neighbours, and a television's line runs on.
    for (int n = 0; n < SCREEN_WIDTH * SCREEN_HEIGHT; n++) {
        const int x = n % SCREEN_WIDTH;
        const int y = n / SCREEN_WIDTH;
        // Columns 8 to 246 and rows 8 to 231 are visible. Row 7 and column 7 keep their values
        // because filters may read them, as do columns 247 to 250 for NTSC.
        if (x < 7 || y < 7 || y > 231 || x > (GetParam().filter == filter_ntsc ? 250 : 246)) screen[n] = 0x30;
    }
    EXPECT_TRUE(draw(GetParam().filter, 4).memory() == plain.memory());
}

TEST_P(EveryFilter, LeavesTooSmallATargetAlone) {
    // Each target is too small in one direction alone: 240 rows at 2x need 480, not 239, while 602
    // is the width that NTSC takes at 2x and more than the 512 of the others.
    for (const auto& [width, rows_high] : {std::pair{255, 480}, std::pair{602, 239}}) {
        const Picture picture(width, rows_high);
        draw(GetParam().filter, 2, picture);
        EXPECT_TRUE(picture.memory() == Picture(width, rows_high).memory());
    }
}

// None and Scale.

TEST_F(Filters, NoneDrawsSquaresFromTheFirstVisiblePixelToTheLast) {
    show_values();
    overscan.enabled = 1;
    paint(8, 8, {"12", "34"});
    paint(245, 230, {"56", "78"});
    EXPECT_EQ(digits(draw(filter_none, 1), 0, 0, 3), "120 340 000");
    const Picture picture = draw(filter_none, 3, 24);
    EXPECT_EQ(digits(picture, 0, 0, 4), "1112 1112 1112 3334");
    // The picture is 717 by 672, so this is its last corner: one row and one column of the pixels
    // before, then the whole 3 by 3 square of the last pixel.
    EXPECT_EQ(digits(picture, 713, 668, 4), "5666 7888 7888 7888");
}

TEST_F(Filters, ScaleRoundsACornerThatAnEdgeCrosses) {
    const struct {
        std::vector<const char*> neighbourhood;
        const char *twice, *thrice;
    } cases[] = {
        {{"110", "100", "000"}, "10 00", "100 000 000"},
        {{"111", "100", "000"}, "10 00", "110 000 000"},  // a shallow edge
        {{"110", "100", "100"}, "10 00", "100 100 000"},  // a steep one
        {{"111", "001", "000"}, "01 00", "011 000 000"},
        {{"011", "001", "001"}, "01 00", "001 001 000"},
        {{"100", "100", "111"}, "00 10", "000 100 110"},
        {{"001", "001", "111"}, "00 01", "000 001 011"},
        {{"010", "102", "020"}, "10 02", "100 000 002"},  // two edges
        {{"010", "101", "000"}, "00 00", "000 000 000"},  // the tip of a line stays
        {{"010", "100", "010"}, "00 00", "000 000 000"},
    };
    show_values();
    height = 3;
    for (const auto& c : cases) {
        // The centre's block is compared. In the first case the pixels above and left are both 1
        // and unlike those right and below, so the top-left corner turns 1. At the tip of a line
        // the right one is 1 as well, and nothing changes. The first three cases differ only in
        // their corners, which matter at 3x but not at 2x.
        paint(0, 0, c.neighbourhood);
        EXPECT_EQ(digits(draw(filter_scalenx, 2), 2, 2, 2), c.twice);
        EXPECT_EQ(digits(draw(filter_scalenx, 3), 3, 3, 3), c.thrice);
    }
}

TEST_F(Filters, ScaleSeesTheBorderAboveAndLeftOnly) {
    show_values();
    overscan.enabled = 1;
    paint(7, 7, {"01", "10"});
    paint(246, 231, {"01", "10"});
    const Picture picture = draw(filter_scalenx, 2);
    // The 0 at (8, 8) has a 1 above it in row 7 and one beside it in column 7, so it is rounded.
    // The 0 at (246, 231) has its 1s to the right and below, outside the window, where they must
    // not count.
    EXPECT_EQ(digits(picture, 0, 0, 2), "10 00");
    EXPECT_EQ(digits(picture, 476, 446, 2), "00 00");
}

TEST_F(Filters, Scale4xComparesValuesFirstAndColoursThen) {
    show_values();
    height = 4;
    paint(0, 0, {"1110", "1100", "1000"});
    EXPECT_EQ(digits(draw(filter_scalenx, 4), 4, 4, 6), "111111 111110 111000 110000 110000 100000");

    // A twin of colour 1 stops the first pass from rounding the step, but not the second.
    palette_mapped[2] = 1;
    paint(0, 0, {"1200", "1000", "0000"});
    // The pixel has a 2 above and a 1 to the left, so the first pass leaves it whole. The second
    // finds equal colours there and changes one of the block's sixteen pixels.
    EXPECT_EQ(digits(draw(filter_scalenx, 4), 4, 4, 3), "100 000 000");
}

// Bilinear.

TEST_F(Filters, BilinearMixesTheFourNearestPixels) {
    palette_rgb = {{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}};
    paint(0, 0, {"12", "30"});
    paint(254, 238, {"01", "23"});
    const Picture picture = draw(filter_bilinear, 2);
    // At 2x the weights of the first steps are 63 and 127 of 128, both ways: 255 * 65 * 65 >> 14 is $41.
    EXPECT_THAT(picture.region(0, 0, 3, 1), ElementsAre(0xFF0000, 0x817D00, 0x01FD00));
    // In the last of these green has a weight of 63 * 1, and 255 * 63 >> 14 is 0, so it vanishes.
    EXPECT_THAT(picture.region(0, 1, 2, 2), ElementsAre(0x81007D, 0x413F3F, 0x0100FD, 0x010080));
    // The last step falls short of the last pixel by 1 of 128.
    EXPECT_EQ(picture.at(511, 479), 0x0101FB);
}

// NTSC.

TEST_F(Filters, NtscWidths) {
    std::vector<int> widths;
    for (const int scale : {2, 3, 4}) {
        // Three pixels become 7, 10 or 14 columns. 256 pixels need 86 such groups, the last one
        // partly filled, which makes 602, 860 and 1204.
        widths.push_back(ntsc_picture_width(scale, 256, false));
        widths.push_back(ntsc_picture_width(scale, 239, true));
    }
    EXPECT_THAT(widths, ElementsAre(602, 556, 860, 793, 1204, 1109));
}

TEST_F(Filters, NtscShowsFlatAreasInThePalettesColours) {
    constexpr int BAR = 16;
    height = 32 * 3;  // sixteen bars across, each through the three burst phases
    for (int n = 0; n < height * SCREEN_WIDTH; n++)
        screen[n] = n / SCREEN_WIDTH / 3 * 16 + n % SCREEN_WIDTH / BAR;
    for (const auto& [kind, format] :
         {std::pair{PALETTE_NTSC, NTSC_COMPOSITE}, std::pair{PALETTE_SONY, NTSC_SVIDEO},
          std::pair{PALETTE_GREEN, NTSC_RGB}}) {
        use_palette(kind, format);
        const Picture picture = draw(filter_ntsc, 2);
        for (int y = 0; y < height; y++) {
            // Samples are taken from the middle of a bar, as the colours of neighbouring bars mix
            // near its sides. For x = 8 they are columns 18 to 24.
            for (int x = BAR / 2; x < SCREEN_WIDTH; x += BAR) {
                ASSERT_THAT(picture.region(x * 7 / 3, 2 * y, 7, 1), Each(palette_mapped[rows[y][x]]))
                    << x << " " << y;
            }
        }
    }
}

// Black, with light grey from the middle on.
class NtscEdge : public Filters {
protected:
    NtscEdge() {
        height = 4;
        for (int n = 0; n < height * SCREEN_WIDTH; n++) screen[n] = n % SCREEN_WIDTH < 128 ? 0x0F : 0x10;
    }

    static Pixels edge(const Picture& picture, int y) { return picture.region(294, y, 21, 1); }

    // The largest distance between red and blue, which is 0 for a grey. The shift gives red alone
    // only if the pixel's top byte is 0.
    static int colourfulness(const Pixels& pixels) {
        int most = 0;
        for (const int pixel : pixels) most = std::max(most, std::abs((pixel >> 16) - (pixel & 0xFF)));
        return most;
    }
};

TEST_F(NtscEdge, CompositeHasFringesThatRepeatEveryThreeLines) {
    const Picture picture = draw(filter_ntsc, 2);
    EXPECT_GT(colourfulness(edge(picture, 0)), 8);
    // At 2x the even rows are the lines themselves. The extra brackets keep the commas inside the
    // braces from splitting the macro's arguments.
    EXPECT_EQ((std::set{edge(picture, 0), edge(picture, 2), edge(picture, 4)}.size()), 3U);
    EXPECT_EQ(edge(picture, 6), edge(picture, 0));
    EXPECT_EQ(draw(filter_ntsc, 2).memory(), picture.memory());

    palette_set_ntsc_format(NTSC_SVIDEO);
    EXPECT_LE(colourfulness(edge(draw(filter_ntsc, 2), 0)), 2);
}

// 128 pixels are 298.7 outputs, and the picture is centred in a line that is 4.7 outputs longer than it.
TEST_F(NtscEdge, LiesWhereTheScreenHasIt) {
    use_palette(PALETTE_NTSC, NTSC_RGB);
    const Picture picture = draw(filter_ntsc, 2);
    // The edge is due at 4.7 / 2 + 298.7, about output 301, so the checks stand two outputs to
    // either side. In a grey, blue can stand for the brightness.
    const uint32_t half = palette_rgb[0x10].b / 2;
    EXPECT_LT(picture.at(299, 0) & 0xFF, half);
    EXPECT_GT(picture.at(303, 0) & 0xFF, half);
    EXPECT_LT(picture.at(601, 0) & 0xFF, half) << "the line ends in black";
}

TEST_F(NtscEdge, LargerSizesRepeatOutputs) {
    // Group 43 begins at output 301, right at the edge, where the outputs change from one to the
    // next and so tell which of them are repeated.
    const Pixels o = draw(filter_ntsc, 2).region(43 * 7, 0, 7, 1);
    EXPECT_THAT(draw(filter_ntsc, 3).region(43 * 10, 0, 10, 1),
                ElementsAre(o[0], o[1], o[1], o[2], o[3], o[3], o[4], o[5], o[5], o[6]));
    EXPECT_THAT(draw(filter_ntsc, 4).region(43 * 14, 1, 6, 1),
                ElementsAre(o[0], o[0], o[1], o[1], o[2], o[2]));
}

TEST_F(Filters, NtscDimsTheRowsBetweenLines) {
    // A white line over a black one over a last white one. White is 254, so the mean is $7F, or 16 of 31.
    const struct {
        int depth, scale;
        Pixels column;
    } cases[] = {
        {32, 2, {0xFEFEFE, 0x7C787C, 0, 0x7C787C, 0xFEFEFE, 0xFBF7FB}},
        {24, 3, {0xFEFEFE, 0x7C787C, 0x7C787C, 0, 0x7C787C, 0x7C787C, 0xFEFEFE, 0xFBF7FB, 0xFBF7FB}},
        {16, 4, {0xFFFF, 0xFFFF, 0x738E, 0x738E, 0, 0, 0x738E, 0x738E, 0xFFFF, 0xFFFF, 0xE71C, 0xE71C}},
        {15, 2, {0x7FFF, 0x39CE, 0, 0x39CE, 0x7FFF, 0x739C}},
    };
    palette_rgb = {{{255, 255, 255}}};
    palette_set_ntsc_format(NTSC_COMPOSITE);
    std::fill_n(rows[1], SCREEN_WIDTH, 1);
    height = 3;
    for (const auto& c : cases) {
        // Dimming takes 3 from red and blue and 7 from green here: $7F becomes $7C and $78, and
        // $FE becomes $FB and $F7. The last line has none below it and is dimmed without being
        // mixed. At 3x one row is full and two are dimmed, at 4x two and two.
        EXPECT_EQ(draw(filter_ntsc, c.scale, c.depth).region(300, 0, 1, 3 * c.scale), c.column) << c.depth;
    }
}

}  // namespace
