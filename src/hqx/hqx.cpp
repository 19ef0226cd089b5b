// hq2x, hq3x and hq4x: one scan finds the edges around each pixel, and each magnifier draws its block from
// them.

#include "hqx/hqx.h"

#include "hqx/blend.h"
#include "hqx/rules.h"
#include "output/canvas.h"
#include "output/filters.h"

namespace {

using namespace hqx;

constexpr int LABEL_COUNT = 9;
constexpr int PATTERN_COUNT = 256;

constexpr int row_of(int label) { return label / 3; }
constexpr int column_of(int label) { return label % 3; }

// A neighbour's bit in a pattern. A pair of neighbours goes by the bit of the corner between them.
constexpr uint8_t bit_of(int label) { return 1 << (label < W5 ? label : label - 1); }

// A way to look at the neighbourhood so that some corner or side becomes the one that the rules speak of.
struct View {
    bool mirrored, upside_down, transposed;

    // The neighbour that stands where the rules say `label`.
    [[nodiscard]] constexpr int operator[](int label) const {
        const int row = transposed ? column_of(label) : row_of(label);
        const int column = transposed ? row_of(label) : column_of(label);
        return 3 * (upside_down ? 2 - row : row) + (mirrored ? 2 - column : column);
    }

    [[nodiscard]] constexpr unsigned seen(unsigned pattern) const {
        unsigned result = 0;
        for (const Label label : {W1, W2, W3, W4, W6, W7, W8, W9}) {
            if (pattern & bit_of((*this)[label])) result |= bit_of(label);
        }
        return result;
    }
};

constexpr std::array<View, 4> CORNERS{{{false, false}, {true, false}, {false, true}, {true, true}}};

// The top, bottom, left and right side, each seen from both of its corners.
constexpr std::array<std::array<View, 2>, 4> SIDES{{
    {{{false, false, false}, {true, false, false}}},
    {{{false, true, false}, {true, true, false}}},
    {{{false, false, true}, {false, true, true}}},
    {{{true, false, true}, {true, true, true}}},
}};

// One of two things, by whether a pair of neighbours differs.
struct Choice {
    uint8_t pair;
    std::array<uint8_t, 2> outcomes;  // alike, differing

    [[nodiscard]] size_t pick(uint8_t pairs) const { return outcomes[(pairs & pair) != 0]; }
};

template <typename Choose>
constexpr auto choices_by_pattern(Choose choose) {
    std::array<std::array<Choice, 4>, PATTERN_COUNT> choices{};
    for (unsigned pattern = 0; pattern < PATTERN_COUNT; pattern++) {
        for (int place = 0; place < 4; place++) choices[pattern][place] = choose(pattern, place);
    }
    return choices;
}

// A corner's variant is twice its form, plus one when the form's pair differs.
constexpr int VARIANT_COUNT = 2 * FORM_COUNT;

constexpr auto CORNER_VARIANTS = choices_by_pattern([](unsigned pattern, int corner) {
    const View view = CORNERS[corner];
    const int form = form_of(view.seen(pattern));
    return Choice{bit_of(view[corner_of_pair(form)]),
                  {static_cast<uint8_t>(2 * form), static_cast<uint8_t>(2 * form + 1)}};
});

// The weight of the neighbour on a side in the hq3x pixel in the middle of that side.
constexpr auto MIDDLE_WEIGHTS = choices_by_pattern([](unsigned pattern, int side) {
    const auto& views = SIDES[side];
    if (!(pattern & bit_of(views[0][W2]))) return Choice{0, {HQ3X_MIDDLE_ALIKE_WEIGHT}};
    const std::array seen{views[0].seen(pattern), views[1].seen(pattern)};
    for (const int end : {0, 1}) {
        const uint8_t weight = hq3x_middle_weight(seen[end], form_of(seen[1 - end]));
        if (weight != 0) return Choice{bit_of(views[end][W1]), {weight, 0}};
    }
    return Choice{};
});

template <typename Pixels, typename Weigh>
constexpr auto weights_by_variant(const std::array<Form<Pixels>, FORM_COUNT>& forms, Weigh weigh) {
    std::array<decltype(weigh(Pixels{})), VARIANT_COUNT> weights{};
    for (int form = 0; form < FORM_COUNT; form++) {
        weights[2 * form] = weigh(forms[form].alike);
        weights[2 * form + 1] = weigh(forms[form].differing);
    }
    return weights;
}

constexpr BlendWeights weigh_pixel(Rule rule) { return weights_of(rule, rule); }

// The outer and the inner row of a quadrant on the left, then of one on the right.
constexpr std::array<BlendWeights, 4> weigh_quadrant(Quadrant rules) {
    return {weights_of(rules[0], rules[1]), weights_of(rules[2], rules[3]), weights_of(rules[1], rules[0]),
            weights_of(rules[3], rules[2])};
}

constexpr auto HQ2X_WEIGHTS = weights_by_variant(hq2x_corner_forms, weigh_pixel);
constexpr auto HQ3X_WEIGHTS = weights_by_variant(hq3x_corner_forms, weigh_pixel);
constexpr auto HQ4X_WEIGHTS = weights_by_variant(hq4x_corner_forms, weigh_quadrant);

// What the scan has found out about one pixel.
struct Neighbourhood {
    Lanes centre;
    std::array<Lanes, LABEL_COUNT> difference;  // each neighbour's colour less the centre's
    uint8_t pattern;
    uint8_t pairs;  // those that differ

