// The bilinear filter. Nothing is rounded between its two directions, so it stretches each screen row
// across only once, and an output row is a mix of two stretched rows.

#include <cstring>

#include "output/canvas.h"
#include "output/filters.h"

namespace {

constexpr int WEIGHT_BITS = 7;
constexpr int WEIGHT_ONE = 1 << WEIGHT_BITS;
constexpr int CHANNELS = 4;  // blue, green, red and none, as in the bytes of 0xRRGGBB

// Where an output row or column samples the screen: between `index` and the next, which has `weight`.
struct Sample {
    uint16_t index, weight;
};

// The first and the last output pixel fall on the first and the last screen pixel.
Sample sample_at(int position, int output_size, int screen_size) {
    const int fixed = position * (((screen_size - 1) << 16) / (output_size - 1));
    return {static_cast<uint16_t>(fixed >> 16),
            static_cast<uint16_t>(fixed >> (16 - WEIGHT_BITS) & (WEIGHT_ONE - 1))};
}

// A colour's channels in 16 bits each, so that one multiplication weighs them all.
using WidePalette = std::array<uint64_t, PALETTE_SIZE>;

WidePalette widen(const RgbPalette& palette) {
    WidePalette wide;
    std::transform(palette.begin(), palette.end(), wide.begin(),
                   [](Rgb c) { return uint64_t{c.r} << 32 | uint64_t{c.g} << 16 | c.b; });
    return wide;
}

// Channels times WEIGHT_ONE.
using StretchedRow = std::array<int16_t, CANVAS_WIDTH_MAX * CHANNELS>;

void stretch(const PaddedRow& values, const WidePalette& palette, std::span<const Sample> columns,
             StretchedRow& out) {
    for (size_t x = 0; x < columns.size(); x++) {
        const uint64_t left = palette[values[columns[x].index + 1]];
        const uint64_t right = palette[values[columns[x].index + 2]];
        const uint64_t mixed = left * WEIGHT_ONE + (right - left) * columns[x].weight;
        std::memcpy(&out[x * CHANNELS], &mixed, sizeof mixed);
    }
}

// Goes from the nearer row towards the other. The step is then at most a half, which makes the product the
// high half of a 16-bit multiplication, and the loop vectorises well.
void mix(const StretchedRow& upper, const StretchedRow& lower, int weight, std::span<uint32_t> colours) {
    const StretchedRow& nearer = weight < WEIGHT_ONE / 2 ? upper : lower;
    const auto step = static_cast<int16_t>(weight << (16 - WEIGHT_BITS));  // wraps to negative from `lower`
    const std::span bytes = std::as_writable_bytes(colours);
    for (size_t i = 0; i < bytes.size(); i++) {
        const auto rise = static_cast<int16_t>(lower[i] - upper[i]);
        const auto mixed = static_cast<uint16_t>(nearer[i] + (rise * step >> 16));
        bytes[i] = static_cast<std::byte>(mixed >> WEIGHT_BITS);
    }
}

}  // namespace

void filter_bilinear(const Screen& /*screen*/, const ScreenRows& rows, const MappedPalette& /*palette*/,
                     SDL_Surface* target, uint16_t width, uint16_t height, uint8_t /*scale*/) {
    const VisibleArea area(width, height);
    if (!area.fits(*target, 1) || target->w > CANVAS_WIDTH_MAX) return;
    const WidePalette palette = widen(palette_rgb);
    std::array<Sample, CANVAS_WIDTH_MAX> columns;
    for (int x = 0; x < target->w; x++) columns[x] = sample_at(x, target->w, width);

    std::array<StretchedRow, 2> stretched;  // the latest even and odd screen row
    int rows_stretched = 0;
    for (int y = 0; y < target->h; y++) {
        const Sample row = sample_at(y, target->h, height);
        for (; rows_stretched <= row.index + 1; rows_stretched++) {
            PaddedRow values;
            area.read_padded(rows, rows_stretched, values);
            stretch(values, palette, std::span(columns).first(target->w), stretched[rows_stretched % 2]);
        }
        canvas_draw(*target, y, target->w, [&](uint32_t* pixels) {
            const std::span colours(pixels, target->w);
            mix(stretched[row.index % 2], stretched[(row.index + 1) % 2], row.weight, colours);
            canvas_pack(canvas_layout(*target), colours);
        });
    }
}
