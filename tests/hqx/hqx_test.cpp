/*
 * Checks the hqx magnifiers against blocks worked out by hand and against properties such as
 * symmetry. The comparison table and the palette are set independently: the table decides which
 * neighbours count as alike, and the colours show which of them went into a blend. Expected blocks
 * are written as weighted sums, turned into colours and compared with what the filter draws. The
 * last tests turn to the global window, which filter_hqx sets up and the magnifiers walk to its
 * end.
 */
#include "hqx/hqx.h"

#include <gmock/gmock.h>

#include <random>
#include <span>
#include <sstream>

#include "support/picture.h"

namespace {

using testing::Each;
using testing::ElementsAre;

constexpr uint32_t yuv(int y, int u, int v) { return y << 16 | u << 8 | v; }

class Hqx : public testing::Test, public FilterBench {
protected:
    // The screen values 1 to 9 stand as the neighbours w1 to w9 of the pixel at (1, 1).
    Hqx() {
        height = 3;
        paint(0, 0, {"123", "456", "789"});
        std::minstd_rand random;
        // The default seed gives the same colours in each run. The generator's values stay below
        // 2^31, and the factor 3 lets the top byte go above $7F too.
        for (uint32_t& colour : palette_mapped) colour = random() * 3;
    }

    // `kinds` has a letter for each of the nine; those with the same letter are alike.
    static void compare_as(const std::string& kinds) {
        // The letter's low four bits become U: 'a' gives 16 and 'b' gives 32. Steps of 16 lie
        // beyond the U threshold of 7, so the letters used here count as different, while Y and V
        // play no part.
        for (int n = 0; n < 9; n++) hqx_yuv_table[n + 1] = yuv(0, kinds[n] % 16 * 16, 0);
    }

    // Pixels written as sums: "5w5+2w4+w2" is that mean of the neighbours' colours.
    static Pixels means(const std::string& sums) {
        Pixels pixels;
        std::istringstream words(sums);
        for (std::string sum; words >> sum;) {
            std::vector<uint32_t> colours;
            // In "5w5+2w4+w2" the terms start at 0, 4 and 8 and their w's stand at 1, 5 and 8, so
            // the last has no number before it and counts once. The step of 3 passes the w, its
            // digit and the plus.
            for (size_t w = sum.find('w'), term = 0; w != std::string::npos;
                 term = w + 3, w = sum.find('w', term)) {
                colours.insert(colours.end(), w == term ? 1 : std::stoi(sum.substr(term)),
                               palette_mapped[sum[w + 1] - '0']);
            }
            uint32_t mean = 0;
            for (const int shift : {0, 8, 16, 24}) {
                uint32_t total = 0;
                for (const uint32_t colour : colours) total += colour >> shift & 0xFF;
                mean |= total / colours.size() << shift;
            }
            pixels.push_back(mean);
        }
        return pixels;
    }