    [[nodiscard]] size_t variant(int corner) const { return CORNER_VARIANTS[pattern][corner].pick(pairs); }

    [[nodiscard]] Lanes pull(View view, const BlendWeights& weights) const {
        return weights.w2 * difference[view[W2]] + weights.w4 * difference[view[W4]]
               + weights.w1 * difference[view[W1]];
    }
};

// The output of one pixel.
template <int Size>
struct Block {
    uint32_t* pixels;
    size_t stride;

    // `count` pixels in a row, the nearest of them `inward` rows from the view's corner.
    [[nodiscard]] uint32_t* at_corner(View view, int inward = 0, int count = 1) const {
        return at(view.upside_down ? Size - 1 - inward : inward, view.mirrored ? Size - count : 0);
    }
    [[nodiscard]] uint32_t* at(int row, int column) const { return pixels + row * stride + column; }
};

template <int Size>
void draw_corner_pixels(const Neighbourhood& n, const std::array<BlendWeights, VARIANT_COUNT>& weights,
                        Block<Size> block) {
#pragma GCC unroll 4
    for (int corner = 0; corner < 4; corner++) {
        const View view = CORNERS[corner];
        hqx_blend<1>(n.centre, n.pull(view, weights[n.variant(corner)]), block.at_corner(view));
    }
}

void draw_block(const Neighbourhood& n, Block<2> block) { draw_corner_pixels(n, HQ2X_WEIGHTS, block); }

void draw_block(const Neighbourhood& n, Block<3> block) {
    draw_corner_pixels(n, HQ3X_WEIGHTS, block);
#pragma GCC unroll 4
    for (int side = 0; side < 4; side++) {
        const int label = SIDES[side][0][W2];
        const auto weight = static_cast<int16_t>(MIDDLE_WEIGHTS[n.pattern][side].pick(n.pairs));
        hqx_blend<1>(n.centre, weight * n.difference[label], block.at(row_of(label), column_of(label)));
    }
    hqx_blend<1>(n.centre, Lanes{}, block.at(1, 1));
}

void draw_block(const Neighbourhood& n, Block<4> block) {
#pragma GCC unroll 4
    for (int corner = 0; corner < 4; corner++) {
        const View view = CORNERS[corner];
        const auto& weights = HQ4X_WEIGHTS[n.variant(corner)];
        for (const int row : {0, 1}) {
            hqx_blend<2>(n.centre, n.pull(view, weights[2 * view.mirrored + row]),
                         block.at_corner(view, row, 2));
        }
    }
}

// A padded row of the screen, with its Y, U and V apart so that many pixels are compared at once.
struct ScanRow {
    using Plane = std::array<uint8_t, SCREEN_WIDTH + 2>;
    PaddedRow values;
    Plane y, u, v;

