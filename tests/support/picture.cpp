/*
 * Gives a filter a hand-painted screen and reads back the pixels it makes. FilterBench swaps in
 * global palettes and overscan, paint() fills the screen through the row pointers, and draw() runs
 * the filter into a Picture. The palette has to be built for the depth of the Picture drawn into.
 */
#include "support/picture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "hqx/hqx.h"
#include "output/ntsc.h"

namespace {

int bytes_per_pixel(int depth) { return (depth + 7) / 8; }

int visible_width() { return overscan.enabled ? 239 : SCREEN_WIDTH; }

}  // namespace

// The last row has no gap: 2 x 2 pixels at depth 32 with a gap of 4 take (8 + 4) * 2 - 4 = 20
// bytes. SDL neither copies nor frees this memory, so memory_ must be declared before surface_ and
// outlive it.
Picture::Picture(int width, int height, int depth, int gap)
    : memory_((width * bytes_per_pixel(depth) + gap) * height - gap, UNTOUCHED),
      surface_(SDL_CreateRGBSurfaceFrom(memory_.data(), width, height, depth,
                                        width * bytes_per_pixel(depth) + gap, 0, 0, 0, 0),
               SDL_FreeSurface) {}

uint32_t Picture::at(int x, int y) const {
    const int size = surface_->format->BytesPerPixel;
    uint32_t pixel = 0;
    // Copies the pixel's own bytes alone, so the rest of the value stays zero; an odd gap may
    // leave the pixel unaligned.
    std::memcpy(&pixel, &memory_[y * surface_->pitch + x * size], size);
    return pixel;
}

Pixels Picture::region(int x, int y, int width, int height) const {
    Pixels pixels;
    for (int n = 0; n < width * height; n++) pixels.push_back(at(x + n % width, y + n / width));
    return pixels;
}

FilterBench::FilterBench() {
    // The rows point into this object's own screen, so a copied bench would draw from the
    // original.
    for (int y = 0; y < SCREEN_HEIGHT; y++) rows[y] = &screen[y * SCREEN_WIDTH];
    overscan = {0, 8, 8, 8, 9};
    EXPECT_EQ(ntsc_create(), 0);
    use_palette(PALETTE_NTSC);
}

FilterBench::~FilterBench() {
    overscan = saved_overscan_;
    palette_mapped = saved_mapped_;
    palette_rgb = saved_rgb_;
    hqx_build_yuv_table();
    palette_set_ntsc_format(video_settings.ntsc_format);
}

void FilterBench::use_palette(PaletteKind kind, NtscFormat format, int depth) {
    // The one-pixel picture just lends its pixel format and is gone after the call.
    palette_rebuild(kind, format, *Picture(1, 1, depth).surface()->format);
}

void FilterBench::paint(int x, int y, const std::vector<const char*>& digits) {
    for (const char* row : digits) {
        for (int n = 0; row[n] != 0; n++) rows[y][x + n] = row[n] - '0';
        y++;
    }
}

int FilterBench::visible_height() const {
    if (height != 0) return height;
    return overscan.enabled ? 224 : SCREEN_HEIGHT;
}

Picture FilterBench::draw(FilterFunction filter, int scale, int depth, int gap) const {
    const int width = filter == filter_ntsc ? ntsc_picture_width(scale, visible_width(), overscan.enabled)
                                            : scale * visible_width();
    Picture picture(width, scale * visible_height(), depth, gap);
    draw(filter, scale, picture);
    return picture;
}

void FilterBench::draw(FilterFunction filter, int scale, const Picture& picture) const {
    filter(screen, rows, palette_mapped, picture.surface(), visible_width(), visible_height(), scale);
}