    Pixels centre_block(int scale) { return draw(filter_hqx, scale).block(1, 1, scale); }
};

// Grey 128 gives a Y of 127 and grey 1 gives 0, because the weighted sum falls just short of the
// whole number and loses its fraction. For pure green, 0.587 * 255 is 149.685, which becomes 149.
TEST_F(Hqx, YuvWordsAreTruncated) {
    palette_rgb = {{{0, 0, 0},
                    {255, 255, 255},
                    {128, 128, 128},
                    {100, 100, 100},
                    {1, 1, 1},
                    {255, 0, 0},
                    {0, 255, 0},
                    {0, 0, 255},
                    {255, 255, 0}}};
    hqx_build_yuv_table();
    EXPECT_THAT(std::span(hqx_yuv_table).first(9),
                ElementsAre(yuv(0, 128, 128), yuv(255, 128, 128), yuv(127, 128, 128), yuv(100, 128, 128),
                            yuv(0, 128, 128), yuv(76, 85, 255), yuv(149, 44, 22), yuv(29, 255, 108),
                            yuv(225, 1, 148)));
}

TEST_F(Hqx, TableFollowsThePalette) {
    EXPECT_NE(hqx_yuv_table[0x16] & 0xFFFF, yuv(0, 128, 128));
    use_palette(PALETTE_MONO);
    EXPECT_EQ(hqx_yuv_table[0x16] & 0xFFFF, yuv(0, 128, 128));
}

TEST_F(Hqx, ADotStandsOutOnlyBeyondTheThresholds) {
    paint(0, 0, {"000", "010", "000"});
    palette_mapped = {0, 0xFFFFFFFF};
    hqx_yuv_table[0] = yuv(128, 128, 128);
    for (const auto& [threshold, shift] : {std::pair{48, 16}, std::pair{7, 8}, std::pair{6, 0}}) {
        for (const int sign : {-1, 1}) {
            // At the threshold the dot is still alike and blends as 2w5+w2+w4 with black: 255 * 2
            // / 4 is $7F. One step further it blends as 14w5+w2+w4, and 255 * 14 / 16 is $DF.
            hqx_yuv_table[1] = hqx_yuv_table[0] + sign * (threshold << shift);
            EXPECT_THAT(centre_block(2), Each(0x7F7F7F7F)) << sign * threshold;
            hqx_yuv_table[1] += sign * (1 << shift);
            EXPECT_THAT(centre_block(2), Each(0xDFDFDFDF)) << sign * threshold;
            EXPECT_THAT(draw(filter_hqx, 2).region(0, 0, 6, 2), Each(0));
        }
    }
}

TEST_F(Hqx, WorkedBlocks) {
    // A double space parts the rows of a block. In "ababaaaaa" w2 and w4 differ from the centre
    // but match each other, so the top-left corner blends them in. In "abacaaaaa" they differ from
    // each other too, and the corner takes w1 instead.
    const struct {
        const char* kinds;
        int scale;
        const char* block;
    } cases[] = {
        // Nothing differs; or only the corners, which makes no difference.
        {"aaaaaaaaa", 2, "2w5+w2+w4 2w5+w2+w6  2w5+w4+w8 2w5+w6+w8"},
        {"aaaaaaaaa", 3, "2w5+w2+w4 3w5+w2 2w5+w2+w6  3w5+w4 w5 3w5+w6  2w5+w4+w8 3w5+w8 2w5+w6+w8"},
        {"babaaabab", 4,
         "2w5+w2+w4 5w5+2w2+w4 5w5+2w2+w6 2w5+w2+w6  5w5+2w4+w2 6w5+w2+w4 6w5+w2+w6 5w5+2w6+w2 "
         "5w5+2w4+w8 6w5+w4+w8 6w5+w6+w8 5w5+2w6+w8  2w5+w4+w8 5w5+2w8+w4 5w5+2w8+w6 2w5+w6+w8"},
        // A diagonal across the top-left corner, and two unrelated neighbours there.
        {"ababaaaaa", 2, "2w5+w2+w4 2w5+w3+w6  2w5+w7+w8 2w5+w6+w8"},
        {"ababaaaaa", 3, "2w5+7w2+7w4 7w5+w2 3w5+w3  7w5+w4 w5 3w5+w6  3w5+w7 3w5+w8 2w5+w6+w8"},
        {"abacaaaaa", 3, "3w5+w1 w5 3w5+w3  w5 w5 3w5+w6  3w5+w7 3w5+w8 2w5+w6+w8"},
        {"ababaaaaa", 4,
         "w2+w4 w2+w5 3w5+w3 5w5+3w3  w4+w5 w5 7w5+w3 5w5+2w6+w3 "
         "3w5+w7 7w5+w7 6w5+w6+w8 5w5+2w6+w8  5w5+3w7 5w5+2w8+w7 5w5+2w8+w6 2w5+w6+w8"},
        {"abacaaaaa", 4,
         "5w5+3w1 3w5+w1 3w5+w3 5w5+3w3  3w5+w1 7w5+w1 7w5+w3 5w5+2w6+w3 "
         "3w5+w7 7w5+w7 6w5+w6+w8 5w5+2w6+w8  5w5+3w7 5w5+2w8+w7 5w5+2w8+w6 2w5+w6+w8"},
        // A shallow diagonal across the top-right corner: one pair decides both top corners.
        {"bbaaabaaa", 2, "5w5+2w2+w4 2w5+3w2+3w6  2w5+w4+w8 2w5+w8+w9"},
        {"bbaaabaaa", 3, "2w5+w2+w4 3w2+w5 w2+w6  3w5+w4 w5 3w5+w6  2w5+w4+w8 3w5+w8 3w5+w9"},
        {"bbaaabaaa", 4,
         "3w5+w2 3w2+w5 5w2+3w6 w2+w6  5w5+3w4 7w5+w4 6w5+w2+w6 2w6+w2+w5 "
         "5w5+2w4+w8 6w5+w4+w8 7w5+w9 3w5+w9  2w5+w4+w8 5w5+2w8+w4 5w5+2w8+w9 5w5+3w9"},
        {"bbaaacaaa", 4,
         "5w5+3w4 7w5+w4 3w5+w3 5w5+3w3  5w5+3w4 7w5+w4 7w5+w3 3w5+w3 "
         "5w5+2w4+w8 6w5+w4+w8 7w5+w9 3w5+w9  2w5+w4+w8 5w5+2w8+w4 5w5+2w8+w9 5w5+3w9"},
        // A line, the end of a diagonal line, and a dot among one colour and among many.
        {"bbbaaabbb", 2, "3w5+w4 3w5+w6  3w5+w4 3w5+w6"},
        {"bbbbabbba", 3, "2w5+w2+w4 7w5+w2 2w5+7w2+7w6  7w5+w4 w5 7w5+w6  2w5+7w4+7w8 7w5+w8 3w5+w9"},
        {"bbbbabbbb", 2, "14w5+w2+w4 14w5+w2+w6  14w5+w4+w8 14w5+w6+w8"},
        {"bbbbabbbb", 3, "2w5+w2+w4 w5 2w5+w2+w6  w5 w5 w5  2w5+w4+w8 w5 2w5+w6+w8"},
        {"bbbbabbbb", 4, "2w5+w2+w4 w5 w5 2w5+w2+w6  w5 w5 w5 w5  w5 w5 w5 w5  2w5+w4+w8 w5 w5 2w5+w6+w8"},
        {"bcbdadbcb", 3, "w5 w5 w5  w5 w5 w5  w5 w5 w5"},
    };
    for (const auto& c : cases) {
        compare_as(c.kinds);
        EXPECT_EQ(centre_block(c.scale), means(c.block)) << c.kinds << " at " << c.scale << "x";
    }
}

// The two mirrors are built in, but the diagonal holds only if every rule and every entry of the grid is
// right.
TEST_F(Hqx, ATransposedScreenGivesTheTransposedPicture) {
    // Row and column 160 are filled but not compared. The pixels before them need them as
    // neighbours, yet row 160 is the last one while column 160 still has column 161 to its right,
    // so these two need not mirror each other.
    constexpr int SIZE = 160;
    height = SIZE + 1;
    std::minstd_rand random;
    // Three kinds of value, 16 apart in U, mix like and unlike neighbours, while the colours still
    // tell values of one kind apart.
    for (int value = 0; value < PALETTE_SIZE; value++) hqx_yuv_table[value] = yuv(0, value % 5 % 3 * 16, 0);
    for (uint16_t& value : screen) value = random() % PALETTE_SIZE;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < y; x++) rows[y][x] = rows[x][y];
    }
    for (const int scale : {2, 3, 4}) {
        const Picture picture = draw(filter_hqx, scale);
        int unlike = 0;
        for (int y = 0; y < SIZE * scale; y++) {
            for (int x = 0; x < y; x++) unlike += picture.at(x, y) != picture.at(y, x);
        }
        EXPECT_EQ(unlike, 0) << scale;
    }
}

