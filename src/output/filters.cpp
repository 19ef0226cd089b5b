// The filters that use only the palette's own colours: plain squares, Scale2x, Scale3x and Scale4x.

#include "output/filters.h"

#include "output/canvas.h"

namespace {

constexpr int SCALE_MAX = 4;

// Looks up `count` screen values and writes each colour `Repeat` times.
template <int Repeat = 1>
void map_values(const uint16_t* values, int count, const MappedPalette& palette, uint32_t* pixels) {
#pragma GCC unroll 16
    for (int x = 0; x < count; x++) std::fill_n(pixels + x * Repeat, Repeat, palette[values[x]]);
}

template <int Scale>
void draw_squares(const ScreenRows& rows, VisibleArea area, const MappedPalette& palette,
                  SDL_Surface& target) {
    const size_t row_size = area.width * Scale * target.format->BytesPerPixel;
    for (int y = 0; y < area.height; y++) {
        canvas_draw(target, y * Scale, area.width * Scale, [&](uint32_t* pixels) {
            map_values<Scale>(rows[area.top + y] + area.left, area.width, palette, pixels);
        });
        uint8_t* drawn = static_cast<uint8_t*>(target.pixels) + y * Scale * target.pitch;
        for (int copy = 1; copy < Scale; copy++) std::copy_n(drawn, row_size, drawn + copy * target.pitch);
    }
}

// The Scale rules name a pixel's neighbourhood as here. They are the same upside down, so the rule for a
// block's top row also gives its bottom row. An edge is rounded where it crosses one corner of E alone.
//     A B C
//     D E F
//     G H I
template <typename Value>
struct Neighbourhood {
    // The rows are padded, so that `x` is the column of A.
    Neighbourhood(const Value* above, const Value* row, const Value* below, int x)
        : a(above[x]),
          b(above[x + 1]),
          c(above[x + 2]),
          d(row[x]),
          e(row[x + 1]),
          f(row[x + 2]),
          g(below[x]),
          h(below[x + 1]),
          i(below[x + 2]) {}

    // Whether an edge runs between two neighbours. Free of branches, so that the loops over it vectorise.
    [[nodiscard]] bool edge(Value one, Value other) const { return (b != h) & (d != f) & (one == other); }