    // The pixel left of the first column is read where the screen has one; the last column repeats.
    void read(const uint16_t* row, int first_column, int columns) {
        values[0] = row[std::max(first_column - 1, 0)];
        std::copy_n(row + first_column, columns, &values[1]);
        values[columns + 1] = values[columns];
        for (size_t x = 0; x < values.size(); x++) {
            const uint32_t yuv = hqx_yuv_table[values[x]];
            y[x] = yuv >> 16;
            u[x] = yuv >> 8;
            v[x] = yuv;
        }
    }
};

using ScanRows = std::array<const ScanRow*, 3>;  // above, own and below
using RowBits = std::array<uint8_t, SCREEN_WIDTH>;

// One byte for each of sixteen pixels. A comparison gives all ones where it holds.
using ByteRun = uint8_t __attribute__((vector_size(16)));

ByteRun bytes_at(const uint8_t& first) {
    ByteRun bytes;
    std::memcpy(&bytes, &first, sizeof bytes);
    return bytes;
}

// Where the eye tells the pixels from `ax` on and those from `bx` on apart.
ByteRun hqx_yuv_differ(const ScanRow& a, int ax, const ScanRow& b, int bx) {
    const auto distance = [&](ScanRow::Plane ScanRow::*plane) {
        const ByteRun one = bytes_at((a.*plane)[ax]);
        const ByteRun other = bytes_at((b.*plane)[bx]);
        return (one > other ? one : other) - (one > other ? other : one);
    };
    const auto alike =
        (distance(&ScanRow::y) <= 48) & (distance(&ScanRow::u) <= 7) & (distance(&ScanRow::v) <= 6);
    return __builtin_convertvector(~alike, ByteRun);
}

// Sets `bit` for each pixel of the row whose neighbours `a` and `b` differ.
void mark_differing(const ScanRows& rows, int a, int b, uint8_t bit, RowBits& bits) {
    const ScanRow& row_a = *rows[row_of(a)];
    const ScanRow& row_b = *rows[row_of(b)];
    for (int x = 0; x < SCREEN_WIDTH; x += sizeof(ByteRun)) {
        const ByteRun differ = hqx_yuv_differ(row_a, x + column_of(a), row_b, x + column_of(b));
        const ByteRun marked = bytes_at(bits[x]) | (differ & bit);
        std::memcpy(&bits[x], &marked, sizeof marked);
    }
}

using WidePalette = std::array<Lanes, PALETTE_SIZE>;

template <int Size>
void scan_row(const ScanRows& rows, int width, const MappedPalette& palette, const WidePalette& wide,
              Block<Size> block) {
    RowBits patterns{}, pairs{};
    for (const Label label : {W1, W2, W3, W4, W6, W7, W8, W9})
        mark_differing(rows, W5, label, bit_of(label), patterns);
    for (const View view : CORNERS) mark_differing(rows, view[W2], view[W4], bit_of(view[W1]), pairs);

    for (int x = 0; x < width; x++, block.pixels += Size) {
        const auto value = [&](int label) { return rows[row_of(label)]->values[x + column_of(label)]; };
        const uint16_t centre = value(W5);
        if (value(W2) == centre && value(W4) == centre && value(W6) == centre && value(W8) == centre) {
            // Most of any picture. Each corner has form 0, which takes in no other neighbour.
            const uint32_t colour = palette[centre];
            for (int row = 0; row < Size; row++) std::fill_n(block.at(row, 0), Size, colour);
            continue;
        }
        Neighbourhood n{wide[centre], {}, patterns[x], pairs[x]};
#pragma GCC unroll 9
        for (int label = 0; label < LABEL_COUNT; label++) n.difference[label] = wide[value(label)] - n.centre;
        draw_block(n, block);
    }
}

// The top row and the left column repeat only at the screen's own edges; the window's last row and column
// repeat always.
template <int Size>
void hqx_scale(const uint16_t* first_row, SDL_Surface& target, const MappedPalette& palette) {
    HqxWindow& window = hqx_window;
    const int first = window.cur_y;
    const int end = window.y_end;
    if (first >= end) return;
    const int columns = std::max(window.x_end - window.x_start, 0);
    const auto screen_row = [&](int y) {
        return first_row + (std::clamp(y, 0, end - 1) - first) * SCREEN_WIDTH;
    };

    WidePalette wide;
    std::transform(palette.begin(), palette.end(), wide.begin(), lanes_of);
    std::array<ScanRow, 3> latest{};
    const auto scanned = [&](int y) { return &latest[(y + 1) % latest.size()]; };
    if (columns > 0) {
        for (const int y : {first - 1, first})
            scanned(y - first)->read(screen_row(y), window.x_start, columns);
    }
    for (int y = first; y < end; y++) {
        if (columns > 0) {
            const int row = y - first;
            scanned(row + 1)->read(screen_row(y + 1), window.x_start, columns);
            const Block<Size> blocks{canvas_words(target, Size * row), target.pitch / sizeof(uint32_t)};
            scan_row({scanned(row - 1), scanned(row), scanned(row + 1)}, columns, palette, wide, blocks);
        }
        window.cur_x = window.x_start + columns;
        window.cur_y = y + 1;
    }
}

}  // namespace

void hq2x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette) {
    hqx_scale<2>(first_row, *target, palette);
}

void hq3x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette) {
    hqx_scale<3>(first_row, *target, palette);
}

void hq4x_scale(const uint16_t* first_row, SDL_Surface* target, const MappedPalette& palette) {
    hqx_scale<4>(first_row, *target, palette);
}

void filter_hqx(const Screen& screen, const ScreenRows& rows, const MappedPalette& palette,
                SDL_Surface* target, uint16_t width, uint16_t height, uint8_t scale) {
    if (target->format->BytesPerPixel != sizeof(uint32_t))
        return filter_none(screen, rows, palette, target, width, height, scale);
    const VisibleArea area(width, height);
    hqx_window = {.cur_x = 0,
                  .cur_y = static_cast<uint16_t>(area.top),
                  .x_start = static_cast<uint16_t>(area.left),
                  .x_end = static_cast<uint16_t>(area.left + width),
                  .y_end = static_cast<uint16_t>(area.top + height),
                  .width = width};
    if (!area.fits(*target, scale)) return;
    const uint16_t* first_row = &screen[area.top * SCREEN_WIDTH];
    switch (scale) {
        case 2: return hq2x_scale(first_row, target, palette);
        case 3: return hq3x_scale(first_row, target, palette);
        case 4: return hq4x_scale(first_row, target, palette);
        default: return;
    }
}