TEST_F(Hqx, EdgesRepeatExceptWhereABorderLiesAboveOrLeft) {
    compare_as("aaaaaaaaa");
    // With everything alike a corner is 2w5 plus the two neighbours beside it, and a missing
    // neighbour shows as one more w5. The 5 lands on (255, 2), the last pixel, so its top-right
    // 2w5+w2+w6 becomes 3w5+w2.
    paint(254, 1, {"12", "45"});
    Picture picture = draw(filter_hqx, 2);
    EXPECT_EQ(picture.block(0, 0, 2), means("w1 3w1+w2  3w1+w4 2w1+w2+w4"));
    EXPECT_EQ(picture.block(255, 2, 2), means("2w5+w2+w4 3w5+w2  3w5+w4 w5"));

    overscan.enabled = 1;
    // The first pixel drawn is (8, 8), which gets the 5; the values 1 to 4 and 7 lie in the
    // cropped border.
    paint(7, 7, {"123", "456", "789"});
    EXPECT_EQ(draw(filter_hqx, 2).block(0, 0, 2), means("2w5+w2+w4 2w5+w2+w6  2w5+w4+w8 2w5+w6+w8"));
}

std::array<uint16_t, 6> fields(const HqxWindow& w) {
    return {w.cur_x, w.cur_y, w.x_start, w.x_end, w.y_end, w.width};
}

