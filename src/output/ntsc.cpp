// The NTSC filter: the picture as a television shows it, with its fringes, its blur and its scan lines.

#include "output/ntsc.h"

#include <cstdio>

#include "output/canvas.h"
#include "output/filters.h"
#include "output/ntsc_kernels.h"
#include "util/buffer.h"

namespace {

Buffer<NtscKernels> ntsc_table;  // by burst phase

struct {
    NtscFormat format;
    SignalPalette palette;
    bool built;  // ntsc_table was made from these
} source;

constexpr uint16_t SCREEN_BLACK = 0x0F;
constexpr int CHUNKS_MAX = (SCREEN_WIDTH - 1) / CHUNK_INPUTS + 1;

int chunk_count(int visible_width) { return (visible_width - 1) / CHUNK_INPUTS + 1; }

// The width of a chunk at scale 2, 3 or 4.
constexpr int chunk_width(int scale) { return CHUNK_OUTPUTS * scale / 2; }

// The values of a line, in chunks. The first two chunks are not shown, but reach into those that are.
constexpr int LEAD_IN = 2;
using LineValues = std::array<uint16_t, (LEAD_IN + CHUNKS_MAX) * CHUNK_INPUTS>;

// A whole line starts and ends in black. With overscan it starts in its own colour and runs on into the
// border.
LineValues read_line(const uint16_t* row, VisibleArea area) {
    LineValues values;
    values.fill(SCREEN_BLACK);
    if (overscan.enabled) {
        std::fill_n(values.begin(), CHUNK_INPUTS, row[area.left]);
        std::copy(row + area.left, row + SCREEN_WIDTH, values.begin() + CHUNK_INPUTS);
    } else {
        std::copy_n(row, area.width, values.begin() + LEAD_IN * CHUNK_INPUTS - 1);
    }
    return values;
}

// The outputs of a line. The last chunk's spare needs a place too.
using LineColours = std::array<uint32_t, CHUNKS_MAX * CHUNK_OUTPUTS + 1>;

void sum_kernels(const NtscKernels& kernels, const LineValues& values, int chunks, LineColours& sums) {
    NtscChunk next{}, after_next{};  // what the chunks so far add to the two that follow
    for (int chunk = 0; chunk < LEAD_IN + chunks; chunk++) {
        const NtscKernel& first = kernels[values[chunk * CHUNK_INPUTS]][0];
        const NtscKernel& second = kernels[values[chunk * CHUNK_INPUTS + 1]][1];
        const NtscKernel& third = kernels[values[chunk * CHUNK_INPUTS + 2]][2];
        NtscChunk sum;
        for (size_t n = 0; n < sum.size(); n++) {
            sum[n] = next[n] + first[0][n] + second[0][n] + third[0][n];
            next[n] = after_next[n] + first[1][n] + second[1][n] + third[1][n];
            after_next[n] = second[2][n] + third[2][n];
        }
        if (chunk >= LEAD_IN) std::copy(sum.begin(), sum.end(), &sums[(chunk - LEAD_IN) * CHUNK_OUTPUTS]);
    }
}

// At 3x the odd outputs of a chunk are doubled, at 4x all seven.
template <int Scale>
void widen(const LineColours& colours, int chunks, CanvasRow& pixels) {
    uint32_t* out = pixels.data();
    for (int chunk = 0; chunk < chunks; chunk++) {
        for (int n = 0; n < CHUNK_OUTPUTS; n++) {
            const int repeat = Scale == 3 ? 1 + n % 2 : Scale / 2;
            out = std::fill_n(out, repeat, colours[chunk * CHUNK_OUTPUTS + n]);
        }
    }
}

template <int Scale>
void render_line(const Screen& screen, VisibleArea area, int y, PixelLayout layout, CanvasRow& pixels) {
    const int chunks = chunk_count(area.width);
    LineColours colours;
    sum_kernels(ntsc_table[y % BURST_PHASES], read_line(&screen[(area.top + y) * SCREEN_WIDTH], area), chunks,
                colours);
    const std::span shown = std::span(colours).first(chunks * CHUNK_OUTPUTS);
    for (uint32_t& colour : shown) colour = signal_clamp(colour);
    canvas_pack(layout, shown);
    widen<Scale>(colours, chunks, pixels);
}

struct GapMasks {
    uint32_t low_bits;  // of each channel
    uint32_t dimming;   // the most that each channel loses
};

constexpr std::array<GapMasks, 3> GAP_MASKS{{
    {0x0421, 0x0C63},      // PIXELS_555
    {0x0821, 0x18E3},      // PIXELS_565
    {0x010101, 0x030703},  // PIXELS_888
}};

// Between two scan lines lies their mean, dimmed by some of its own bits: those of the sum from `Shift` up.
template <int Shift>
void draw_gap(SDL_Surface& target, int y, std::span<const uint32_t> above, const CanvasRow& below) {
    const GapMasks masks = GAP_MASKS[canvas_layout(target)];
    canvas_draw(target, y, static_cast<int>(above.size()), [&](uint32_t* pixels) {
        for (size_t x = 0; x < above.size(); x++) {
            const uint32_t sum = above[x] + below[x] + ((above[x] ^ below[x]) & masks.low_bits);
            pixels[x] = (sum >> 1) - (sum >> Shift & masks.dimming);
        }
    });
}

template <int Scale>
void ntsc_render(const Screen& screen, VisibleArea area, SDL_Surface& target) {
    const int width = ntsc_picture_width(Scale, area.width, overscan.enabled);
    if (target.w < width || target.h < area.height * Scale) return;
    if (!source.built) ntsc_build_tables(source.format, source.palette, ntsc_table.span());
    source.built = true;

    const PixelLayout layout = canvas_layout(target);
    std::array<CanvasRow, 2> lines;  // the latest even and odd line
    render_line<Scale>(screen, area, 0, layout, lines[0]);
    for (int y = 0; y < area.height; y++) {
        const int next = std::min(y + 1, area.height - 1);  // the last line is its own neighbour
        if (next != y) render_line<Scale>(screen, area, next, layout, lines[next % 2]);
        const std::span line = std::span(lines[y % 2]).first(width);
        const CanvasRow& below = lines[next % 2];

        int row = y * Scale;
        canvas_store(target, row++, line);
        if (Scale == 3) draw_gap<2>(target, row++, line, below);
        if (Scale == 4) canvas_store(target, row++, line);
        while (row < (y + 1) * Scale) draw_gap<4>(target, row++, line, below);
    }
}

}  // namespace

int ntsc_create() {
    if (ntsc_table.allocate(BURST_PHASES)) {
        std::fputs("Out of memory", stderr);
        return 1;
    }
    source.built = false;
    return 0;
}

void ntsc_free_table() { ntsc_table.release(); }

void ntsc_apply_palette(NtscFormat format, const SignalPalette& palette) {
    source = {format, palette, false};
}

int ntsc_picture_width(int scale, int visible_width, bool overscan_enabled) {
    constexpr int OVERSCAN_LAST_CHUNK = 3;  // the pixels of it that are shown
    const int width = chunk_count(visible_width) * chunk_width(scale);
    return overscan_enabled ? width - chunk_width(scale) + OVERSCAN_LAST_CHUNK : width;
}

void filter_ntsc(const Screen& screen, const ScreenRows& /*rows*/, const MappedPalette& /*palette*/,
                 SDL_Surface* target, uint16_t width, uint16_t height, uint8_t scale) {
    if (ntsc_table.empty()) return;
    switch (scale) {
        case 2: return ntsc_render<2>(screen, {width, height}, *target);
        case 3: return ntsc_render<3>(screen, {width, height}, *target);
        case 4: return ntsc_render<4>(screen, {width, height}, *target);
        default: return;
    }
}