    Value a, b, c, d, e, f, g, h, i;
};

template <typename Value>
void scale2x_top(const Value* above, const Value* row, const Value* below, int width, Value* out) {
    for (int x = 0; x < width; x++) {
        const Neighbourhood<Value> n(above, row, below, x);
        out[2 * x] = n.edge(n.d, n.b) ? n.d : n.e;
        out[2 * x + 1] = n.edge(n.b, n.f) ? n.f : n.e;
    }
}

void scale3x_top(const uint16_t* above, const uint16_t* row, const uint16_t* below, int width,
                 uint16_t* out) {
    for (int x = 0; x < width; x++) {
        const Neighbourhood<uint16_t> n(above, row, below, x);
        const bool left = n.edge(n.d, n.b);
        const bool right = n.edge(n.b, n.f);
        out[3 * x] = left ? n.d : n.e;
        out[3 * x + 1] = (left && n.e != n.c) || (right && n.e != n.a) ? n.b : n.e;
        out[3 * x + 2] = right ? n.f : n.e;
    }
}

void scale3x_middle(const uint16_t* above, const uint16_t* row, const uint16_t* below, int width,
                    uint16_t* out) {
    for (int x = 0; x < width; x++) {
        const Neighbourhood<uint16_t> n(above, row, below, x);
        out[3 * x] = (n.edge(n.d, n.b) && n.e != n.g) || (n.edge(n.d, n.h) && n.e != n.a) ? n.d : n.e;
        out[3 * x + 1] = n.e;
        out[3 * x + 2] = (n.edge(n.b, n.f) && n.e != n.i) || (n.edge(n.h, n.f) && n.e != n.c) ? n.f : n.e;
    }
}

// Enlarges the screen values by 2 or 3, and hands each new row to `emit(y, values)`.
template <int Scale, typename Emit>
void scale_values(const ScreenRows& rows, VisibleArea area, Emit emit) {
    constexpr auto top_rule = Scale == 2 ? scale2x_top<uint16_t> : scale3x_top;
    PaddedRow above, row, below;
    std::array<uint16_t, Scale * SCREEN_WIDTH> out;
    for (int y = 0; y < area.height; y++) {
        area.read_padded(rows, y - 1, above);
        area.read_padded(rows, y, row);
        area.read_padded(rows, y + 1, below);
        top_rule(above.data(), row.data(), below.data(), area.width, out.data());
        emit(Scale * y, out.data());
        if constexpr (Scale == 3) {
            scale3x_middle(above.data(), row.data(), below.data(), area.width, out.data());
            emit(Scale * y + 1, out.data());
        }
        top_rule(below.data(), row.data(), above.data(), area.width, out.data());
        emit(Scale * y + Scale - 1, out.data());
    }
}

// Scale2x or Scale3x.
template <int Scale>
void scalenx_render(const ScreenRows& rows, VisibleArea area, const MappedPalette& palette,
                    SDL_Surface& target) {
    const int width = Scale * area.width;
    scale_values<Scale>(rows, area, [&](int y, const uint16_t* values) {
        canvas_draw(target, y, width, [&](uint32_t* pixels) { map_values(values, width, palette, pixels); });
    });
}

// Scale2x twice. The second pass compares colours, and repeats all four edges of the first pass's picture.
void scalenx_render_4x(const ScreenRows& rows, VisibleArea area, const MappedPalette& palette,
                       SDL_Surface& target) {
    const int width = 2 * area.width;
    const int last_row = 2 * area.height - 1;
    std::array<std::array<uint32_t, 2 * SCREEN_WIDTH + 2>, 3> latest;  // the first pass's last three rows
    const auto doubled = [&](int y) { return latest[std::clamp(y, 0, last_row) % latest.size()].data(); };
    const auto second_pass = [&](int y) {
        for (const int half : {0, 1}) {
            const int outward = half == 0 ? -1 : 1;
            canvas_draw(target, 2 * y + half, 2 * width, [&](uint32_t* pixels) {
                scale2x_top(doubled(y + outward), doubled(y), doubled(y - outward), width, pixels);
            });
        }
    };
    scale_values<2>(rows, area, [&](int y, const uint16_t* values) {
        uint32_t* row = doubled(y);
        map_values(values, width, palette, row + 1);
        row[0] = row[1];
        row[width + 1] = row[width];
        if (y > 0) second_pass(y - 1);
        if (y == last_row) second_pass(y);
    });
}

using Renderers = std::array<decltype(&scalenx_render_4x), SCALE_MAX + 1>;

void render(const Renderers& by_scale, const ScreenRows& rows, VisibleArea area, const MappedPalette& palette,
            SDL_Surface& target, int scale) {
    if (scale > SCALE_MAX || by_scale[scale] == nullptr || !area.fits(target, scale)) return;
    by_scale[scale](rows, area, palette, target);
}

}  // namespace

void filter_none(const Screen& /*screen*/, const ScreenRows& rows, const MappedPalette& palette,
                 SDL_Surface* target, uint16_t width, uint16_t height, uint8_t scale) {
    constexpr Renderers by_scale{nullptr, draw_squares<1>, draw_squares<2>, draw_squares<3>, draw_squares<4>};
    render(by_scale, rows, {width, height}, palette, *target, scale);
}

void filter_scalenx(const Screen& /*screen*/, const ScreenRows& rows, const MappedPalette& palette,
                    SDL_Surface* target, uint16_t width, uint16_t height, uint8_t scale) {
    constexpr Renderers by_scale{nullptr, nullptr, scalenx_render<2>, scalenx_render<3>, scalenx_render_4x};
    render(by_scale, rows, {width, height}, palette, *target, scale);
}