TEST_F(Hqx, FilterCropsTheScreenIntoTheWindowThatTheMagnifierWalks) {
    // The ends are exclusive: with overscan 8 + 239 is 247 and 8 + 224 is 232. A frame that is
    // drawn leaves the cursor at both ends. With a scale that has no magnifier, or a height of 0,
    // it stays at column 0 of the first row.
    const struct {
        uint8_t overscan;
        uint16_t height;
        int scale;
        std::array<uint16_t, 6> window;  // after the frame
        bool draws;
    } cases[] = {
        {0, 240, 2, {256, 240, 0, 256, 240, 256}, true}, {1, 224, 3, {247, 232, 8, 247, 232, 239}, true},
        {0, 240, 1, {0, 0, 0, 256, 240, 256}, false},    {1, 224, 5, {0, 8, 8, 247, 232, 239}, false},
        {1, 0, 4, {0, 8, 8, 247, 8, 239}, false},
    };
    for (const auto& c : cases) {
        overscan.enabled = c.overscan;
        const uint16_t width = c.overscan ? 239 : 256;
        // At least one row high, so that the case with a height of 0 still has memory in which a
        // stray write would show.
        const Picture picture(c.scale * width, c.scale * std::max<int>(c.height, 1));
        filter_hqx(screen, rows, palette_mapped, picture.surface(), width, c.height,
                   static_cast<uint8_t>(c.scale));
        EXPECT_EQ(fields(hqx_window), c.window) << c.scale << "x";
        EXPECT_EQ(picture.memory() != Picture(picture.surface()->w, picture.surface()->h).memory(), c.draws);
    }
}

// The window's first block is the first of the target, wherever the window lies on the screen.
TEST_F(Hqx, MagnifiersReadAboveAndLeftOfTheWindowButNothingBeyondIt) {
    // A value that compares as alike to black, but has a colour of its own, takes part in every blend.
    constexpr uint16_t BLACK = 0x0F, ALIKE = 0x1F;
    hqx_yuv_table[ALIKE] = hqx_yuv_table[BLACK];
    using Magnifier = void (*)(const uint16_t*, SDL_Surface*, const MappedPalette&);
    const std::pair<Magnifier, int> magnifiers[] = {{hq2x_scale, 2}, {hq3x_scale, 3}, {hq4x_scale, 4}};
    for (const auto& magnifier : magnifiers) {
        // Plain variables, not a structured binding: clang 14 does not let the lambda below capture one.
        const Magnifier magnify = magnifier.first;
        const int scale = magnifier.second;
        // Columns 4 to 8 of rows 2 to 4, and one pixel of the other value.
        const auto drawn = [&](int x, int y) {
            screen.fill(BLACK);
            rows[y][x] = ALIKE;
            // The cursor starts at column 0 and the source pointer at the start of row 2, although
            // the window begins at column 4. The target holds just the window's 5 by 3 pixels.
            hqx_window = {0, 2, 4, 9, 5, 5};
            Picture picture(5 * scale, 3 * scale);
            magnify(rows[2], picture.surface(), palette_mapped);
            EXPECT_EQ(fields(hqx_window), (std::array<uint16_t, 6>{9, 5, 4, 9, 5, 5}));
            return picture;
        };
        const std::vector<uint8_t> plain = drawn(0, 0).memory();
        EXPECT_THAT(drawn(0, 0).region(0, 0, 5 * scale, 3 * scale), Each(palette_mapped[BLACK]));
        // The window's own first and last pixels must show, and so must the ones just above and to
        // the left; the ones just below and to the right must not.
        EXPECT_NE(drawn(4, 2).at(scale / 2, scale / 2), palette_mapped[BLACK]) << scale;
        EXPECT_NE(drawn(8, 4).at(5 * scale - 1, 3 * scale - 1), palette_mapped[BLACK]) << scale;
        EXPECT_NE(drawn(4, 1).memory(), plain) << scale;
        EXPECT_NE(drawn(3, 2).memory(), plain) << scale;
        EXPECT_EQ(drawn(4, 5).memory(), plain) << scale;
        EXPECT_EQ(drawn(9, 2).memory(), plain) << scale;
    }
}

}  // namespace
